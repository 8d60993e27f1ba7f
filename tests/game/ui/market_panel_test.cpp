/*
 * Checks the market panel, its showroom and the gift box in a UiWorld, a small world of balls and
 * characters with a chosen number of coins. Most tests open a category, view an item and then buy
 * or select it, comparing the buttons, tiles and showroom models with what StatsManager holds.
 * Viewing and equipping are separate states: a tile press changes the first, while buying,
 * selecting or opening a gift box changes the second. The gift box tests feed progress in directly
 * or by raising level completions.
 */
#include <gtest/gtest.h>

#include "game/economy/stats_manager.h"
#include "game/level/level_manager.h"
#include "game/ui/turkish_case.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/material.h"
#include "platform/store/store.h"
#include "tests/game/ui/ui_world.h"

using namespace Rolvand::Scripts;
using Managers::StatsManager;
using Rolvand::Scripts::UI::UIManagerLumo;
using rolvand::testing::UiWorld;

namespace {

// Both buttons as one value, so that a single comparison covers all four flags and a failure in
// one cannot hide behind the others.
struct ButtonState {
    bool buyShown, buyInteractable, selectShown, selectInteractable;
    friend bool operator==(const ButtonState&, const ButtonState&) = default;
};

// The initialisers follow the field order of ButtonState. ActiveSelf reads the button's own
// switch, whatever its parents are doing.
ButtonState Buttons(const UIManagerLumo& ui)
{
    return {ui.ItemBuyButton->Owner().ActiveSelf(), ui.ItemBuyButton->Interactable, ui.ItemSelectButton->Owner().ActiveSelf(),
        ui.ItemSelectButton->Interactable};
}

}  // namespace

TEST(MarketPanel, BuyAndSelectButtonsFollowTheViewedItemsOwnership)
{
    // 150 lies between the two prices used here: ice costs 100 and can be bought, knight costs 200
    // and cannot.
    UiWorld w({.coins = 150});
    UIManagerLumo& ui = w.Ui();
    ui.OpenMarketPanel(&w.balls);
    struct Case {
        const char* what;
        Market::UnlockableItem* item;
        ButtonState expected;
    };
    // Select is shown but disabled both for the equipped item and for a locked gift item. An item
    // for sale hides it and shows buy instead.
    const Case cases[] = {
        {"equipped", &w.snow, {false, false, true, false}},
        {"for sale, affordable", &w.ice, {true, true, false, false}},
        {"gift box only, locked", &w.fire, {false, true, true, false}},  // the buy button is hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.SelectMarketItem(c.item);
        EXPECT_EQ(Buttons(ui), c.expected);
        EXPECT_EQ(ui.SelectedItem(), c.item);
    }
    ui.OpenMarketPanel(&w.characters);
    ui.SelectMarketItem(&w.knight);
    SCOPED_TRACE("for sale, too dear");
    EXPECT_EQ(Buttons(ui), (ButtonState{true, false, false, false}));
    EXPECT_EQ(ui.ItemPriceText->GetText(), "200");
    EXPECT_EQ(ui.ItemBuyButton->GetComponent<platform::Image>()->Sprite.name, "button");

    // Unlocking the item directly stands for a win without equipping it, the one state in this
    // test that leaves select enabled.
    w.fire.IsUnlocked = true;  // won earlier, not equipped
    ui.OpenMarketPanel(&w.balls);
    ui.SelectMarketItem(&w.fire);
    SCOPED_TRACE("owned, not equipped");
    EXPECT_EQ(Buttons(ui), (ButtonState{false, false, true, true}));
}

TEST(MarketPanel, BuyingTheLastAffordableItemEquipsItAndLeavesOnlyADisabledSelectButton)
{
    // Exactly the price of ice, so this also covers the boundary: 100 - 100 leaves 0 and the
    // purchase still goes through.
    UiWorld w({.coins = 100});
    UIManagerLumo& ui = w.Ui();
    ui.OpenMarketPanel(&w.balls);
    ui.SelectMarketItem(&w.ice);
    // Seen locked first, so that the missing lock after the purchase is a real change.
    EXPECT_TRUE(w.Tile(w.ice)->lockImage->Owner().ActiveSelf());
    ui.OnBuyItemButtonClicked();

    EXPECT_EQ(StatsManager::Instance().CoinAmount(), 0);
    EXPECT_EQ(StatsManager::Instance().CurrentBall(), &w.ice);
    EXPECT_EQ(Buttons(ui), (ButtonState{false, false, true, false}));
    EXPECT_EQ(ui.MarketCoinText->GetText(), "0");
    // The tiles: the lock is gone and the equipped mark has moved.
    EXPECT_FALSE(w.Tile(w.ice)->lockImage->Owner().ActiveSelf());
    EXPECT_TRUE(w.Tile(w.ice)->selectedImage->Owner().ActiveSelf());
    EXPECT_FALSE(w.Tile(w.snow)->selectedImage->Owner().ActiveSelf());
    // The background follows the equipped item too: "panel" marks it and "rounded_rect" marks a
    // tile that is not equipped.
    EXPECT_EQ(w.Tile(w.ice)->backgroundImage->Sprite.name, "panel");
    EXPECT_EQ(w.Tile(w.snow)->backgroundImage->Sprite.name, "rounded_rect");
    // And the showroom shows it.
    EXPECT_TRUE(ui.MarketSceneInstance()->ModelOf(&w.ice)->ActiveSelf());
    // The model of the old item still exists and is merely switched off, which is why ModelOf can
    // be dereferenced here.
    EXPECT_FALSE(ui.MarketSceneInstance()->ModelOf(&w.snow)->ActiveSelf());
}

TEST(MarketPanel, ATilePressViewsItsItemAndTheSelectButtonEquipsIt)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    w.knight.IsUnlocked = true;
    ui.OpenMarketPanel(&w.characters);
    w.world.Step();
    w.Tap(UiWorld::CenterOf(w.Tile(w.knight)->Owner()));
    EXPECT_EQ(ui.SelectedItem(), &w.knight);
    EXPECT_TRUE(ui.MarketSceneInstance()->ModelOf(&w.knight)->ActiveSelf());
    // The press changed the viewed item and the showroom model, but the equipped character stays
    // until the select button is used.
    EXPECT_EQ(StatsManager::Instance().CurrentCharacter(), &w.hero);
    ui.OnSelectItemButtonClicked();
    EXPECT_EQ(StatsManager::Instance().CurrentCharacter(), &w.knight);
    EXPECT_EQ(w.world.Store().GetInt(StatsManager::CURRENT_CHARACTER), 1);
    // Select goes dead at once, as the viewed item is now the equipped one.
    EXPECT_FALSE(ui.ItemSelectButton->Interactable);
}

TEST(MarketPanel, OpeningTheBallsAfterTheCharactersListsTheBalls)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    ui.OpenMarketPanel(&w.characters);
    EXPECT_EQ(ui.MarketCategoryText->GetText(), "KARAKTERLER");
    EXPECT_NE(w.Tile(w.hero), nullptr);
    ui.OpenMarketPanel(&w.balls);
    w.world.Step();

    EXPECT_EQ(ui.MarketCategoryText->GetText(), "TOPLAR");
    EXPECT_EQ(ui.MarketMainPanel->Sprite.name, "panel_dark");
    EXPECT_EQ(ui.SelectedItem(), &w.snow);
    ASSERT_EQ(ui.MarketItemButtons().size(), 3u);
    // Tile gives null for an item that has no tile in the open category.
    EXPECT_EQ(w.Tile(w.hero), nullptr);
    EXPECT_NE(w.Tile(w.fire), nullptr);
    // One tile per ball is left under the container: the character tiles are gone.
    EXPECT_EQ(ui.MarketItemsParent->GetTransform().ChildCount(), 3);
    EXPECT_TRUE(ui.MarketSceneInstance()->ModelOf(&w.snow)->ActiveSelf());
    // The showroom was filled again for the balls, so the hero has no model in it, not even a
    // hidden one.
    EXPECT_EQ(ui.MarketSceneInstance()->ModelOf(&w.hero), nullptr);
}

TEST(MarketPanel, TheMarketTakesOverTheScreenAndItsReturnButtonGivesItBack)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    ui.OpenMarketPanel(&w.characters);
    EXPECT_TRUE(w.Shown(ui.MarketPanel));
    EXPECT_FALSE(w.Shown(ui.MainMenu));
    EXPECT_FALSE(w.Shown(ui.LevelsPanel));
    EXPECT_FALSE(w.mainCamera->Owner().ActiveSelf());
    // The reference is used again after the panel closes: closing switches the showroom off and
    // does not destroy it.
    Market::MarketScene& showroom = *ui.MarketSceneInstance();
    EXPECT_TRUE(showroom.MarketCamera->Owner().ActiveInHierarchy());
    // The platform takes the category's colour on its own material.
    EXPECT_EQ(showroom.PlatformMesh->MaterialInstance().GetColor(), w.characters.Color);

    ui.CloseMarketPanel();
    EXPECT_FALSE(w.Shown(ui.MarketPanel));
    EXPECT_TRUE(w.Shown(ui.MainMenu));
    EXPECT_TRUE(w.Shown(ui.LevelsPanel));
    EXPECT_TRUE(w.mainCamera->Owner().ActiveSelf());
    EXPECT_FALSE(showroom.MarketCamera->Owner().ActiveInHierarchy());
}

TEST(MarketScene, ACategoryOfNoItemsShowsNothingAndAnItemOfAnotherCategoryHidesEveryModel)
{
    UiWorld w;
    Market::MarketCategory other;
    other.Color = {0.1f, 0.9f, 0.1f, 1.0f};
    // A copy of its own, made straight from the prefab, so the scene is tested without the panel.
    // The same copy is then initialised twice, first with an empty category and then with the
    // balls.
    platform::SceneObject& copy = platform::Instantiate(*w.Ui().MarketScenePrefab);
    auto& showroom = *copy.GetComponent<Market::MarketScene>();
    showroom.Init(&other);
    EXPECT_EQ(showroom.ItemSpawnPoint->GetTransform().ChildCount(), 0);
    EXPECT_EQ(showroom.PlatformMesh->MaterialInstance().GetColor(), other.Color);

    showroom.Init(&w.balls);
    EXPECT_TRUE(showroom.ModelOf(&w.snow)->ActiveSelf());
    // The hero has no model among the balls, so no ball matches and all three are switched off.
    showroom.SetItem(&w.hero);
    for (auto* ball : {&w.snow, &w.ice, &w.fire})
        EXPECT_FALSE(showroom.ModelOf(ball)->ActiveSelf());
}

TEST(GiftBox, BelowAHundredShowsTheProgressAndFromAHundredTheOpenButton)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    ui.UpdateGiftBoxItemUI(&w.fire, 99, false);
    EXPECT_TRUE(ui.GiftBoxPanel->ActiveSelf());
    EXPECT_FALSE(ui.OpenGiftBoxButton->Owner().ActiveSelf());
    EXPECT_EQ(ui.GiftBoxItemUnlockPercentText->GetText(), "%99");
    EXPECT_EQ(ui.GiftBoxItemNameText->GetText(), "SONRAKİ TOP");
    ui.UpdateGiftBoxItemUI(&w.ninja, 50, false);
    EXPECT_EQ(ui.GiftBoxItemNameText->GetText(), "SONRAKİ KARAKTER");
    // The ninja call left its own 50 on the shared widgets, so fire is applied again before the
    // fill is read: 99 / 100 = 0.99.
    ui.UpdateGiftBoxItemUI(&w.fire, 99, false);
    EXPECT_FLOAT_EQ(ui.GiftBoxItemImage->GetFillAmount(), 0.99f);
    EXPECT_FLOAT_EQ(ui.GiftBoxEffectImage->GetAlpha(), 0.5f);

    // At 100 the panel gives way to the button; the two are not shown together.
    ui.UpdateGiftBoxItemUI(&w.fire, 100, false);
    EXPECT_FALSE(ui.GiftBoxPanel->ActiveSelf());
    EXPECT_TRUE(ui.OpenGiftBoxButton->Owner().ActiveSelf());

    // With no item left to win, both the panel and the button are hidden and the name becomes a
    // single space, not an empty string.
    ui.UpdateGiftBoxItemUI(nullptr, 0, true);
    EXPECT_FALSE(ui.GiftBoxPanel->ActiveSelf());
    EXPECT_FALSE(ui.OpenGiftBoxButton->Owner().ActiveSelf());
    EXPECT_EQ(ui.GiftBoxItemNameText->GetText(), " ");
    EXPECT_FLOAT_EQ(ui.GiftBoxItemImage->GetFillAmount(), 0.0f);
}

TEST(GiftBox, OpeningAFullBoxShowsAndEquipsTheWonItemAndTheNextLevelCountsTowardTheNext)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    // Three completions are enough to fill the box for fire; the event is raised directly, without
    // playing the levels.
    for (int level = 0; level < 3; ++level)
        Managers::LevelManager::OnLevelCompleted.Raise(level);
    ASSERT_TRUE(ui.OpenGiftBoxButton->Owner().ActiveSelf());

    ui.OnOpenGiftBoxButtonClicked();
    EXPECT_TRUE(w.fire.IsUnlocked);
    EXPECT_EQ(StatsManager::Instance().CurrentBall(), &w.fire);
    EXPECT_TRUE(ui.GiftBoxPanel->ActiveSelf());
    // The dotted İ comes from Turkish casing, where a small i does not become a plain I.
    EXPECT_EQ(ui.GiftBoxItemNameText->GetText(), "FİRE") << "the won item's name, as a title";
    EXPECT_EQ(ui.GiftBoxItemImage->Sprite.name, "win_fire");
    EXPECT_FALSE(ui.GiftBoxItemBackgroundImage->Enabled());
    EXPECT_FALSE(ui.GiftBoxItemUnlockPercentText->Owner().ActiveSelf());
    EXPECT_FALSE(ui.OpenGiftBoxButton->Owner().ActiveSelf());
    const glm::quat before = ui.GiftBoxEffectImage->GetTransform().LocalRotation();
    w.world.StepSeconds(0.5f);
    EXPECT_NE(ui.GiftBoxEffectImage->GetTransform().LocalRotation(), before);  // the shine turns

    // The fourth completion puts the panel back from the won item to progress, now counted for
    // ninja: 1 / 2 gives %50.
    Managers::LevelManager::OnLevelCompleted.Raise(3);
    EXPECT_EQ(ui.GiftBoxItemUnlockPercentText->GetText(), "%50");  // 1 of ninja's 2 points
    EXPECT_TRUE(ui.GiftBoxPanel->ActiveSelf());
}

TEST(TurkishUpper, TitlesTakeTheCapitalsOfTheTurkishAlphabet)
{
    struct Case {
        const char* text;
        const char* title;
    };
    // The pairs cover the two i letters, where i becomes İ and ı becomes I, as well as capitals,
    // digits and spaces that must stay as they are, and an empty string. A plain ASCII conversion
    // would fail on the first of these.
    for (const Case c : {Case{"Şeker Topu", "ŞEKER TOPU"}, Case{"Kaşif", "KAŞİF"}, Case{"ılık çiğ öğün", "ILIK ÇİĞ ÖĞÜN"},
             Case{"Buzul II", "BUZUL II"}, Case{"Şövalye 3", "ŞÖVALYE 3"}, Case{"", ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Rolvand::Scripts::UI::TurkishUpper(c.text), c.title);
    }
}
