#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/routine.h"
#include "platform/scene/component.h"

namespace platform {

class Collider;
struct Contact;

// A component with an enabled flag and the lifecycle hooks the runtime calls.
//
// Order: OnCreate when the component is created on an active object (or when its object is first activated),
// OnEnable whenever it becomes active and enabled, OnStart once before its first frame step, then every frame
// OnPhysicsStep (per fixed step), OnFrame, OnLateFrame; OnDisable when it stops being active and enabled;
// OnDestroy when it is destroyed (only if OnCreate ran). Hooks may create, activate, deactivate and destroy
// anything; destruction by Destroy() waits for the end of the frame.
class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other);
    ~Behaviour() override;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return _inActiveList; }

    // Runs the routine until its first suspension, then on from the frame phases it waits for.
    // Routines stop when the object is deactivated or destroyed (not when only the behaviour is disabled).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Calls a method of this behaviour after `delay` seconds of game time; dropped with the behaviour.
    template <class T>
    void Invoke(void (T::*method)(), float delay);
    void CancelInvoke();

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The step hooks' own bodies tell the runtime that a type does not override them, so it stops calling
    // them on this behaviour (a type that overrides one must not call this base version).
    virtual void OnPhysicsStep();
    virtual void OnFrame();
    virtual void OnLateFrame();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Contact& contact) {}
    virtual void OnCollisionExit(const Contact& contact) {}
    virtual void OnAppPause(bool paused) {}
    virtual void OnAppQuit() {}

private:
    friend struct BehaviourHooks;
    friend class Runtime;
    friend class SceneObject;
    friend class World;

    void InvokeLater(std::function<void()> call, float delay);

    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _inActiveList = false;
    bool _destroyed = false;
    // Which of the step hooks (bits by StepHook) the runtime calls on it, and which its type leaves empty.
    std::uint8_t _stepHooksListed = 0;
    std::uint8_t _stepHooksEmpty = 0;
    std::uint32_t _activeIndex = 0;
    std::array<std::uint32_t, 3> _stepHookIndex{};
    std::vector<RoutineHandle> _routines;
};

template <class T>
void Behaviour::Invoke(void (T::*method)(), float delay)
{
    T* self = static_cast<T*>(this);
    InvokeLater([self, method] { (self->*method)(); }, delay);
}

// The runtime's and the services' way into the protected hooks; game code never calls hooks directly.
struct BehaviourHooks {
    static void TriggerEnter(Behaviour& b, Collider& other) { b.OnTriggerEnter(other); }
    static void TriggerExit(Behaviour& b, Collider& other) { b.OnTriggerExit(other); }
    static void CollisionEnter(Behaviour& b, const Contact& c) { b.OnCollisionEnter(c); }
    static void CollisionExit(Behaviour& b, const Contact& c) { b.OnCollisionExit(c); }
    static void AppPause(Behaviour& b, bool paused) { b.OnAppPause(paused); }
    static void AppQuit(Behaviour& b) { b.OnAppQuit(); }
    static void PhysicsStep(Behaviour& b) { b.OnPhysicsStep(); }
    static void Frame(Behaviour& b) { b.OnFrame(); }
    static void LateFrame(Behaviour& b) { b.OnLateFrame(); }
    static void Start(Behaviour& b) { b.OnStart(); }
    static void Create(Behaviour& b) { b.OnCreate(); }
    static void Enable(Behaviour& b) { b.OnEnable(); }
    static void Disable(Behaviour& b) { b.OnDisable(); }
    static void Destroy(Behaviour& b) { b.OnDestroy(); }
};

}  // namespace platform
