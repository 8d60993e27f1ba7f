/*
 * Drives UIManagerLumo in the scene that UiWorld builds, through direct calls, Character's static
 * events and the level and stats managers, then reads texts, visibility, fill and alpha from the
 * UI objects. Timed behaviour is checked by stepping the world to just before and just after a
 * deadline. Step lengths therefore add up within a test, and changing one moves the later checks.
 * The managers are reached through Instance(), so the UiWorld has to exist before they are used.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/economy/stats_manager.h"
#include "game/level/level_manager.h"
#include "game/level_objects/coin.h"
#include "game/player/character.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/ui/rect_transform.h"
#include "tests/game/ui/ui_world.h"

using namespace Rolvand::Scripts;
using rolvand::testing::UiWorld;
using Rolvand::Scripts::UI::UIManagerLumo;

// Levels are stored from zero and captioned from one, so index 6 opens the map under the caption
// "SEVİYE 7". Index 1 has the same remainder by five as 6 and 11 but still opens the main menu.
TEST(UIManagerLumo, OpensTheProgressionMapOnEveryFifthLevelFromSixAndTheMainMenuOtherwise)
{
    struct Case {
        int level;
        bool map;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{5, false}, Case{6, true}, Case{7, false}, Case{11, true}}) {
        SCOPED_TRACE(c.level);
        UiWorld w({.level = c.level});
        UIManagerLumo& ui = w.Ui();
        EXPECT_EQ(w.Shown(ui.ProgressionMapPanel), c.map);
        EXPECT_EQ(w.Shown(ui.MainMenu), !c.map);
        EXPECT_EQ(ui.CurrentPanel(), c.map ? ui.ProgressionMapPanel.Get() : ui.MainMenu.Get());
        EXPECT_EQ(ui.MainMenuLevelText->GetText(), "SEVİYE " + std::to_string(c.level + 1));
    }
}

// Index 7 lies in the block 5 to 9, shown as 6 to 10. Its place in the block is 7 % 5 = 2, so
// squares 0 and 1 carry the passed mark (child 0), square 2 the current mark (child 1), and child
// 2 holds the number.
TEST(UIManagerLumo, LevelSquaresShowTheBlockOfFiveThatHoldsTheCurrentLevel)
{
    UiWorld w({.level = 7});
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        platform::Transform& square = w.Ui().LevelSquare[static_cast<std::size_t>(i)]->GetTransform();
        EXPECT_EQ(square.GetChild(0)->Owner().ActiveSelf(), i < 2);
        EXPECT_EQ(square.GetChild(1)->Owner().ActiveSelf(), i == 2);
        EXPECT_EQ(square.GetChild(2)->Owner().GetComponent<platform::Text>()->GetText(), std::to_string(6 + i));
    }
}

// 2147483647 % 5 is 2, so the block starts at 2147483645 and its last square reads 2147483645 + 4
// + 1 = 2147483650. Both that number and the caption lie beyond int, so the sums need a wider
// type.
TEST(UIManagerLumo, AtTheLargestLevelIndexTheNumbersShownDoNotWrap)
{
    const int last = std::numeric_limits<int>::max();  // 2147483647: "SEVİYE 2147483648"
    UiWorld w({.level = last});
    EXPECT_EQ(w.Ui().MainMenuLevelText->GetText(), "SEVİYE 2147483648");
    const platform::Transform& square = w.Ui().LevelSquare[4]->GetTransform();
    EXPECT_EQ(square.GetChild(2)->Owner().GetComponent<platform::Text>()->GetText(), std::to_string(2147483650LL));
}

TEST(UIManagerLumo, PanelsReplaceEachOtherAndTheLevelEndPanelsHideTheJoystick)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    ui.OpenGameplayPanel();
    EXPECT_FALSE(w.Shown(ui.MainMenu));
    EXPECT_TRUE(w.Shown(ui.GameplayPanel));
    EXPECT_TRUE(w.Shown(ui.JoystickPanel));

    // The level index goes from 0 to 1 here, before the panel opens, which is why the caption
    // checked below is 1 + 1.
    Managers::LevelManager::Instance().CompleteLevel();
    ui.OpenLevelCompletePanel();
    EXPECT_FALSE(w.Shown(ui.GameplayPanel));
    EXPECT_FALSE(w.Shown(ui.JoystickPanel));
    EXPECT_TRUE(w.Shown(ui.LevelCompletePanel));
    // The level flow has moved on: the caption names the level that comes next.
    EXPECT_EQ(ui.MainMenuLevelText->GetText(), "SEVİYE 2");
}

TEST(UIManagerLumo, ComboTextReadsKomboAndTheCountAndHidesAtZero)
{
    UiWorld w;
    w.Ui().OpenGameplayPanel();
    // The event is static, so the test raises it directly and needs no Character in the scene.
    Character::Character::OnComboChanged.Raise(3);
    EXPECT_EQ(w.Ui().ComboText->GetText(), "KOMBO\n3X");
    EXPECT_TRUE(w.Shown(w.Ui().ComboText));
    Character::Character::OnComboChanged.Raise(0);
    EXPECT_FALSE(w.Shown(w.Ui().ComboText));
}

TEST(UIManagerLumo, FeverGaugeFillsShowsAndDimsHalfASecondAfterAChangeUnlessFull)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    ui.OpenGameplayPanel();
    const platform::Color normal = ui.FeverCircle->GetColor();

    // Zero fever hides the whole gauge instead of showing an empty ring.
    Character::Character::OnFeverChanged.Raise(0, 5);
    EXPECT_FALSE(w.Shown(ui.FeverParent));
    EXPECT_FLOAT_EQ(ui.FeverCircle->GetFillAmount(), 0.0f);

    // The fill is the first argument over the second: 2 / 5 = 0.4.
    Character::Character::OnFeverChanged.Raise(2, 5);
    EXPECT_TRUE(w.Shown(ui.FeverParent));
    EXPECT_FLOAT_EQ(ui.FeverCircle->GetFillAmount(), 0.4f);
    EXPECT_FLOAT_EQ(ui.FeverText->GetAlpha(), 1.0f);
    w.world.StepSeconds(0.3f);
    // The first change would dim the gauge at 0.5 s. This one, at 0.3 s, moves that to 0.8 s, so
    // the gauge is still opaque at 0.6 s and dimmed at 0.9 s.
    Character::Character::OnFeverChanged.Raise(3, 5);  // a new change starts the wait again
    w.world.StepSeconds(0.3f);
    EXPECT_FLOAT_EQ(ui.FeverParent->GetAlpha(), 1.0f);
    w.world.StepSeconds(0.3f);
    // The frame, the ring and the text have separate alphas, so dimming has to reach all three.
    for (const platform::Graphic* g : {static_cast<platform::Graphic*>(ui.FeverParent.Get()),
             static_cast<platform::Graphic*>(ui.FeverCircle.Get()), static_cast<platform::Graphic*>(ui.FeverText.Get())})
        EXPECT_FLOAT_EQ(g->GetAlpha(), 0.5f);
    EXPECT_EQ(ui.FeverCircle->GetColor().r, normal.r);

    Character::Character::OnFeverChanged.Raise(5, 5);
    // Green tells the two colours apart: it is 0.6 in the ring's normal colour and 0.1 in
    // FeverColor, while red is 1.0 in both.
    EXPECT_EQ(ui.FeverCircle->GetColor().g, ui.FeverColor.g);
    w.world.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(ui.FeverCircle->GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(ui.FeverCircle->GetFillAmount(), 1.0f);
}

TEST(UIManagerLumo, ANewerWaveMessageKeepsItsFullThreeSeconds)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    ui.OpenGameplayPanel();
    ui.SetWaveText(1, 3);
    EXPECT_EQ(ui.WaveText->GetText(), "DALGA 1/3");
    w.world.StepSeconds(1.0f);
    // This message starts at 1.0 s and so lasts until 4.0 s. The checks fall at 3.5 s, after the
    // first message's end at 3.0 s, and at 4.1 s.
    ui.SetWaveText(2, 3);
    EXPECT_EQ(ui.WaveText->GetText(), "DALGA 2/3");
    // The first message's time runs out here; it must not take the second one with it.
    w.world.StepSeconds(2.5f);
    EXPECT_TRUE(w.Shown(ui.WaveText));
    EXPECT_EQ(ui.WaveText->GetText(), "DALGA 2/3");
    w.world.StepSeconds(0.6f);
    EXPECT_FALSE(w.Shown(ui.WaveText));
    EXPECT_EQ(ui.WaveText->GetText(), "");
}

TEST(UIManagerLumo, ZoneClearedMessageRestartsItsThreeSecondsWhenRepeated)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    ui.OpenGameplayPanel();
    ui.ActivateZoneCleanedText();
    EXPECT_EQ(ui.ZoneCleanedText->GetText(), "BÖLGE TEMİZLENDİ");
    w.world.StepSeconds(2.0f);
    // Repeating the message at 2.0 s moves its end from 3.0 s to 5.0 s, so it is still up at 4.0 s
    // and gone at 5.1 s.
    ui.ActivateZoneCleanedText();
    w.world.StepSeconds(2.0f);
    EXPECT_TRUE(w.Shown(ui.ZoneCleanedText));
    w.world.StepSeconds(1.1f);
    EXPECT_FALSE(w.Shown(ui.ZoneCleanedText));
}

TEST(UIManagerLumo, DeclineButtonAppearsAfterOneAndAHalfRealSecondsEvenWithTheGameStopped)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    ui.OpenGameplayPanel();
    // With game time stopped, a wait counted in scaled time would never end. The button must still
    // be hidden at 1.4 s and visible at 1.6 s.
    platform::Time::SetTimeScale(0.0f);
    Character::Character::OnDied.Raise();
    EXPECT_TRUE(w.Shown(ui.LevelFailedPanel));
    EXPECT_FALSE(w.Shown(ui.JoystickPanel));
    EXPECT_FALSE(w.Shown(ui.noThanksButton));
    w.world.StepSeconds(1.4f);
    EXPECT_FALSE(w.Shown(ui.noThanksButton));
    w.world.StepSeconds(0.2f);
    EXPECT_TRUE(w.Shown(ui.noThanksButton));
    // The time scale is set through a static call, so it is put back here and not left at zero.
    platform::Time::SetTimeScale(1.0f);
    // A video had loaded: the rewarded button stays usable.
    EXPECT_TRUE(ui.rewardedButton->Interactable);
}

TEST(UIManagerLumo, WithoutAReadyVideoTheFailedPanelDisablesTheRewardedButtonAndAsksForOne)
{
    UiWorld w({.videoReady = false});
    // Start-up asks for a video too. Clearing the log makes sure the request found below came from
    // opening the failed panel.
    w.world.Log().Clear();
    w.Ui().OpenLevelFailedPanel();
    EXPECT_FALSE(w.Ui().rewardedButton->Interactable);
    EXPECT_TRUE(w.world.Log().Contains("<AMRSDK> Load RewardedVideo"));
    // Pressing it anyway asks again and changes no level.
    w.Ui().RewardedAdWatch();
    EXPECT_EQ(Managers::LevelManager::Instance().CurrentLevel(), 0);
}

TEST(UIManagerLumo, AFlyingCoinUpdatesTheCounterWhenItLandsAndIsGone)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    ui.OpenGameplayPanel();
    ui.UpdateCoinTexts();
    ASSERT_EQ(ui.CoinText->GetText(), "0");

    // Adding coins changes the balance but not the text, which still reads "0" at 0.9 s. The text
    // catches up when the flight ends, before 1.1 s.
    Managers::StatsManager::Instance().AddCoins(5);
    ui.OnCoinCollected({1.0f, 0.0f, 3.0f});
    platform::Transform* bar = ui.CoinImage->GetTransform().Parent();
    ASSERT_EQ(bar->ChildCount(), 3);  // icon, text and the coin in flight
    platform::SceneObject& coin = bar->GetChild(2)->Owner();
    const glm::vec2 start = coin.GetComponent<platform::RectTransform>()->ScreenPosition();
    const glm::vec2 counter = ui.CoinImage->GetComponent<platform::RectTransform>()->ScreenPosition();
    // It starts where the camera sees the coin, not on the counter.
    EXPECT_GT(glm::distance(start, counter), 100.0f);

    w.world.StepSeconds(0.9f);
    EXPECT_EQ(ui.CoinText->GetText(), "0");
    w.world.StepSeconds(0.2f);
    EXPECT_EQ(ui.CoinText->GetText(), "5");
    EXPECT_EQ(bar->ChildCount(), 2);
}

TEST(UIManagerLumo, ACollectedCoinCreditsTheBalanceAndFliesToTheCounter)
{
    UiWorld w;
    UIManagerLumo& ui = w.Ui();
    ui.OpenGameplayPanel();
    platform::Transform* bar = ui.CoinImage->GetTransform().Parent();
    const int before = Managers::StatsManager::Instance().CoinAmount();
    platform::SceneObject& object = platform::SceneObject::Create("Coin");
    Market::Coin& coin = object.AddComponent<Market::Coin>();
    // Collect credits the balance at once, while the counter text follows after the flight, so the
    // two are checked at different times.
    coin.Collect();
    EXPECT_EQ(Managers::StatsManager::Instance().CoinAmount(), before + coin.Value());
    EXPECT_EQ(bar->ChildCount(), 3) << "a coin is in flight";
    w.world.StepSeconds(1.1f);
    EXPECT_EQ(ui.CoinText->GetText(), std::to_string(before + coin.Value()));
}
