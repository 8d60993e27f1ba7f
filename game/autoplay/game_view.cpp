/*
 * Takes a snapshot of the running game by copying values out of the level manager, the UI, the
 * character, the stats manager and the store. ReadGameView() starts from a view full of defaults
 * and passes it to four readers, which fill separate fields and do not depend on each other's
 * order. Where a source is absent, its reader leaves the defaults standing, so a view can be taken
 * at any point of loading. Progress is read twice, from the live managers and from the store, so
 * that the two can be compared.
 */
#include "game/autoplay/game_view.h"

#include <algorithm>

#include "game/economy/stats_manager.h"
#include "game/level/level_manager.h"
#include "game/player/character.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/physics/rigidbody.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/services/ad_service.h"
#include "platform/services/local_ad_provider.h"
#include "platform/store/store.h"
#include "platform/ui/on_screen_joystick.h"
#include "platform/ui/text.h"

namespace Rolvand::Scripts::Autoplay {
namespace {

bool Shown(const platform::Ref<platform::SceneObject>& panel) { return panel && panel->ActiveInHierarchy(); }

std::string ShownText(const platform::Ref<platform::Text>& text)
{
    // A hidden counter reads as empty, so text left over from an earlier showing is not mistaken
    // for what the player sees.
    return text && text->Owner().ActiveInHierarchy() ? text->GetText() : std::string();
}

template <class T>
int IndexOf(const std::vector<T*>& list, const T* item)
{
    // Compares addresses, not contents, and gives -1 when the item is not in the list.
    const auto at = std::find(list.begin(), list.end(), item);
    return at == list.end() ? -1 : static_cast<int>(at - list.begin());
}

void ReadLevel(GameView& v)
{
    platform::World& world = platform::World::Current();
    v.scene = world.ActiveScene().Name();
    // Asked first because Instance() returns a reference and so cannot report absence. The scene
    // name is already set by then, and sceneInCatalogue keeps its default of true.
    if (!Managers::LevelManager::HasInstance())
        return;
    const Managers::LevelManager& levels = Managers::LevelManager::Instance();
    v.level = levels.CurrentLevel();
    const auto& build = world.BuildList();
    // Gives an empty name for missing data or an index outside the build list: with five scenes,
    // indices 0 to 4 are valid and 5 gives an empty string.
    auto sceneOf = [&](const LevelDatas::LevelData* data) {
        return data && data->SceneIndex >= 0 && data->SceneIndex < static_cast<int>(build.size())
            ? build[static_cast<std::size_t>(data->SceneIndex)]
            : std::string();
    };
    const int count = static_cast<int>(levels.LevelDatas.size());
    // The index must lie within both the manager's own count and the actual list, since the list
    // is what gets indexed here.
    if (v.level >= 0 && v.level < levels.TotalLevelCount() && v.level < count)
        v.expectedScene = sceneOf(levels.LevelDatas[static_cast<std::size_t>(v.level)]);
    // True if any level uses the active scene, not just the current level; a scene that is in the
    // catalogue but wrong for this level shows up by differing from expectedScene.
    v.sceneInCatalogue = std::any_of(levels.LevelDatas.begin(), levels.LevelDatas.end(),
        [&](const LevelDatas::LevelData* data) { return sceneOf(data) == v.scene; });
}

void ReadUi(GameView& v)
{
    const UI::UIManagerLumo* ui = UI::UIManagerLumo::Instance();
    v.hasUi = ui != nullptr;
    if (ui) {
        v.mainMenu = Shown(ui->MainMenu);
        v.progressionMap = Shown(ui->ProgressionMapPanel);
        v.gameplay = Shown(ui->GameplayPanel);
        v.levelComplete = Shown(ui->LevelCompletePanel);
        v.levelFailed = Shown(ui->LevelFailedPanel);
        v.market = Shown(ui->MarketPanel);
        v.coinText = ShownText(ui->CoinText);
        v.marketCoinText = ShownText(ui->MarketCoinText);
    }
    // The joystick's area is the UI's joystick panel; a level without a UI manager may still have one.
    const platform::OnScreenJoystick* joystick = ui && ui->JoystickPanel
        ? ui->JoystickPanel->GetComponentInChildren<platform::OnScreenJoystick>(true)
        : platform::FindObjectOfType<platform::OnScreenJoystick>();
    // A joystick panel without a joystick inside counts as none; the wider search is made just
    // when there is no UI or no panel.
    v.joystick = joystick && joystick->IsActiveAndEnabled();
    // The cast fails for any other provider, or for none, and videoShown then stays false.
    if (const auto* local = dynamic_cast<const platform::LocalAdProvider*>(platform::AdService::Current().Provider()))
        v.videoShown = local->IsShowing();
}

void ReadCharacter(GameView& v)
{
    const Character::Character* c = Character::Character::Instance();
    if (!c)
        return;
    const platform::ObjectId id = c->Owner().Id();
    // Packed the same way as the key in Explorer::Drag(). A new character in a reused slot differs
    // by its generation, so attempts can be told apart by this number.
    v.character = (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
    v.started = c->IsLevelStarted();
    v.completed = c->IsLevelCompleted();
    v.dead = c->IsDead();
    v.controlled = c->IsPlayerControlled();
    v.falling = c->IsFalling();
    v.position = c->GetTransform().Position();
    if (const auto* body = c->GetComponent<platform::Rigidbody>())
        v.speed = body->Speed();
    v.holdsBall = c->HeldBall() != nullptr;
    v.heldBack = c->IsHeldBack();
    v.ballCooldown = c->BallCooldownCounter();
}

void ReadEconomy(GameView& v)
{
    const platform::KeyValueStore& store = platform::Store::Current();
    using Managers::StatsManager;
    // A key that was never written reads as 0, the same as a stored 0. These reads come before the
    // manager test, so the store's side is filled even without a StatsManager.
    v.storedCoin = store.GetInt(StatsManager::COIN, 0);
    v.storedLevel = store.GetInt(Managers::LevelManager::LEVEL, 0);
    v.storedCharacter = store.GetInt(StatsManager::CURRENT_CHARACTER, 0);
    v.storedBall = store.GetInt(StatsManager::CURRENT_BALL, 0);
    if (!StatsManager::HasInstance())
        return;
    const StatsManager& stats = StatsManager::Instance();
    v.balance = stats.CoinAmount();
    // No selection, or one that is not in the list, gives -1 and is raised to 0, the same value
    // the store gives for a missing key.
    v.selectedCharacter = std::max(0, IndexOf(stats.CharacterDatas(), stats.CurrentCharacter()));
    v.selectedBall = std::max(0, IndexOf(stats.BallDatas(), stats.CurrentBall()));
    // Adds an item once per id: one that is both a ball and a gift box item keeps the entry made
    // from the ball list, which is read first.
    auto add = [&](const Market::UnlockableItem* item) {
        if (!item || std::any_of(v.items.begin(), v.items.end(), [&](const GameView::Item& i) { return i.id == item->Id(); }))
            return;
        const std::string key = StatsManager::UNLOCKED_PREFIX + item->Id();
        // Key and value are recorded apart, because a missing key and a stored 0 both give
        // storedValue false; stored tells them apart.
        v.items.push_back({item->Id(), item->IsUnlocked, store.HasKey(key), store.GetInt(key, 0) != 0});
    };
    std::for_each(stats.CharacterDatas().begin(), stats.CharacterDatas().end(), add);
    std::for_each(stats.BallDatas().begin(), stats.BallDatas().end(), add);
    std::for_each(stats.giftBoxItems.begin(), stats.giftBoxItems.end(), add);
}

}  // namespace

GameView ReadGameView()
{
    GameView v;
    v.now = platform::Time::Now();
    v.frame = platform::Time::FrameCount();
    ReadLevel(v);
    ReadUi(v);
    ReadCharacter(v);
    ReadEconomy(v);
    return v;
}

}  // namespace Rolvand::Scripts::Autoplay
