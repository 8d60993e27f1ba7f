#include "platform/scene/behaviour.h"

#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/scene_object.h"

namespace platform {

Behaviour::Behaviour(const Behaviour& other) : Component(other), _enabled(other._enabled) {}

Behaviour::~Behaviour()
{
    if (!Runtime::Exists())
        return;
    if (_inActiveList)
        Runtime::Current().RemoveActive(*this);
    StopAllRoutines();
}

void Behaviour::SetEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    if (_destroyed || !Owner().ActiveInHierarchy())
        return;
    if (enabled && !_inActiveList) {
        Runtime::Current().AddActive(*this);
        BehaviourHooks::Enable(*this);
    } else if (!enabled && _inActiveList) {
        Runtime::Current().RemoveActive(*this);
        BehaviourHooks::Disable(*this);
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine)
{
    if (!Owner().ActiveInHierarchy() || _destroyed) {
        Log::Warning("Routine could not be started because the object '" + Owner().Name() + "' is inactive");
        return {};
    }
    RoutineScheduler& scheduler = Runtime::Current().Routines();
    std::erase_if(_routines, [&](RoutineHandle h) { return !scheduler.IsRunning(h); });
    const RoutineHandle handle = scheduler.Start(std::move(routine), Id());
    if (scheduler.IsRunning(handle))
        _routines.push_back(handle);
    return handle;
}

void Behaviour::StopRoutine(RoutineHandle handle)
{
    if (!handle || !Runtime::Exists())
        return;
    Runtime::Current().Routines().Stop(handle);
    std::erase(_routines, handle);
}

void Behaviour::StopAllRoutines()
{
    if (_routines.empty() || !Runtime::Exists())
        return;
    // Stopping may run nothing of ours, but take the list first all the same.
    std::vector<RoutineHandle> routines = std::move(_routines);
    _routines.clear();
    for (RoutineHandle h : routines)
        Runtime::Current().Routines().Stop(h);
}

void Behaviour::InvokeLater(std::function<void()> call, float delay)
{
    Runtime::Current().AddDelayedCall(Id(), std::move(call), delay);
}

void Behaviour::CancelInvoke()
{
    if (Runtime::Exists())
        Runtime::Current().CancelDelayedCalls(Id());
}

}  // namespace platform
