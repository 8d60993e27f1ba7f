/*
 * Plays the shipped game through its own buttons to check pausing, the level display and the
 * stored sound and vibration switches. The pause tests compare game time and object positions
 * before, during and after a pause, and look at which panel is current. The settings tests follow
 * a switch from a tap through GameSettings into the store and back out in a later game.
 * GameSettings works on the current store, so each of these tests sets it, directly or through the
 * game, and clears it before the store goes away.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

#include <gtest/gtest.h>

#include "game/game_types.h"
#include "game/level/level_manager.h"
#include "game/player/ball.h"
#include "game/player/character.h"
#include "game/services/audio_manager.h"
#include "game/services/game_settings.h"
#include "game/ui/settings_toggle.h"
#include "game/ui/ui_manager_lumo.h"
#include "platform/audio/audio_source.h"
#include "platform/content/content_database.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/services/haptics.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "tests/game/ui/shipped_game.h"

using namespace Rolvand::Scripts;
using Managers::GameSettings;
using UI::UIManagerLumo;
using rolvand::testing::ShippedGame;


// The reference is tested first, so a panel that is unset or gone counts as not shown.
// ActiveInHierarchy also takes hidden parents into account.
bool Shown(const platform::Ref<platform::SceneObject>& panel) { return panel && panel->ActiveInHierarchy(); }

TEST(Pause, ThePauseButtonStopsGameTimeUntilResumeAndItsTapsLaunchNothing)
{
    ShippedGame game;
    game.StartPushing();
    ASSERT_TRUE(game.Hero().IsLevelStarted());
    // StartPushing leaves the pointer down, so it has to be lifted before a new press can begin
    // the second ball.
    game.world.Pointer().Release();
    game.world.Step();
    game.world.Pointer().Press({540, 600});
    game.world.Step();
    game.world.Pointer().MoveTo({540, 800});
    game.world.StepSeconds(0.3f);
    game.world.Pointer().Release();  // a second ball, rolling now
    game.world.Step(2);
    // Held as a Ref, which turns false once the ball is destroyed; the checks below rely on that.
    platform::Ref<InGame::Ball> rolling = platform::FindObjectOfType<InGame::Ball>();
    ASSERT_TRUE(rolling);
    ASSERT_TRUE(rolling->IsLaunched());

    game.Tap("GameplayPanel/PauseButton");
    UIManagerLumo& ui = game.Ui();
    ASSERT_TRUE(ui.IsPaused());
    EXPECT_TRUE(Shown(ui.PausePanel));
    EXPECT_FALSE(Shown(ui.JoystickPanel));
    // Taken after the pause has begun, so the 90 frames that follow must leave the time and both
    // positions exactly as they are here.
    const float now = platform::Time::Now();
    const glm::vec3 ballAt = rolling->GetTransform().Position();
    const glm::vec3 heroAt = game.Hero().GetTransform().Position();
    game.world.Step(90);
    EXPECT_FLOAT_EQ(platform::Time::Now(), now);
    ASSERT_TRUE(rolling);
    EXPECT_EQ(rolling->GetTransform().Position(), ballAt);
    EXPECT_EQ(game.Hero().GetTransform().Position(), heroAt);
    game.world.Runtime().AppPause(true);  // the phone's home button on a paused game changes nothing
    EXPECT_TRUE(ui.IsPaused());

    game.Tap("PausePanel/ResumeButton");
    EXPECT_FALSE(ui.IsPaused());
    EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 1.0f);
    EXPECT_EQ(ui.CurrentPanel(), ui.GameplayPanel.Get());
    EXPECT_TRUE(Shown(ui.JoystickPanel));
    // The taps on pause and resume are presses on the same screen that launches balls; an empty
    // hand shows that they did not start one.
    EXPECT_EQ(game.Hero().HeldBall(), nullptr);
    game.world.Step(10);
    EXPECT_GT(platform::Time::Now(), now);
    // The ball may roll on and be destroyed once time runs again, so its movement is checked only
    // while it exists.
    if (rolling) {
        EXPECT_NE(rolling->GetTransform().Position(), ballAt);
    }
}

TEST(Pause, TheAppGoingToTheBackgroundPausesALevelInPlayButNotTheOpeningScreen)
{
    ShippedGame game;
    // No level is in play yet, so going to the background must leave the opening screen as it was.
    game.world.Runtime().AppPause(true);
    EXPECT_FALSE(game.Ui().IsPaused());
    EXPECT_EQ(game.Ui().CurrentPanel(), game.Ui().MainMenu.Get());

    game.StartPushing();
    game.world.Pointer().Release();
    game.world.Step();
    game.world.Runtime().AppPause(true);
    EXPECT_TRUE(game.Ui().IsPaused());
    EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 0.0f);
    EXPECT_EQ(game.Ui().CurrentPanel(), game.Ui().PausePanel.Get());
}

TEST(Pause, RestartPlaysTheLevelAgainAtOnceAndHomeReturnsToItsOpeningScreen)
{
    struct Case {
        const char* button;
        bool inPlay;
    };
    // Both buttons load the level again and set time running; they differ in whether the level is
    // already started afterwards. Each case gets a game of its own.
    for (const Case c : {Case{"PausePanel/RestartButton", true}, Case{"PausePanel/HomeButton", false}}) {
        SCOPED_TRACE(c.button);
        ShippedGame game;
        game.StartPushing();
        game.world.Pointer().Release();
        game.world.StepSeconds(0.5f);
        // This Ref to the old hero tells a reload from a reset: it turns false only if that very
        // object was destroyed.
        const platform::Ref<Character::Character> before = &game.Hero();
        game.Tap("GameplayPanel/PauseButton");
        ASSERT_TRUE(game.Ui().IsPaused());

        game.Tap(c.button);
        game.world.Step(3);
        EXPECT_FALSE(before) << "the level was loaded again";
        EXPECT_FLOAT_EQ(platform::Time::TimeScale(), 1.0f);
        EXPECT_EQ(Managers::LevelManager::Instance().CurrentLevel(), 0);
        EXPECT_EQ(game.Hero().IsLevelStarted(), c.inPlay);
        EXPECT_EQ(game.Ui().CurrentPanel(), c.inPlay ? game.Ui().GameplayPanel.Get() : game.Ui().MainMenu.Get());
    }
}

TEST(Pause, TheHudShowsTheLevelNumberAndTheWayToTheFinish)
{
    ShippedGame game;
    game.StartPushing();
    UIManagerLumo& ui = game.Ui();
    // The level index is 0 here and the text shows it plus one.
    EXPECT_EQ(ui.GameplayLevelText->GetText(), "SEVİYE 1");
    const float early = ui.LevelProgress();
    // The pointer is still down from StartPushing, so the hero keeps walking during these two
    // seconds.
    game.world.StepSeconds(2.0f);
    EXPECT_GT(ui.LevelProgress(), early) << "walking forward brings the finish nearer";
    EXPECT_GT(ui.LevelProgress(), 0.0f);
    EXPECT_LT(ui.LevelProgress(), 1.0f);
    EXPECT_FLOAT_EQ(ui.ProgressFill->GetFillAmount(), ui.LevelProgress());
}

TEST(Settings, EachSwitchIsStoredOnItsOwnAndSurvivesARelaunch)
{
    // The process id keeps test runs in parallel from sharing one database file, and a leftover
    // from an earlier run is removed before the first open.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("rolvand-settings-" + std::to_string(::getpid()) + ".db")).string();
    std::filesystem::remove(path);
    {
        // Declared before the game, so the game is destroyed first and the store after it. Leaving
        // the block ends both, and the second Open reads what reached the file.
        std::unique_ptr<platform::SqliteStore> store = platform::SqliteStore::Open(path);
        ShippedGame game(store.get());
        game.Tap("MainMenu/SettingsButton");
        ASSERT_EQ(game.Ui().CurrentPanel(), game.Ui().SettingsPanel.Get());
        EXPECT_FALSE(game.Hero().IsLevelStarted()) << "the settings button does not start the level";
        game.Tap("SettingsPanel/Music/Toggle");
        game.Tap("SettingsPanel/Haptics/Toggle");
        EXPECT_FALSE(GameSettings::IsOn(GameSettings::Switch::Music));
        // No value is stored for effects at this point, so this also shows that a switch is on by
        // default.
        EXPECT_TRUE(GameSettings::IsOn(GameSettings::Switch::Effects));
        EXPECT_FALSE(GameSettings::IsOn(GameSettings::Switch::Haptics));
        EXPECT_FLOAT_EQ(platform::FindObject("Music")->GetComponent<platform::AudioSource>()->Volume, 0.0f);
        game.Tap("SettingsPanel/CloseButton");
        EXPECT_EQ(game.Ui().CurrentPanel(), game.Ui().MainMenu.Get());
        platform::Store::SetCurrent(nullptr);
    }
    std::unique_ptr<platform::SqliteStore> store = platform::SqliteStore::Open(path);
    EXPECT_EQ(store->GetInt(GameSettings::MUSIC), 0);
    EXPECT_EQ(store->GetInt(GameSettings::HAPTICS), 0);
    // Tapping one switch must not write the others, or a default would be frozen into the store as
    // if the player had chosen it.
    EXPECT_FALSE(store->HasKey(GameSettings::SFX)) << "the effects switch was not touched";
    {
        ShippedGame game(store.get());
        EXPECT_FALSE(platform::FindObject("Music")->GetComponent<platform::AudioSource>()->IsPlaying())
            << "the music stays off after the relaunch";
        game.Tap("MainMenu/SettingsButton");
        // KAPALI is off and AÇIK is on: the labels must show the states read back from the file,
        // not the defaults.
        for (const auto& [row, state] : {std::pair{"Music", "KAPALI"}, {"Effects", "AÇIK"}, {"Haptics", "KAPALI"}}) {
            SCOPED_TRACE(row);
            EXPECT_EQ(game.UiObject(std::string("SettingsPanel/") + row + "/Toggle/State").GetComponent<platform::Text>()->GetText(), state);
        }
        // Vibrations are off: a kill's tap is not felt.
        platform::Haptics::ClearRecord();
        // The record was cleared just before, so anything found in it now would come from this
        // call.
        GameSettings::LightImpact();
        EXPECT_TRUE(platform::Haptics::Record().empty());
        platform::Store::SetCurrent(nullptr);
    }
    // The store is let go before its file is deleted.
    store.reset();
    std::filesystem::remove(path);
}

TEST(Settings, AnOldStoreWithTheSoundOffKeepsTheMusicOffTooAndTheMenuButtonSwitchesBoth)
{
    platform::MemoryStore store;
    // Only the effects key exists, as in a store from before the music had its own switch. With no
    // music key, the music takes the value of this one, so 0 turns both off.
    store.SetInt(GameSettings::SFX, 0);
    // Set by hand because the settings are read below before any game has been created.
    platform::Store::SetCurrent(&store);
    EXPECT_FALSE(GameSettings::IsOn(GameSettings::Switch::Music));
    EXPECT_FALSE(GameSettings::IsOn(GameSettings::Switch::Effects));
    ShippedGame game(&store);
    // Nothing is audible, so the menu button turns both on. If either switch is on, as in the
    // mixed case further down, it turns both off.
    game.Tap("MainMenu/SoundButton");
    EXPECT_TRUE(GameSettings::IsOn(GameSettings::Switch::Music));
    EXPECT_TRUE(GameSettings::IsOn(GameSettings::Switch::Effects));
    game.Tap("MainMenu/SettingsButton");
    game.Tap("SettingsPanel/Effects/Toggle");  // effects off, music still on
    EXPECT_TRUE(GameSettings::IsOn(GameSettings::Switch::Music));
    game.Tap("SettingsPanel/CloseButton");
    game.Tap("MainMenu/SoundButton");  // something was audible: all goes quiet
    EXPECT_FALSE(GameSettings::IsOn(GameSettings::Switch::Music));
    EXPECT_FALSE(GameSettings::IsOn(GameSettings::Switch::Effects));
    platform::Store::SetCurrent(nullptr);
}
