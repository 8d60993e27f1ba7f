#pragma once

#include <functional>
#include <string>

#include "platform/scene/type_registry.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/services/services_config.h"

// Wraps the ad mediation service for the one ad the game shows: a rewarded video that the player chooses on
// the level-failed panel to pass the level. It starts the service, keeps a video loaded, shows one on request,
// runs the reward continuation once when the video has been watched to the end, silences the music while a
// video plays and forwards the app's pause, resume and quit.
//
// Requirements:
// - The service's callbacks arrive on the main thread at the start of a frame (see platform::AdService).
// - The reward continuation runs at most once per request; closing the video never pays.
// - One AdManager per level scene; a second live one removes its own object. It is not kept across loads.
class AdManager final : public platform::Behaviour {
public:
    using Action = std::function<void()>;

    AdManager() = default;
    // A copy takes nothing of a request in flight.
    AdManager(const AdManager& other) : Behaviour(other) {}

    static void Reflect(platform::TypeBuilder<AdManager>& t);

    static AdManager* Instance() { return _instance.Get(); }

    void ShowAd(int level, Action retryLevel, Action loseNextLevel, Action nextLevel, bool isLost, bool isRewarded);
    void ShowRewardedVideo(Action loseNextLevel, Action nextLevel);
    void LoadRewardedVideo();

    // The service's rewarded-video callbacks.
    void OnVideoReady(const std::string& networkName, double ecpm);
    void OnVideoFail(const std::string& errorMessage);
    void OnVideoShow();
    void OnVideoFailToShow();
    void OnVideoClick(const std::string& networkName);
    void OnVideoComplete();
    void OnVideoStatusChange(int state);
    void OnVideoDismiss();

    const platform::AdIdentifiers& Config() const { return _config; }

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

    static inline platform::Ref<AdManager> _instance;

    platform::AdIdentifiers _config;
    Action _loseNextLevel;
    Action _nextLevel;

    platform::Subscription _ready;
    platform::Subscription _fail;
    platform::Subscription _show;
    platform::Subscription _failToShow;
    platform::Subscription _click;
    platform::Subscription _complete;
    platform::Subscription _statusChange;
    platform::Subscription _dismiss;
};
