#pragma once

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace Rolvand::Scripts::Managers {

// The game's analytics facade: one operation per analytics event, called at the reward points of the ad flow.
// The operations are the hooks an analytics service would be fed from; none is connected yet, so they send
// nothing. One EventManager is placed in the start scene; callers use Instance() without creating it.
class EventManager final : public platform::Behaviour {
public:
    static EventManager* Instance() { return _instance.Get(); }

    void SendLevelStartEvent(int level) {}
    void SendLevelFailEvent(int level) {}
    void SendLevelCompleteEvent(int level) {}
    void SendRewardedAdStartEvent() {}
    void SendRewardReceivedEvent() {}

private:
    void OnCreate() override;
    void OnDestroy() override;

    static inline platform::Ref<EventManager> _instance;
};

}  // namespace Rolvand::Scripts::Managers
