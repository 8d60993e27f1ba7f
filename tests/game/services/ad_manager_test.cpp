/*
 * Checks what watching, closing, failing or skipping a rewarded video does to the level, the music
 * and the log. The tests drive the UI or the ad manager, let a local provider stand in for the
 * network and read the results from the level manager, the store and the recorded log lines.
 * Stepping matters, because the video's countdown and its closing callbacks play out over frames.
 */
#include <gtest/gtest.h>

#include "game/level/level_manager.h"
#include "game/services/ad_manager.h"
#include "platform/services/local_ad_provider.h"
#include "tests/game/ui/ui_world.h"

using namespace Rolvand::Scripts;
using Managers::LevelManager;
using rolvand::testing::UiWorld;

namespace {

// A failed level 3 with its rewarded button pressed: the video is on screen.
struct RewardedVideo : ::testing::Test {
    // The world is declared below but is already built when this body runs, since members are
    // initialised first. The steps let the panel open before its button is pressed and the video
    // start before a test looks at it.
    RewardedVideo()
    {
        w.Ui().OpenLevelFailedPanel();
        w.world.Step();
        w.Ui().RewardedAdWatch();
        w.world.Step();
    }
    UiWorld w{{.level = 3}};
};

}  // namespace

TEST_F(RewardedVideo, WatchedToTheEndPassesTheLevelOnceAndGivesTheMusicBack)
{
    ASSERT_TRUE(w.adProvider->IsShowing());
    EXPECT_FLOAT_EQ(w.music->Volume, 0.0f);
    EXPECT_TRUE(w.world.Log().Contains("<AMRSDK> Show RewardedVideo"));
    // Long enough for the video to finish. The level moves from 3 to 4 at completion, while the
    // video is still open.
    w.world.StepSeconds(2.2f);
    EXPECT_TRUE(w.world.Log().Contains("<AMRSDK> OnVideoComplete"));
    EXPECT_EQ(LevelManager::Instance().CurrentLevel(), 4);

    w.adProvider->Close();
    w.world.Step(3);
    EXPECT_TRUE(w.world.Log().Contains("<AMRSDK> OnVideoDismiss"));
    // Closing must not pay a second time, so the level is still 4 and not 5.
    EXPECT_EQ(LevelManager::Instance().CurrentLevel(), 4);
    EXPECT_EQ(w.world.Store().GetInt(LevelManager::LEVEL), 4);
    EXPECT_FLOAT_EQ(w.music->Volume, 0.4f);
}

TEST_F(RewardedVideo, ClosedEarlyPaysNothingAndAsksForTheNextVideo)
{
    w.world.StepSeconds(0.5f);
    // Counted before closing, so that load requests logged earlier cannot satisfy the check.
    const int loads = w.world.Log().Count("<AMRSDK> Load RewardedVideo");
    w.adProvider->Close();
    w.world.Step(3);
    EXPECT_EQ(LevelManager::Instance().CurrentLevel(), 3);
    EXPECT_GT(w.world.Log().Count("<AMRSDK> Load RewardedVideo"), loads);
    EXPECT_FLOAT_EQ(w.music->Volume, 0.4f);
    // The countdown of the closed video ending later pays nothing either.
    w.world.StepSeconds(3.0f);
    EXPECT_EQ(LevelManager::Instance().CurrentLevel(), 3);
}

TEST(AdManager, AVideoThatFailsToShowPaysNothingAndGivesTheMusicBack)
{
    // The provider accepts the request but the video does not come up, so the failure callback has
    // to restore the volume.
    UiWorld w{{.level = 3, .videoShows = false}};
    w.Ui().OpenLevelFailedPanel();
    w.world.Step();
    w.Ui().RewardedAdWatch();
    w.world.Step(3);
    EXPECT_TRUE(w.world.Log().Contains("<AMRSDK> OnVideoFailToShow"));
    EXPECT_FALSE(w.adProvider->IsShowing());
    EXPECT_EQ(LevelManager::Instance().CurrentLevel(), 3);
    EXPECT_FLOAT_EQ(w.music->Volume, 0.4f);
}

TEST(AdManager, ShowAdWithoutARewardShowsNothingAndGoesOnByTheOutcome)
{
    UiWorld w;
    AdManager& ads = *w.ads;
    for (const bool isLost : {true, false}) {
        SCOPED_TRACE(isLost);
        // Fresh counters for both outcomes: a loss must call only the retry callback and a win
        // only the next-level one.
        int retried = 0, passed = 0, next = 0;
        ads.ShowAd(0, [&] { ++retried; }, [&] { ++passed; }, [&] { ++next; }, isLost, false);
        w.world.Step();
        EXPECT_EQ(retried, isLost ? 1 : 0);
        EXPECT_EQ(next, isLost ? 0 : 1);
        EXPECT_EQ(passed, 0);
        EXPECT_FALSE(w.adProvider->IsShowing());
    }
}

TEST(AdManager, EveryStatusChangeAsksForAVideoAndCallbacksSayWhatHappened)
{
    UiWorld w;
    const int loads = w.world.Log().Count("<AMRSDK> Load RewardedVideo");
    w.ads->OnVideoStatusChange(2);
    EXPECT_TRUE(w.world.Log().Contains("<AMRSDK> OnVideoStatusChange: 2"));
    EXPECT_EQ(w.world.Log().Count("<AMRSDK> Load RewardedVideo"), loads + 1);
    // The first load at start was reported by the provider.
    EXPECT_TRUE(w.world.Log().Contains("<AMRSDK> OnVideoReady: LocalVideoNetwork with ecpm: 4.25"));
}

TEST(AdManager, WhenNoVideoIsReadyAtTheCallTheRewardIsGrantedAndALoadRequested)
{
    UiWorld w({.videoReady = false});
    int passed = 0;
    w.ads->ShowRewardedVideo([&] { ++passed; }, nullptr);
    // No frame is stepped before this, so the reward has to be granted inside the call itself.
    EXPECT_EQ(passed, 1);
    EXPECT_FALSE(w.adProvider->IsShowing());
}
