#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/event.h"
#include "platform/runtime/runtime.h"
#include "platform/services/ad_provider.h"
#include "platform/services/services_config.h"

namespace platform {

class LocalAdProvider;

// The rewarded-video callbacks of the ad service. Listeners are added once, when the game's ad manager
// starts; they are always called on the main thread, at the start of a frame (FrameStage::Input), never from
// inside a call to the service.
struct RewardedVideoEvents {
    Event<const std::string&, double> Ready;  // network name, eCPM
    Event<const std::string&> Fail;           // why loading failed
    Event<> Show;
    Event<> FailToShow;
    Event<const std::string&> Click;          // network name
    Event<> Complete;                         // watched to the end: the reward is due
    Event<int> StatusChange;                  // a RewardedVideoState
    Event<> Dismiss;                          // the video was closed
};

// The states that StatusChange reports.
enum RewardedVideoState : int { REWARDED_VIDEO_STARTED = 1, REWARDED_VIDEO_FINISHED = 2 };

// The ad mediation service, for rewarded videos only.
//
//     AdService& ads = AdService::Current();
//     ads.Start(config);                                   // with the four identifiers
//     _ready = ads.RewardedVideo().Ready.Add(...);         // the eight callbacks
//     ads.LoadRewardedVideo();
//     if (ads.IsRewardedVideoReady()) ads.ShowRewardedVideo();
//
// Behind it sits an AdProvider: the local provider unless another is installed before Start. Until Start
// succeeds the service is off: it loads nothing, reports nothing and is never ready.
class AdService final : public FrameService, private AdProviderListener {
public:
    explicit AdService(Runtime& runtime);
    ~AdService() override;

    static AdService& Current();

    void Start(const AdIdentifiers& configuration);
    RewardedVideoEvents& RewardedVideo() { return _events; }
    void LoadRewardedVideo();
    bool IsRewardedVideoReady() const;
    void ShowRewardedVideo();
    bool IsInitialized() const { return _initialized; }
    void NotifyLifecycle(AppLifecycle notice);

    // Before Start. The local provider with its settings from services.json is the default.
    void SetProvider(std::unique_ptr<AdProvider> provider);
    // Installs (or returns) a local provider; tests use it to change its settings and to close its video.
    LocalAdProvider& UseLocalProvider(const LocalAdSettings& settings);
    AdProvider* Provider() const { return _provider.get(); }

    void RunStage(FrameStage stage) override;

private:
    void ReportReady(const std::string& networkName, double ecpm) override;
    void ReportFail(const std::string& errorMessage) override;
    void ReportShow() override;
    void ReportFailToShow() override;
    void ReportClick(const std::string& networkName) override;
    void ReportComplete() override;
    void ReportStatusChange(int state) override;
    void ReportDismiss() override;
    void Queue(std::function<void()> delivery);

    Runtime& _runtime;
    std::unique_ptr<AdProvider> _provider;
    bool _initialized = false;
    bool _reportedOff = false;
    RewardedVideoEvents _events;
    std::mutex _queueLock;
    std::vector<std::function<void()>> _queue;
};

}  // namespace platform
