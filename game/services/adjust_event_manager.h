#pragma once

#include "core/patterns/component_singleton.h"
#include "platform/base/event.h"
#include "platform/services/attribution_service.h"

namespace Rolvand::Scripts::Managers {

// Sends the game's milestones (level start, success, fail, rewarded video) to the attribution service. The
// events are built once, when the component is made, from the tokens of content/config/services.json; the
// Android set is the one sent, the iOS set is built beside it for an iOS build to send.
class AdjustEventManager final : public Pelmora::Core::Patterns::Creational::Singleton<AdjustEventManager> {
public:
    enum class Milestone { LevelStart, LevelSuccess, LevelFail, Rewarded };

    // Raised for every milestone the game reports, whether or not the service is on: the explorer counts
    // the success and fail events of each attempt.
    static inline platform::Event<Milestone> OnMilestone;

    AdjustEventManager();

    void CallLevelStartEvent();
    void CallLevelSuccessEvent();
    void CallLevelFailEvent();
    void CallRewardedEvent();

private:
    void Send(const platform::AttributionEvent& event) const;

    bool _enabled;
    platform::AttributionEvent _levelStartEventIos;
    platform::AttributionEvent _levelFailEventIos;
    platform::AttributionEvent _levelSuccessEventIos;
    platform::AttributionEvent _rewardedEventIos;
    platform::AttributionEvent _levelStartEventAndroid;
    platform::AttributionEvent _levelFailEventAndroid;
    platform::AttributionEvent _levelSuccessEventAndroid;
    platform::AttributionEvent _rewardedEventAndroid;
};

}  // namespace Rolvand::Scripts::Managers
