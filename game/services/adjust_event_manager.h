#pragma once

#include "core/patterns/component_singleton.h"

namespace Rolvand::Scripts::Managers {

// Sends the game's milestones (level start, success, fail, rewarded video) to the attribution service, as
// events built once from the tokens of content/config/services.json.
class AdjustEventManager final : public Pelmora::Core::Patterns::Creational::Singleton<AdjustEventManager> {
public:
    void CallLevelStartEvent();
    void CallLevelSuccessEvent();
    void CallLevelFailEvent();
    void CallRewardedEvent();
};

}  // namespace Rolvand::Scripts::Managers
