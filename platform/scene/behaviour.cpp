/*
 * Switches behaviours on and off and ties their routines and delayed calls to the one running
 * host. The host pointer is shared state: SetCurrent fills or clears it, Current needs it set, and
 * teardown paths test Exists first because a behaviour may outlive the host. SetEnabled joins or
 * leaves the host's active list and then runs the matching hook. Routine handles are kept per
 * behaviour so that they can be stopped together.
 */
#include "platform/scene/behaviour.h"

#include <cassert>

#include "platform/base/log.h"
#include "platform/base/routine_scheduler.h"
#include "platform/scene/behaviour_host.h"
#include "platform/scene/scene_object.h"

namespace platform {
namespace {
BehaviourHost* g_host = nullptr;
}

BehaviourHost& BehaviourHost::Current()
{
    assert(g_host && "no runtime is running");
    return *g_host;
}

bool BehaviourHost::Exists() { return g_host != nullptr; }

void BehaviourHost::SetCurrent(BehaviourHost* host)
{
    // A host must be cleared with null before the next one is set; a direct handover trips the
    // assertion.
    assert((!host || !g_host) && "one runtime at a time");
    g_host = host;
}

// Only the enabled flag is copied: the copy starts uncreated, unlisted and without routines, and
// goes through its own lifecycle.
Behaviour::Behaviour(const Behaviour& other) : Component(other), _enabled(other._enabled) {}

Behaviour::~Behaviour()
{
    if (!BehaviourHost::Exists())
        return;
    if (_inActiveList)
        BehaviourHost::Current().RemoveActive(*this);
    StopAllRoutines();
}

void Behaviour::OnPhysicsStep() { BehaviourHost::Current().DropStepHook(*this, StepHook::PhysicsStep); }
void Behaviour::OnFrame() { BehaviourHost::Current().DropStepHook(*this, StepHook::Frame); }
void Behaviour::OnLateFrame() { BehaviourHost::Current().DropStepHook(*this, StepHook::LateFrame); }

void Behaviour::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    // On an inactive object only the flag changes; ActivateComponents reads it when the object
    // becomes active.
    if (_destroyed || !Owner().ActiveInHierarchy())
        return;
    if (enabled && !_inActiveList) {
        BehaviourHost::Current().AddActive(*this);
        BehaviourHooks::Enable(*this);
    } else if (!enabled && _inActiveList) {
        BehaviourHost::Current().RemoveActive(*this);
        BehaviourHooks::Disable(*this);
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine)
{
    if (!Owner().ActiveInHierarchy() || _destroyed) {
        Log::Warning("Routine could not be started because the object '" + Owner().Name() + "' is inactive");
        return {};
    }
    RoutineScheduler& scheduler = BehaviourHost::Current().Routines();
    // Handles of finished routines are dropped here, so the list does not grow with every start.
    std::erase_if(_routines, [&](RoutineHandle h) { return !scheduler.IsRunning(h); });
    const RoutineHandle handle = scheduler.Start(std::move(routine), Id());
    // A routine that ended without suspending is finished by now and needs no tracking.
    if (scheduler.IsRunning(handle))
        _routines.push_back(handle);
    return handle;
}

void Behaviour::StopRoutine(RoutineHandle handle)
{
    if (!handle || !BehaviourHost::Exists())
        return;
    BehaviourHost::Current().Routines().Stop(handle);
    std::erase(_routines, handle);
}

void Behaviour::StopAllRoutines()
{
    if (_routines.empty() || !BehaviourHost::Exists())
        return;
    // Stopping may run nothing of ours, but take the list first all the same.
    std::vector<RoutineHandle> routines = std::move(_routines);
    _routines.clear();
    for (RoutineHandle h : routines)
        BehaviourHost::Current().Routines().Stop(h);
}

void Behaviour::InvokeLater(std::function<void()> call, float delay)
{
    BehaviourHost::Current().AddDelayedCall(Id(), std::move(call), delay);
}

void Behaviour::CancelInvoke()
{
    if (BehaviourHost::Exists())
        BehaviourHost::Current().CancelDelayedCalls(Id());
}

}  // namespace platform
