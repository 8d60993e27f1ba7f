#pragma once

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"

namespace Rolvand::Scripts::Trap {

// The base of every trap: OnTriggered sets it off. Level buttons reach it through their action lists (by the
// registered name of the derived trap or of "Trap"); the explosive ball trap also sets itself off.
class Trap : public platform::Behaviour {
public:
    virtual void OnTriggered() {}

    static void Reflect(platform::TypeBuilder<Trap>& t);
};

}  // namespace Rolvand::Scripts::Trap
