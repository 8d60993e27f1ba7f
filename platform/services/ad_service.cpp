/*
 * Sits between the game and one ad provider, passing requests down and reports back up. Requests
 * go straight to the provider, but each report is stored as a closure in a locked queue and raised
 * as an event only in RunStage. That lets a provider report from any thread, or from inside a
 * request, without running game code there. The `_initialized` flag gates the requests: it is set
 * when the provider accepts the identifiers and cleared by the Destroy notice.
 */
#include "platform/services/ad_service.h"

#include <utility>

#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/services/local_ad_provider.h"

namespace platform {

AdService::AdService(Runtime& runtime) : _runtime(runtime) { runtime.Attach(FrameStage::Input, *this); }

AdService::~AdService() { _runtime.Detach(*this); }

AdService& AdService::Current() { return Runtime::Current().Service<AdService>(); }

void AdService::SetProvider(std::unique_ptr<AdProvider> provider)
{
    if (_initialized) {
        Log::Warning("Ads: the provider cannot change after the service has started");
        return;
    }
    _provider = std::move(provider);
}

LocalAdProvider& AdService::UseLocalProvider(const LocalAdSettings& settings)
{
    // A local provider already in place takes the new settings where it stands, so this also works
    // after Start and earlier references to it stay good.
    if (auto* local = dynamic_cast<LocalAdProvider*>(_provider.get())) {
        local->Settings() = settings;
        return *local;
    }
    auto made = std::make_unique<LocalAdProvider>(settings);
    LocalAdProvider& local = *made;
    SetProvider(std::move(made));
    return local;
}

void AdService::Start(const AdIdentifiers& configuration)
{
    if (_initialized)
        return;
    if (!_provider)
        _provider = std::make_unique<LocalAdProvider>(ServicesConfig::Current().LocalAds());
    // A refusal leaves the service off but keeps the provider, so Start may be tried again with
    // other identifiers.
    _initialized = _provider->Start(configuration, *this);
}

void AdService::LoadRewardedVideo()
{
    if (!_initialized) {
        if (!_reportedOff) {
            _reportedOff = true;
            Log::Warning("Ads: the service is off (not started, or without valid identifiers); no video is loaded");
        }
        return;
    }
    _provider->Load();
}

bool AdService::IsRewardedVideoReady() const { return _initialized && _provider->IsReady(); }

void AdService::ShowRewardedVideo()
{
    if (!_initialized) {
        // A show is answered even when the service is off: the queue is emptied regardless, so a
        // caller waiting for an outcome hears FailToShow from a later RunStage.
        ReportFailToShow();
        return;
    }
    _provider->Show();
}

void AdService::NotifyLifecycle(AppLifecycle notice)
{
    if (!_initialized)
        return;
    _provider->Lifecycle(notice);
    // From here requests and ticks stop, but reports already queued are still delivered.
    if (notice == AppLifecycle::Destroy)
        _initialized = false;
}

void AdService::RunStage(FrameStage)
{
    // The tick comes before the queue is taken, so what the provider reports during it reaches the
    // game in the same frame.
    if (_initialized)
        _provider->Tick(Time::UnscaledDeltaTime());
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(_queueLock);
        // Taken under the lock but delivered outside it: a listener may call the service, which
        // queues again, and the mutex is not recursive.
        due.swap(_queue);
    }
    // Reports that a listener causes (a load from a status change) wait for the next frame.
    for (auto& deliver : due)
        deliver();
}

void AdService::Queue(std::function<void()> delivery)
{
    std::lock_guard lock(_queueLock);
    _queue.push_back(std::move(delivery));
}

void AdService::ReportReady(const std::string& networkName, double ecpm)
{
    // The name is captured by value, since the caller's string may be gone by the time of
    // delivery.
    Queue([this, networkName, ecpm] { _events.Ready.Raise(networkName, ecpm); });
}
void AdService::ReportFail(const std::string& errorMessage)
{
    Queue([this, errorMessage] { _events.Fail.Raise(errorMessage); });
}
void AdService::ReportShow() { Queue([this] { _events.Show.Raise(); }); }
void AdService::ReportFailToShow() { Queue([this] { _events.FailToShow.Raise(); }); }
void AdService::ReportClick(const std::string& networkName)
{
    Queue([this, networkName] { _events.Click.Raise(networkName); });
}
void AdService::ReportComplete() { Queue([this] { _events.Complete.Raise(); }); }
void AdService::ReportStatusChange(int state) { Queue([this, state] { _events.StatusChange.Raise(state); }); }
void AdService::ReportDismiss() { Queue([this] { _events.Dismiss.Raise(); }); }

}  // namespace platform
