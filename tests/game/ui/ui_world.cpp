/*
 * Builds the UI scene that the UI tests run on, without loading any content. The constructor
 * writes the level and coins to the store, sets up local ads, then makes the audio manager, the
 * catalogue and the UI in that order before stepping the world. Objects whose components need
 * references are kept inactive until these are filled in, and switched on last. Prefabs are made
 * as dormant templates, so they are not part of the visible scene. Tests then use Tap, CenterOf
 * and Tile to act on the result and find things in it.
 */
#include "tests/game/ui/ui_world.h"

#include "game/economy/stats_manager.h"
#include "game/game_types.h"
#include "game/level/level_manager.h"
#include "game/services/audio_manager.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/world.h"
#include "platform/services/ad_service.h"
#include "platform/services/services_config.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace rolvand::testing {

using namespace Rolvand::Scripts;
using platform::Ref;
using platform::SceneObject;

namespace {

// Base of the helpers below. A null parent makes a top-level object, and position is an offset
// from the anchors, so siblings with the default position lie on top of each other.
SceneObject& Rect(const std::string& name, SceneObject* parent, glm::vec2 position = {0, 0}, glm::vec2 size = {200, 100},
    bool active = true)
{
    SceneObject& o = SceneObject::Create(name, parent ? &parent->GetTransform() : nullptr);
    o.SetActive(active);
    auto& r = o.AddComponent<platform::RectTransform>();
    r.AnchoredPosition = position;
    r.SizeDelta = size;
    return o;
}

platform::Text& Label(const std::string& name, SceneObject* parent, bool active = true)
{
    return Rect(name, parent, {0, 0}, {400, 100}, active).AddComponent<platform::Text>();
}

platform::Image& Picture(const std::string& name, SceneObject* parent, glm::vec2 position = {0, 0})
{
    return Rect(name, parent, position).AddComponent<platform::Image>();
}

// The Image and the Button share one object, so Owner() of the returned button gives the object
// that tests tap and tag.
platform::Button& ButtonAt(const std::string& name, SceneObject* parent, glm::vec2 position)
{
    SceneObject& o = Rect(name, parent, position, {200, 120});
    o.AddComponent<platform::Image>();
    return o.AddComponent<platform::Button>();
}

// Makes a template under the world's Templates() instead of a live scene object. The prefab fields
// of the UI and of the market items point at objects made here.
SceneObject& Dormant(const std::string& name, SceneObject* parent)
{
    platform::World& w = platform::World::Current();
    return w.CreateDormant(name, w.Templates(), parent ? &parent->GetTransform() : nullptr);
}

// A template because characters and balls are separate types with the same market fields. A gift
// point count above zero is what marks an item as a gift box item: ninja with 2 points is one,
// knight with 0 is not. The item keeps the address of its category, so the category has to outlive
// it.
template <class T>
void Item(T& item, Market::MarketCategory& category, bool unlocked, bool purchasable, int price, int giftPoints,
    const std::string& name)
{
    item.MarketCategory = &category;
    item.IsUnlocked = unlocked;
    item.IsPurchasable = purchasable;
    item.MarketPrice = price;
    item.IsGiftBoxItem = giftPoints > 0;
    item.GiftBoxPoint = giftPoints;
    item.ItemName = name;
    item.ItemSprite = platform::Sprite{"icon_" + name};
    item.WinScreenBallSprite = platform::Sprite{"win_" + name};
    item.MarketPrefab = &Dormant("Model_" + name, nullptr);
}

}  // namespace

// A separate constructor instead of a default argument: the member defaults of the nested Options
// cannot be used in a default argument while UiWorld is still being defined.
UiWorld::UiWorld() : UiWorld(Options{}) {}

UiWorld::UiWorld(Options options)
{
    // Registration comes before BuildAudio, which looks up a field through the type information.
    RegisterGameTypes();
    world.Store().SetInt(Managers::LevelManager::LEVEL, options.level);
    world.Store().SetInt(Managers::StatsManager::COIN, options.coins);

    platform::AdIdentifiers ids{"c8b13898-9a52-4146-acf2-02d0738f2683", "369848b4-d6a5-4f65-971e-8ca50dfb0182",
        "3f2519f5-8d9a-4953-8bda-7a534db6bea4", "335b6873-304e-43b1-878c-0524325c6119"};
    platform::LocalAdSettings local;
    // At 60 frames a second this is three frames, which fits in the six steps at the end of the
    // constructor. A longer load would leave tests starting without the video that videoReady
    // promises.
    local.loadSeconds = 0.05f;
    local.videoSeconds = 2.0f;
    // The options say what works and the provider settings say what fails, hence the negation.
    local.failLoad = !options.videoReady;
    local.failShow = !options.videoShows;
    platform::ServicesConfig::SetCurrent(platform::ServicesConfig(ids, std::nullopt, local));
    // The provider returned here is kept in adProvider, so a test can reach it after the UI has
    // started.
    adProvider = &platform::AdService::Current().UseLocalProvider(local);

    BuildAudio();
    BuildCatalogue();
    BuildUi(options);
    // The UI starts, the ad manager asks for a video and the provider has one ready a few frames later.
    world.Step(6);
}

// The configuration is set through a static call and would otherwise stay in force after this
// world is gone.
UiWorld::~UiWorld() { platform::ServicesConfig::SetCurrent(std::nullopt); }

void UiWorld::BuildAudio()
{
    SceneObject& host = SceneObject::Create("AudioManager");
    // The host stays inactive until its music source is set, so the manager becomes active with
    // the field already filled.
    host.SetActive(false);
    auto& audio = host.AddComponent<Managers::AudioManager>();
    SceneObject& source = SceneObject::Create("Music", &host.GetTransform());
    auto& clip = source.AddComponent<platform::AudioSource>();
    clip.Clip = "music";
    clip.Loop = true;
    music = &clip;
    // The source is a private authored field: set it as the content loader would.
    const platform::FieldInfo* field = platform::TypeOf<Managers::AudioManager>().FindField("_bgMusicSource");
    // The write goes through the field's address inside this one AudioManager. The name looked up
    // above must match the registered field, since the result is used directly.
    field->type->setRef(field->address(&audio), &clip);
    host.SetActive(true);
}

void UiWorld::BuildCatalogue()
{
    characters.Name = "KARAKTERLER";
    characters.Color = {0.2f, 0.4f, 0.9f, 1.0f};
    characters.PanelSprite = {"panel"};
    characters.ButtonSprite = {"button"};
    balls.Name = "TOPLAR";
    balls.Color = {0.9f, 0.5f, 0.2f, 1.0f};
    balls.PanelSprite = {"panel_dark"};
    balls.ButtonSprite = {"rounded_rect"};
    // The arguments after the category are unlocked, purchasable, price and gift points. Knight is
    // locked and for sale at 200, while ninja is locked, not for sale and needs 2 gift points.
    Item(hero, characters, true, false, 0, 0, "hero");
    Item(knight, characters, false, true, 200, 0, "knight");
    Item(ninja, characters, false, false, 0, 2, "ninja");
    Item(snow, balls, true, false, 0, 0, "snow");
    Item(ice, balls, false, true, 100, 0, "ice");
    Item(fire, balls, false, false, 0, 3, "fire");

    SceneObject& stats = SceneObject::Create("StatsManager");
    // Inactive until the three lists are filled, so the manager does not become active with an
    // empty catalogue. The lists point at the data members of this UiWorld.
    stats.SetActive(false);
    auto& manager = stats.AddComponent<Managers::StatsManager>();
    manager.characterDatas = {&hero, &knight, &ninja};
    manager.ballDatas = {&snow, &ice, &fire};
    manager.giftBoxItems = {&fire, &ninja};
    stats.SetActive(true);
}

void UiWorld::BuildUi(const Options& options)
{
    SceneObject& camera = SceneObject::Create("Main Camera");
    camera.SetTag("MainCamera");
    camera.GetTransform().SetLocalPosition({0, 5, -10});
    mainCamera = &camera.AddComponent<platform::Camera>();

    SceneObject& root = SceneObject::Create("UI");
    // The root stays inactive while the tree below is built and wired. Activating it earlier would
    // let the manager run with panels and texts still null.
    root.SetActive(false);
    auto& rootRect = root.AddComponent<platform::RectTransform>();
    // Anchored to opposite corners with no extra size, the root covers its full parent area.
    rootRect.AnchorMin = {0, 0};
    rootRect.AnchorMax = {1, 1};
    rootRect.SizeDelta = {0, 0};
    root.AddComponent<platform::Canvas>();
    auto& m = root.AddComponent<UIManagerLumo>();
    ui = &m;

    auto panel = [&](const std::string& name) -> SceneObject& {
        // The full-screen panels start hidden, which leaves it to the manager to open the one that
        // suits the level.
        SceneObject& p = Rect(name, &root, {0, 0}, {1080, 1920}, false);
        return p;
    };
    SceneObject& menu = panel("MainMenu");
    SceneObject& gameplay = panel("GameplayPanel");
    SceneObject& complete = panel("LevelCompletePanel");
    SceneObject& failed = panel("LevelFailedPanel");
    SceneObject& map = panel("ProgressionMapPanel");
    SceneObject& market = panel("MarketPanel");
    // Unlike the panels above, the joystick is created active.
    SceneObject& joystick = Rect("JoystickPanel", &root, {0, -700}, {1080, 500});
    m.MainMenu = &menu;
    m.GameplayPanel = &gameplay;
    m.LevelCompletePanel = &complete;
    m.LevelFailedPanel = &failed;
    m.ProgressionMapPanel = &map;
    m.MarketPanel = &market;
    m.JoystickPanel = &joystick;

    // Main menu: caption, the row of squares, the sound, market and play buttons.
    m.MainMenuLevelText = &Label("LevelText", &menu);
    SceneObject& levels = Rect("LevelsPanel", &menu, {0, 500}, {1000, 200});
    m.LevelsPanel = &levels;
    for (int i = 0; i < 5; ++i) {
        // The centres run from -400 to 400 in steps of 200, so squares 150 wide leave gaps of 50.
        // The three children must keep this order, because tests read them by index: passed mark
        // 0, current mark 1, number 2.
        SceneObject& square = Rect("Square" + std::to_string(i), &levels, {-400.0f + 200.0f * i, 0}, {150, 150});
        Rect("Passed", &square);
        Rect("Current", &square);
        Label("Number", &square);
        m.LevelSquare.push_back(&square);
    }
    soundButton = &ButtonAt("SoundButton", &menu, {-400, 800}).Owner();
    SceneObject& marketOpen = ButtonAt("MarketButton", &menu, {400, 800}).Owner();
    // The market and play buttons are told apart by tag, and the sound button gets none.
    marketOpen.SetTag("MarketButton");
    marketButton = &marketOpen;
    SceneObject& play = ButtonAt("PlayButton", &menu, {0, -600}).Owner();
    play.SetTag("PlayButtons");
    playButton = &play;

    // HUD.
    SceneObject& coinBar = Rect("CoinBar", &gameplay, {300, 850}, {400, 120});
    // The bar holds just the icon and the text. A coin in flight is added as a third child, and
    // tests count the children to see it come and go, so another child here would break them.
    m.CoinImage = &Picture("CoinIcon", &coinBar, {-120, 0});
    m.CoinText = &Label("CoinText", &coinBar);
    m.ComboText = &Label("ComboText", &gameplay, false);
    m.WaveText = &Label("WaveText", &gameplay, false);
    m.ZoneCleanedText = &Label("ZoneCleanedText", &gameplay, false);
    // The ring and the text are children of this frame, so hiding the frame hides the whole gauge.
    // Their alphas are still their own.
    platform::Image& feverFrame = Picture("FeverParent", &gameplay, {-400, 700});
    m.FeverParent = &feverFrame;
    platform::Image& feverFill = Picture("FeverCircle", &feverFrame.Owner());
    feverFill.Color = {1.0f, 0.6f, 0.1f, 1.0f};
    m.FeverCircle = &feverFill;
    m.FeverText = &Label("FeverText", &feverFrame.Owner());
    m.FeverColor = {1.0f, 0.1f, 0.1f, 1.0f};
    SceneObject& flyingCoin = Dormant("FlyingCoin", nullptr);
    flyingCoin.AddComponent<platform::RectTransform>().SizeDelta = {80, 80};
    m.CoinImagePrefab = &flyingCoin.AddComponent<platform::Image>();

    // Level end.
    ButtonAt("ContinueButton", &complete, {0, -500});
    m.rewardedButton = &ButtonAt("RewardedButton", &failed, {0, -300});
    // Kept as an object because it is shown and hidden as a whole, whereas the rewarded button is
    // kept as a Button so that its Interactable flag can be changed.
    m.noThanksButton = &ButtonAt("NoThanksButton", &failed, {0, -600}).Owner();

    // Gift box, on the level-complete panel.
    SceneObject& gift = Rect("GiftBoxPanel", &complete, {0, 200}, {600, 600}, false);
    m.GiftBoxPanel = &gift;
    m.GiftBoxEffectImage = &Picture("Effect", &gift);
    m.GiftBoxItemBackgroundImage = &Picture("Background", &gift);
    m.GiftBoxItemImage = &Picture("Item", &gift);
    m.GiftBoxItemNameText = &Label("Name", &gift);
    m.GiftBoxItemUnlockPercentText = &Label("Percent", &gift);
    // This button sits on the level-complete panel and not inside the gift box panel, so it can be
    // visible while that panel is closed.
    m.OpenGiftBoxButton = &ButtonAt("OpenGiftBoxButton", &complete, {0, 200});
    m.OpenGiftBoxButton->Owner().SetActive(false);

    // Market.
    m.MarketMainPanel = &market.AddComponent<platform::Image>();
    m.MarketCategoryText = &Label("Category", &market);
    m.MarketCoinText = &Label("Coins", &market);
    m.MarketItemsParent = &Picture("Items", &market, {0, -300});
    m.ItemBuyButton = &ButtonAt("BuyButton", &market, {-250, -800});
    // As a child of the buy button, the price disappears together with it.
    m.ItemPriceText = &Label("Price", &m.ItemBuyButton->Owner());
    m.ItemSelectButton = &ButtonAt("SelectButton", &market, {250, -800});
    m.ReturnButton = &ButtonAt("ReturnButton", &market, {-450, 850});

    SceneObject& tile = Dormant("Tile", nullptr);
    tile.AddComponent<platform::RectTransform>().SizeDelta = {250, 250};
    auto& tileBackground = tile.AddComponent<platform::Image>();
    tile.AddComponent<platform::Button>();
    auto& tileButton = tile.AddComponent<Character::MarketItemButton>();
    // Makes the parts dormant under the tile, so they belong to the same template as the tile
    // itself.
    auto tilePart = [&](const std::string& name) -> platform::Image& {
        SceneObject& part = Dormant(name, &tile);
        part.AddComponent<platform::RectTransform>();
        return part.AddComponent<platform::Image>();
    };
    tileButton.backgroundImage = &tileBackground;
    tileButton.itemImage = &tilePart("Icon");
    tileButton.lockImage = &tilePart("Lock");
    tileButton.selectedImage = &tilePart("Selected");
    tileButton.selectedItemBg = {"panel"};
    tileButton.unselectedItemBg = {"rounded_rect"};
    // The field refers to the component, not the object, and the component's own image and sprite
    // fields are filled in first.
    m.MarketItemButtonPrefab = &tileButton;

    SceneObject& showroom = Dormant("Showroom", nullptr);
    auto& scene = showroom.AddComponent<Market::MarketScene>();
    SceneObject& showroomCamera = Dormant("MarketCamera", &showroom);
    // The showroom camera is also switched off on its own object, apart from the dormant state of
    // the template around it.
    showroomCamera.SetActive(false);
    scene.MarketCamera = &showroomCamera.AddComponent<platform::Camera>();
    scene.ItemSpawnPoint = &Dormant("Spawn", &showroom);
    scene.PlatformMesh = &Dormant("Platform", &showroom).AddComponent<platform::MeshRenderer>();
    m.MarketScenePrefab = &showroom;

    // Added while the root is still inactive, so its manager reference is set before it can handle
    // a touch. Without the option mainMenu stays null.
    if (options.withMainMenu) {
        auto& starter = root.AddComponent<UI::UIMainMenu>();
        starter.uiManagerLumo = &m;
        mainMenu = &starter;
    }
    root.SetActive(true);

    // Made once the UI is live. Its host is active from the start, as there are no references to
    // fill in.
    SceneObject& adHost = SceneObject::Create("AdManager");
    ads = &adHost.AddComponent<AdManager>();
}

// Searches the tiles the manager currently holds and compares items by address, so a copy of an
// item finds nothing. The result is null as well when the item has no tile at the moment.
Character::MarketItemButton* UiWorld::Tile(const Market::UnlockableItem& item) const
{
    for (const auto& [listed, tile] : ui->MarketItemButtons())
        if (listed == &item)
            return tile.Get();
    return nullptr;
}

// Uses the computed geometry, so anchors and parent offsets are already included and the point can
// go straight to Tap.
glm::vec2 UiWorld::CenterOf(const SceneObject& object)
{
    return platform::RectTransform::GeometryOf(object).Bounds().Center();
}

void UiWorld::Tap(glm::vec2 screen)
{
    world.Pointer().Press(screen);
    // The step between press and release gives the UI a frame in which the pointer is down.
    // Without it both changes would fall before the same frame.
    world.Step();
    world.Pointer().Release();
    world.Step();
}

}  // namespace rolvand::testing
