#pragma once

#include <string>

#include "platform/services/services_config.h"

namespace platform {

// What an ad network reports. A provider may call these from any thread; the AdService queues the reports and
// hands them to the game on the main thread.
class AdProviderListener {
public:
    virtual ~AdProviderListener() = default;
    virtual void ReportReady(const std::string& networkName, double ecpm) = 0;
    virtual void ReportFail(const std::string& errorMessage) = 0;
    virtual void ReportShow() = 0;
    virtual void ReportFailToShow() = 0;
    virtual void ReportClick(const std::string& networkName) = 0;
    virtual void ReportComplete() = 0;
    virtual void ReportStatusChange(int state) = 0;
    virtual void ReportDismiss() = 0;
};

enum class AppLifecycle { Pause, Stop, Start, Resume, Destroy };

// One source of rewarded videos behind the AdService: a mediation SDK on a phone, the local provider here.
class AdProvider {
public:
    virtual ~AdProvider() = default;
    // False when the provider refuses the identifiers (it has said why in the log).
    virtual bool Start(const AdIdentifiers& ids, AdProviderListener& listener) = 0;
    virtual void Load() = 0;
    virtual bool IsReady() const = 0;
    virtual void Show() = 0;
    virtual void Lifecycle(AppLifecycle notice) = 0;
    // Once per frame on the main thread, with the real seconds since the last frame.
    virtual void Tick(float realSeconds) = 0;
};

}  // namespace platform
