#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/object.h"

namespace platform {

class Behaviour;
class RoutineScheduler;

// The hooks the host calls on behaviours every frame or physics step. It keeps a list per hook of the
// behaviours whose type overrides it, so an empty hook costs nothing per behaviour.
enum class StepHook : std::uint8_t { PhysicsStep, Frame, LateFrame, Count };

// What behaviours need of the frame driver that runs them (the Runtime): the list of active behaviours whose
// hooks it calls, the routines they start and the calls they delay. The scene knows the driver only through
// this; one host runs at a time, and while none does, a behaviour that goes away has nothing to leave.
class BehaviourHost {
public:
    static BehaviourHost& Current();
    static bool Exists();

    virtual void AddActive(Behaviour& behaviour) = 0;
    virtual void RemoveActive(Behaviour& behaviour) = 0;
    // Called by Behaviour's own empty step hooks: its type does not override `hook`, so it is called no more.
    virtual void DropStepHook(Behaviour& behaviour, StepHook hook) = 0;
    virtual RoutineScheduler& Routines() = 0;
    virtual void AddDelayedCall(ObjectId owner, std::function<void()> call, float delay) = 0;
    virtual void CancelDelayedCalls(ObjectId owner) = 0;

protected:
    BehaviourHost() = default;
    ~BehaviourHost() = default;
    BehaviourHost(const BehaviourHost&) = delete;
    BehaviourHost& operator=(const BehaviourHost&) = delete;

    // Set by the host when it starts and cleared (null) when it stops.
    static void SetCurrent(BehaviourHost* host);
};

}  // namespace platform
