#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/routine_scheduler.h"
#include "platform/scene/behaviour_host.h"
#include "platform/scene/world.h"

namespace platform {

class Behaviour;

// The places in a frame where the services run, in the order they run (see Runtime::Frame).
enum class FrameStage : std::uint8_t {
    Input,            // the window's events have been latched; services read devices
    UiEvents,         // UI pointer hits, presses and clicks, the selected object
    PhysicsStep,      // one fixed step of the physics world, after every OnPhysicsStep
    PhysicsContacts,  // contact callbacks of that step
    Navigation,       // agents move
    Tweens,
    Animation,        // animators and particles
    Render,           // skipped when headless
    Count
};

// A service that runs in one or more stages of every frame.
class FrameService {
public:
    virtual ~FrameService() = default;
    virtual void RunStage(FrameStage stage) = 0;
};

struct RuntimeSettings {
    float fixedDeltaTime = 0.02f;
    // At most this many physics steps in one frame; a slower frame drops the rest of its time instead of
    // asking the next frame for ever more steps.
    int maxFixedStepsPerFrame = 4;
    // A frame never advances game time by more than this.
    float maxDeltaTime = 0.1f;
    std::uint64_t seed = 1;
    bool headless = true;
    // Whether sounds go to an audio device; a headless runtime never opens one. Off for an offscreen run that
    // draws but was asked for no sound.
    bool sound = true;
};

// Runs frames. One exists at a time; it owns the world, the routines and the delayed calls, and is the host
// the scene's behaviours report to.
//
// Frame(dt):
//   1. a requested scene load
//   2. input (FrameStage::Input)
//   3. UI events (UiEvents)
//   4. while a physics step is due (at most maxFixedStepsPerFrame): OnPhysicsStep of every started behaviour,
//      PhysicsStep, PhysicsContacts, routines waiting for the physics step
//   5. OnStart of behaviours not yet started, OnFrame, routines waiting for time, frames or conditions,
//      delayed calls that are due
//   6. Navigation, Tweens, Animation, OnLateFrame
//   7. Render, routines waiting for the end of the frame, end-of-frame destruction
class Runtime final : public BehaviourHost {
public:
    explicit Runtime(RuntimeSettings settings = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool Exists();

    void Frame(float dt);

    // Services plug into stages; several in one stage run in the order they were attached.
    void Attach(FrameStage stage, FrameService& service);
    void Detach(FrameService& service);

    // Broadcast to every active behaviour.
    void AppPause(bool paused);
    void AppQuit();

    // How long the last Frame() took on the wall clock, in seconds: the game's own frame, apart from whatever
    // drives it (a bot, automation).
    double LastFrameSeconds() const { return _lastFrameSeconds; }

    // How far the clock is between the last physics step and the next one (0..1), for drawing bodies smoothly.
    float InterpolationFraction() const;

    // A service of the runtime (the physics world, the navigation crowd, the tween engine...), made on first use
    // as T(Runtime&) and kept until the runtime ends, after every scene object is gone. T attaches itself to
    // the stages it runs in.
    template <class T>
    T& Service();
    template <class T>
    T* FindService() const;

    World& GetWorld() { return _world; }
    RoutineScheduler& Routines() override { return _routines; }
    const RuntimeSettings& Settings() const { return _settings; }
    bool Headless() const { return _settings.headless; }

    // Called by Behaviour; game code uses Behaviour's own calls.
    void AddActive(Behaviour& behaviour) override;
    void RemoveActive(Behaviour& behaviour) override;
    // Moves on whenever a behaviour becomes active and enabled or stops being so (switched on or off, its object
    // shown or hidden, made or destroyed): caches of what is live in the scene hold while it stays the same.
    std::uint64_t ActiveVersion() const { return _activeVersion; }
    void DropStepHook(Behaviour& behaviour, StepHook hook) override;
    void AddDelayedCall(ObjectId owner, std::function<void()> call, float delay) override;
    void CancelDelayedCalls(ObjectId owner) override;

private:
    void RunStage(FrameStage stage);
    void FixedSteps();
    void StartPending();
    void RunDelayedCalls();
    void CompactActive();
    // Calls `hook` on every started behaviour listed for it, in the order they became active.
    void RunStepHook(StepHook hook);

    // Each service type's place in _serviceBySlot, the same in every runtime: a look-up is one index, however
    // many services there are (the physics world is looked up by every query).
    static std::size_t NextServiceSlot();
    template <class T>
    static std::size_t ServiceSlot()
    {
        static const std::size_t slot = NextServiceSlot();
        return slot;
    }

    RuntimeSettings _settings;
    // Declared before the world so that they outlive every object's last hooks. In the order they were made,
    // each with its slot.
    std::vector<std::pair<std::size_t, std::unique_ptr<FrameService>>> _services;
    std::vector<FrameService*> _serviceBySlot;
    World _world;
    RoutineScheduler _routines;
    std::array<std::vector<FrameService*>, static_cast<std::size_t>(FrameStage::Count)> _stages;

    // Active and enabled behaviours in the order they became so; removals leave a null until the next compaction.
    std::vector<Behaviour*> _active;
    std::vector<ObjectId> _pendingStart;
    bool _activeHasHoles = false;
    std::uint64_t _activeVersion = 0;
    // The same behaviours, for each step hook only those whose type overrides it; holes as above. Each entry
    // carries whether its behaviour has started, so that a pass over the list reads the behaviour itself only
    // to call it.
    struct HookEntry {
        Behaviour* behaviour = nullptr;
        bool started = false;
    };
    struct HookList {
        std::vector<HookEntry> items;
        bool holes = false;
    };
    std::array<HookList, static_cast<std::size_t>(StepHook::Count)> _hookLists;
    double _accumulator = 0.0;
    double _lastFrameSeconds = 0.0;

    struct DelayedCall {
        ObjectId owner;
        double due;
        std::uint64_t order;
        std::function<void()> call;
    };
    std::vector<DelayedCall> _delayed;
    std::uint64_t _delayedOrder = 0;
};

template <class T>
T& Runtime::Service()
{
    if (T* found = FindService<T>())
        return *found;
    auto made = std::make_unique<T>(*this);
    T& service = *made;
    const std::size_t slot = ServiceSlot<T>();
    if (slot >= _serviceBySlot.size())
        _serviceBySlot.resize(slot + 1, nullptr);
    _serviceBySlot[slot] = &service;
    _services.emplace_back(slot, std::move(made));
    return service;
}

template <class T>
T* Runtime::FindService() const
{
    const std::size_t slot = ServiceSlot<T>();
    return slot < _serviceBySlot.size() ? static_cast<T*>(_serviceBySlot[slot]) : nullptr;
}

}  // namespace platform
