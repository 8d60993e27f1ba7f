/*
 * Connects the level flow to the ad service through stored continuations. ShowAd either runs the
 * next step at once or passes the request to ShowRewardedVideo, which keeps the continuations
 * while the video plays. The service answers through the subscriptions made in OnStart, and
 * OnVideoComplete runs the stored reward. The music is muted for a video and given back when it is
 * dismissed or fails to show. OnCreate must run before OnStart, because the static _instance it
 * sets decides which manager starts the service.
 */
#include "game/services/ad_manager.h"

#include <sstream>
#include <utility>

#include "game/services/adjust_event_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/event_manager.h"
#include "platform/base/log.h"
#include "platform/scene/world.h"
#include "platform/services/ad_service.h"

using Rolvand::Scripts::Managers::AdjustEventManager;
using Rolvand::Scripts::Managers::AudioManager;
using Rolvand::Scripts::Managers::EventManager;

void AdManager::OnCreate()
{
    if (_instance && _instance.Get() != this) {
        platform::Destroy(Owner());
        return;
    }
    _instance = this;
}

void AdManager::OnDestroy()
{
    // The service outlives the scene: its callbacks must not reach a manager that is gone.
    _ready.Reset();
    _fail.Reset();
    _show.Reset();
    _failToShow.Reset();
    _click.Reset();
    _complete.Reset();
    _statusChange.Reset();
    _dismiss.Reset();
    // A duplicate that is being destroyed must not clear the entry of the manager that stays.
    if (_instance.Get() == this)
        _instance.Reset();
}

void AdManager::OnStart()
{
    // Only the registered manager goes on. A duplicate that got this far would start the service
    // again and handle each callback a second time.
    if (_instance.Get() != this)
        return;
    _config = platform::ServicesConfig::Current().Ads();
    platform::AdService& ads = platform::AdService::Current();
    ads.Start(_config);

    // The subscriptions are made before the first load below, so its result already has a
    // listener. The lambdas capture a bare this, which is why OnDestroy has to reset each
    // subscription.
    platform::RewardedVideoEvents& video = ads.RewardedVideo();
    _ready = video.Ready.Add([this](const std::string& network, double ecpm) { OnVideoReady(network, ecpm); });
    _fail = video.Fail.Add([this](const std::string& error) { OnVideoFail(error); });
    _show = video.Show.Add([this] { OnVideoShow(); });
    _failToShow = video.FailToShow.Add([this] { OnVideoFailToShow(); });
    _click = video.Click.Add([this](const std::string& network) { OnVideoClick(network); });
    _complete = video.Complete.Add([this] { OnVideoComplete(); });
    _statusChange = video.StatusChange.Add([this](int state) { OnVideoStatusChange(state); });
    _dismiss = video.Dismiss.Add([this] { OnVideoDismiss(); });

    LoadRewardedVideo();
}

void AdManager::LoadRewardedVideo()
{
    platform::Log::Info("<AMRSDK> Load RewardedVideo");
    platform::AdService::Current().LoadRewardedVideo();
}

void AdManager::ShowRewardedVideo(Action loseNextLevel, Action nextLevel)
{
    // A new request replaces the continuations of the one before, so a reward still waiting from
    // an earlier video is dropped.
    _loseNextLevel = std::move(loseNextLevel);
    _nextLevel = std::move(nextLevel);
    platform::Log::Info("<AMRSDK> Show RewardedVideo");
    platform::AdService& ads = platform::AdService::Current();
    if (ads.IsRewardedVideoReady()) {
        AudioManager::Instance().StopBackgroundMusic();
        ads.ShowRewardedVideo();
        // Without this return the fallback below would pay the reward while the video is still to
        // be watched.
        return;
    }
    // Readiness changed between the UI's check and this call: the player is not made to pay for it.
    ads.LoadRewardedVideo();
    // The member is emptied before the call, so a completion that arrives later finds nothing left
    // to pay. An empty continuation is skipped.
    if (Action reward = std::exchange(_loseNextLevel, nullptr))
        reward();
}

// The level number is not used. A rewarded request passes on loseNextLevel and nextLevel and has
// no use for retryLevel. Otherwise isLost chooses: true runs retryLevel, false runs nextLevel,
// both within this call.
void AdManager::ShowAd(int, Action retryLevel, Action loseNextLevel, Action nextLevel, bool isLost, bool isRewarded)
{
    if (isRewarded) {
        ShowRewardedVideo(std::move(loseNextLevel), std::move(nextLevel));
        AdjustEventManager::Instance().CallRewardedEvent();
        // EventManager::Instance creates nothing and is null while no manager is registered, hence
        // the check. AudioManager::Instance makes one on demand and returns a reference.
        if (EventManager* events = EventManager::Instance())
            events->SendRewardedAdStartEvent();
        return;
    }
    // The game shows no other kind of ad: the flow goes straight on.
    Action next = isLost ? std::move(retryLevel) : std::move(nextLevel);
    if (next)
        next();
}

void AdManager::OnVideoReady(const std::string& networkName, double ecpm)
{
    std::ostringstream line;
    line << "<AMRSDK> OnVideoReady: " << networkName << " with ecpm: " << ecpm;
    platform::Log::Info(line.str());
}

void AdManager::OnVideoFail(const std::string& errorMessage)
{
    platform::Log::Info("<AMRSDK> OnVideoFail called and reason is: " + errorMessage);
}

void AdManager::OnVideoShow() { platform::Log::Info("<AMRSDK> OnVideoShow"); }

void AdManager::OnVideoFailToShow()
{
    platform::Log::Info("<AMRSDK> OnVideoFailToShow");
    // The music was silenced for a video that never came: no close will follow to give it back.
    AudioManager::Instance().PlayBackgroundMusic();
}

void AdManager::OnVideoClick(const std::string& networkName)
{
    platform::Log::Info("<AMRSDK> OnVideoClick: " + networkName);
}

void AdManager::OnVideoComplete()
{
    platform::Log::Info("<AMRSDK> OnVideoComplete");
    // Taken out before it runs: the reward loads a scene, and a second completion must not pay again.
    if (Action reward = std::exchange(_loseNextLevel, nullptr))
        reward();
}

// The state is only logged: whatever its value, a change asks for another load.
void AdManager::OnVideoStatusChange(int state)
{
    platform::Log::Info("<AMRSDK> OnVideoStatusChange: " + std::to_string(state));
    LoadRewardedVideo();
}

// Closing asks for the next video and restores the music volume, but leaves _loseNextLevel alone.
// Paying is left to OnVideoComplete, so the order in which the two callbacks arrive does not
// change the reward.
void AdManager::OnVideoDismiss()
{
    platform::Log::Info("<AMRSDK> OnVideoDismiss");
    LoadRewardedVideo();
    AudioManager::Instance().PlayBackgroundMusic();
    if (EventManager* events = EventManager::Instance())
        events->SendRewardReceivedEvent();
}

// One app transition becomes two lifecycle steps, in mirrored order: Pause then Stop on the way
// out, Start then Resume on the way back. Nothing is forwarded until the service is initialized.
void AdManager::OnAppPause(bool paused)
{
    platform::AdService& ads = platform::AdService::Current();
    if (!ads.IsInitialized())
        return;
    if (paused) {
        ads.NotifyLifecycle(platform::AppLifecycle::Pause);
        ads.NotifyLifecycle(platform::AppLifecycle::Stop);
    } else {
        ads.NotifyLifecycle(platform::AppLifecycle::Start);
        ads.NotifyLifecycle(platform::AppLifecycle::Resume);
    }
}

void AdManager::OnAppQuit() { platform::AdService::Current().NotifyLifecycle(platform::AppLifecycle::Destroy); }

void AdManager::Reflect(platform::TypeBuilder<AdManager>& t)
{
    t.Method("LoadRewardedVideo", &AdManager::LoadRewardedVideo);
}
