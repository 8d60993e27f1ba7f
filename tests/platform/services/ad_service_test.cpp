/*
 * Runs the rewarded video service against a local provider that stands in for an ad network, with
 * load time, video length and failures set by each test. The fixture creates the world, selects
 * the provider, subscribes a log to all the service's events and only then starts the service.
 * Tests load a video, step past its load time, show it, and drive it with simulated taps and
 * lifecycle notices. The log turns callbacks into text lines, so a whole session is compared as
 * one ordered list. Callbacks are delivered while frames are stepped, so a test has to step before
 * it reads the log.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/services/ad_service.h"
#include "platform/services/local_ad_provider.h"
#include "tests/support/test_world.h"

using namespace platform;

namespace {

const AdIdentifiers IDS{"c8b13898-9a52-4146-acf2-02d0738f2683", "369848b4-d6a5-4f65-971e-8ca50dfb0182",
    "3f2519f5-8d9a-4953-8bda-7a534db6bea4", "335b6873-304e-43b1-878c-0524325c6119"};

// Every callback of the service as one line, in the order they arrived.
class CallbackLog {
public:
    // The handlers capture this, so the log must stay at one address for as long as it is
    // subscribed.
    explicit CallbackLog(AdService& ads)
    {
        RewardedVideoEvents& e = ads.RewardedVideo();
        _subs.push_back(e.Ready.Add([this](const std::string& n, double ecpm) {
            // std::to_string gives six decimals, so 4.25 becomes "4.250000" and the first four
            // characters give back "4.25".
            _lines.push_back("ready " + n + " " + std::to_string(ecpm).substr(0, 4));
        }));
        _subs.push_back(e.Fail.Add([this](const std::string&) { _lines.push_back("fail"); }));
        _subs.push_back(e.Show.Add([this] { _lines.push_back("show"); }));
        _subs.push_back(e.FailToShow.Add([this] { _lines.push_back("fail to show"); }));
        _subs.push_back(e.Click.Add([this](const std::string& n) { _lines.push_back("click " + n); }));
        _subs.push_back(e.Complete.Add([this] { _lines.push_back("complete"); }));
        _subs.push_back(e.StatusChange.Add([this](int s) { _lines.push_back("status " + std::to_string(s)); }));
        _subs.push_back(e.Dismiss.Add([this] { _lines.push_back("dismiss"); }));
    }
    const std::vector<std::string>& Lines() const { return _lines; }

private:
    std::vector<std::string> _lines;
    // Declared after _lines and so destroyed before it; the subscriptions go while the vector
    // their handlers write to still exists.
    std::vector<Subscription> _subs;
};

// Members are built in the order declared: the world comes before the service is looked up, and
// the provider is chosen before the log subscribes. The constructor body starts the service last,
// so no callback can be missed.
struct Fixture {
    rolvand::testing::TestWorld world;
    AdService& ads = AdService::Current();
    LocalAdProvider& provider;
    CallbackLog log{ads};

    explicit Fixture(LocalAdSettings settings)
        : provider(AdService::Current().UseLocalProvider(settings))
    {
        ads.Start(IDS);
    }
    void TapClose()
    {
        // Press and release each need a step of their own, so that a frame sees the pointer down
        // before it goes up.
        world.Pointer().Press(provider.CloseButtonCenter());
        world.Step();
        world.Pointer().Release();
        world.Step(2);  // the click, then its report
    }
};

// Loading takes 0.5 s and the video 3 s. The waits in the tests, such as 0.6 s and 3.1 s, are
// chosen to lie just past these.
LocalAdSettings Settings(bool failLoad = false, bool failShow = false)
{
    LocalAdSettings s;
    s.loadSeconds = 0.5f;
    s.videoSeconds = 3.0f;
    s.failLoad = failLoad;
    s.failShow = failShow;
    s.networkName = "Local";
    s.ecpm = 4.25;
    return s;
}

}  // namespace

TEST(AdService, RewardedVideoSequences)
{
    struct Case {
        const char* name;
        LocalAdSettings settings;
        std::function<void(Fixture&)> play;
        std::vector<std::string> callbacks;
    } cases[] = {
        {"watched to the end", Settings(),
            [](Fixture& f) {
                f.ads.ShowRewardedVideo();
                // Just past the 3 s video, so "complete" and "status 2" arrive before the close
                // button is tapped.
                f.world.StepSeconds(3.1f);
                f.TapClose();
            },
            {"ready Local 4.25", "show", "status 1", "complete", "status 2", "dismiss"}},
        {"closed early", Settings(),
            [](Fixture& f) {
                f.ads.ShowRewardedVideo();
                f.world.StepSeconds(1.0f);
                f.TapClose();
                // Waits beyond the point where the video would have ended, to show that closing
                // early brings no late "complete".
                f.world.StepSeconds(3.0f);
            },
            {"ready Local 4.25", "show", "status 1", "dismiss"}},
        {"failed load", Settings(true),
            [](Fixture& f) {
                EXPECT_FALSE(f.ads.IsRewardedVideoReady());
                // Showing without a loaded video is answered by a callback, which is why a step
                // follows.
                f.ads.ShowRewardedVideo();
                f.world.Step();
            },
            {"fail", "fail to show"}},
        {"failed show", Settings(false, true),
            [](Fixture& f) {
                // A provider set to fail on show still loads normally; the failure appears only
                // when the video is requested.
                EXPECT_TRUE(f.ads.IsRewardedVideoReady());
                f.ads.ShowRewardedVideo();
                f.world.StepSeconds(4.0f);
                EXPECT_FALSE(f.provider.IsShowing());
            },
            {"ready Local 4.25", "fail to show"}},
        {"tapped, then watched", Settings(),
            [](Fixture& f) {
                f.ads.ShowRewardedVideo();
                f.world.Step();
                // A press on the video itself and not on its close button, so it counts as a click
                // and the video plays on.
                f.world.Pointer().Press({540, 960});
                f.world.Step();
                f.world.Pointer().Release();
                f.world.StepSeconds(3.0f);
                f.TapClose();
            },
            {"ready Local 4.25", "show", "status 1", "click Local", "complete", "status 2", "dismiss"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world and log for each case, so lines from one sequence cannot leak into the next.
        Fixture f(c.settings);
        f.ads.LoadRewardedVideo();
        // 0.1 s longer than the load, so the ready or fail line is already in the log when the
        // case begins.
        f.world.StepSeconds(0.6f);
        c.play(f);
        EXPECT_EQ(f.log.Lines(), c.callbacks);
        EXPECT_FALSE(f.provider.IsShowing());
    }
}

TEST(AdService, CallbacksArriveInALaterFrameNeverInsideTheCall)
{
    Fixture f(Settings());
    f.ads.LoadRewardedVideo();
    f.world.StepSeconds(0.6f);
    ASSERT_EQ(f.log.Lines().size(), 1u);
    f.ads.ShowRewardedVideo();
    EXPECT_TRUE(f.provider.IsShowing());
    // The video is already showing, but the log still holds only the ready line. The next step
    // adds "show" and "status 1", which makes three.
    EXPECT_EQ(f.log.Lines().size(), 1u);
    f.world.Step();
    EXPECT_EQ(f.log.Lines().size(), 3u);
    EXPECT_FALSE(f.ads.IsRewardedVideoReady());  // the shown video is used up
}

TEST(AdService, ALoadFromAStatusChangeMakesTheNextVideoReady)
{
    Fixture f(Settings());
    // Loads again from inside a callback. "status 1" comes soon after the show, so the 0.5 s load
    // ends within the 1 s step while the first video is still playing.
    Subscription reload = f.ads.RewardedVideo().StatusChange.Add([&](int) { f.ads.LoadRewardedVideo(); });
    f.ads.LoadRewardedVideo();
    f.world.StepSeconds(0.6f);
    f.ads.ShowRewardedVideo();
    f.world.StepSeconds(1.0f);
    EXPECT_TRUE(f.ads.IsRewardedVideoReady());
    EXPECT_EQ(f.log.Lines(), (std::vector<std::string>{"ready Local 4.25", "show", "status 1", "ready Local 4.25"}));
}

TEST(AdService, APausedAppHoldsTheCountdown)
{
    Fixture f(Settings());
    f.ads.LoadRewardedVideo();
    f.world.StepSeconds(0.6f);
    f.ads.ShowRewardedVideo();
    f.world.StepSeconds(1.0f);
    f.ads.NotifyLifecycle(AppLifecycle::Pause);
    f.ads.NotifyLifecycle(AppLifecycle::Stop);
    f.world.StepSeconds(10.0f);
    // One of the three seconds has played. The ten seconds stepped while paused must not count, so
    // about two remain.
    EXPECT_NEAR(f.provider.RemainingSeconds(), 2.0f, 0.05f);
    f.ads.NotifyLifecycle(AppLifecycle::Start);
    f.ads.NotifyLifecycle(AppLifecycle::Resume);
    // Slightly more than the remaining two seconds, so the video completes only if the countdown
    // resumed where it had stopped.
    f.world.StepSeconds(2.1f);
    EXPECT_EQ(f.log.Lines().back(), "status 2");
}

TEST(AdService, WithoutValidIdentifiersTheServiceStaysOff)
{
    rolvand::testing::TestWorld world;
    AdService& ads = AdService::Current();
    ads.UseLocalProvider(Settings());
    CallbackLog log(ads);
    AdIdentifiers bad = IDS;
    // One blank identifier out of four is enough to keep the whole service off.
    bad.rewardedZoneIdIos = "";
    ads.Start(bad);
    EXPECT_FALSE(ads.IsInitialized());
    ads.LoadRewardedVideo();
    // The second request is refused like the first but adds no second message, as the count of 1
    // below checks.
    ads.LoadRewardedVideo();
    world.StepSeconds(2.0f);
    EXPECT_FALSE(ads.IsRewardedVideoReady());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(world.Log().Count("rewarded ads are off"), 1);
    EXPECT_EQ(world.Log().Count("the service is off"), 1);
}

TEST(AdService, DestroyNoticeShutsTheServiceDown)
{
    // A video is loaded first, so the checks show that the notice also takes away one that was
    // ready.
    Fixture f(Settings());
    f.ads.LoadRewardedVideo();
    f.world.StepSeconds(0.6f);
    f.ads.NotifyLifecycle(AppLifecycle::Destroy);
    EXPECT_FALSE(f.ads.IsInitialized());
    EXPECT_FALSE(f.ads.IsRewardedVideoReady());
}

TEST(AdService, TheOpenVideoTakesEveryPressAwayFromTheGamesUi)
{
    Fixture f(Settings());
    SceneObject& canvas = SceneObject::Create("GameCanvas");
    canvas.AddComponent<Canvas>();
    SceneObject& retry = SceneObject::Create("Retry", &canvas.GetTransform());
    auto& rect = retry.AddComponent<RectTransform>();
    // Anchors at both corners with no extra size stretch the button over the whole canvas, so it
    // lies beneath every tap, including the one on the close button.
    rect.AnchorMin = {0, 0};
    rect.AnchorMax = {1, 1};
    rect.SizeDelta = {0, 0};
    retry.AddComponent<Image>();
    int retried = 0;
    Subscription clicked = retry.AddComponent<Button>().AddListener([&] { ++retried; });

    f.ads.LoadRewardedVideo();
    f.world.StepSeconds(0.6f);
    f.ads.ShowRewardedVideo();
    f.world.Step();
    f.TapClose();
    EXPECT_EQ(f.log.Lines().back(), "dismiss");
    // Closing the video must not also click the button underneath, neither on the press nor on the
    // release.
    EXPECT_EQ(retried, 0);
    f.world.Pointer().Press({540, 960});  // the video is gone: the game's button takes presses again
    f.world.Step();
    f.world.Pointer().Release();
    f.world.Step();
    EXPECT_EQ(retried, 1);
}
