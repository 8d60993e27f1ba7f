/*
 * Plays the part of an ad network with a few flags and two countdowns. Load starts the first
 * countdown, Tick runs it down and reports ready or failed, and Show spends the loaded ad, opens
 * the placeholder and starts the second. Tick then reports completion once, but the video stays up
 * until Close. The placeholder's buttons come back in through Click and Close.
 */
#include "platform/services/local_ad_provider.h"

#include <algorithm>

#include "platform/base/log.h"
#include "platform/services/ad_placeholder.h"
#include "platform/services/ad_service.h"

namespace platform {

LocalAdProvider::LocalAdProvider(LocalAdSettings settings)
    : _settings(std::move(settings)), _placeholder(std::make_unique<AdPlaceholder>(*this))
{
}

// Defaulted here, where AdPlaceholder is a complete type, as the unique_ptr needs to delete it.
LocalAdProvider::~LocalAdProvider() = default;

bool LocalAdProvider::Start(const AdIdentifiers& ids, AdProviderListener& listener)
{
    // All four identifiers must be well formed, whichever platform is running; the first bad one
    // stops the start.
    for (const std::string* id :
        {&ids.applicationIdAndroid, &ids.applicationIdIos, &ids.rewardedZoneIdAndroid, &ids.rewardedZoneIdIos})
        if (!ServicesConfig::IsUuid(*id)) {
            Log::Error("Ads: the configuration holds '" + *id + "', which is no identifier; rewarded ads are off");
            return false;
        }
    _listener = &listener;
    _started = true;
    return true;
}

void LocalAdProvider::Load()
{
    // One ad at a time: a load while one is ready or coming changes nothing.
    if (!_started || _loaded || _loading)
        return;
    _loading = true;
    // Even with zero seconds the result comes from the next Tick, not from inside Load.
    _loadLeft = _settings.loadSeconds;
}

void LocalAdProvider::Show()
{
    if (!_started)
        return;
    // A refused show leaves the flags alone, so an ad that was loaded stays loaded.
    if (!_loaded || _showing || _settings.failShow) {
        _listener->ReportFailToShow();
        return;
    }
    // The ad is spent as soon as it is shown, so the next one can be loaded while this video is
    // still playing.
    _loaded = false;
    _showing = true;
    _completed = false;
    _remaining = _settings.videoSeconds;
    _placeholder->Open();
    // Draws the full countdown at once instead of leaving it blank until the first Tick.
    _placeholder->Update(_remaining, _settings.videoSeconds);
    _listener->ReportShow();
    _listener->ReportStatusChange(REWARDED_VIDEO_STARTED);
}

void LocalAdProvider::Close()
{
    if (!_showing)
        return;
    // Cleared first, so a second Close reports nothing. Closing early gives a dismiss without a
    // complete, which is how the game can tell that no reward is due.
    _showing = false;
    _placeholder->Close();
    _listener->ReportDismiss();
}

void LocalAdProvider::Click()
{
    if (_showing)
        _listener->ReportClick(_settings.networkName);
}

glm::vec2 LocalAdProvider::CloseButtonCenter() const { return _placeholder->CloseButtonCenter(); }

void LocalAdProvider::Lifecycle(AppLifecycle notice)
{
    switch (notice) {
    case AppLifecycle::Pause: _paused = true; break;
    case AppLifecycle::Resume: _paused = false; break;
    case AppLifecycle::Stop:
    case AppLifecycle::Start: break;
    case AppLifecycle::Destroy:
        // Shut down: whatever was coming is dropped.
        _placeholder->Close();
        // No dismiss or failure is reported for what is dropped; Start must succeed again before
        // anything loads.
        _started = _loading = _loaded = _showing = false;
        break;
    }
}

void LocalAdProvider::Tick(float realSeconds)
{
    if (!_started || _paused)
        return;
    if (_loading) {
        _loadLeft -= realSeconds;
        if (_loadLeft <= 0.0f) {
            _loading = false;
            if (_settings.failLoad) {
                _listener->ReportFail("no fill: the local provider is set to fail loading");
            } else {
                _loaded = true;
                _listener->ReportReady(_settings.networkName, _settings.ecpm);
            }
        }
    }
    if (!_showing)
        return;
    if (!_completed) {
        // Held at zero: with 0.01 seconds left and a frame of 0.016 the countdown ends exactly at
        // 0, and `_completed` keeps the reward from being reported again on later frames.
        _remaining = std::max(0.0f, _remaining - realSeconds);
        if (_remaining <= 0.0f) {
            _completed = true;
            _listener->ReportComplete();
            _listener->ReportStatusChange(REWARDED_VIDEO_FINISHED);
        }
    }
    _placeholder->Update(_remaining, _settings.videoSeconds);
}

}  // namespace platform
