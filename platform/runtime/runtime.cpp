/*
 * Drives the game from Frame, which advances the shared clock and then runs service stages and
 * behaviour hooks in a fixed order. Behaviours sit in lists that may change while they are walked:
 * a removal leaves a hole, an addition goes to the end, and holes are closed just before a walk.
 * Each behaviour stores its own positions in those lists, so code that moves an entry must write
 * the new index back. Start and delayed-call queues hold object ids, not pointers, so an entry may
 * outlive its object.
 */
#include "platform/runtime/runtime.h"

#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>

#include "platform/input/input.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/time.h"
#include "platform/scene/behaviour.h"
#include "platform/store/store.h"

namespace platform {
namespace {
// Set early in the constructor and cleared at the end of the destructor, so hooks and services
// that run during teardown can still reach Current().
Runtime* g_runtime = nullptr;
}

Runtime::Runtime(RuntimeSettings settings) : _settings(settings)
{
    assert(!g_runtime && "one runtime at a time");
    g_runtime = this;
    SetCurrent(this);
    // Clock, random numbers and input are global and outlive a runtime, so a second runtime in the
    // same process must reset them to begin from the same state.
    detail::Clock() = {};
    detail::Clock().fixedDeltaTime = settings.fixedDeltaTime;
    detail::Clock().frameCount = 0;
    Random::Seed(settings.seed);
    Input::Reset();
}

Runtime::~Runtime()
{
    // Objects go first, while the services their last hooks may call still exist.
    _world.Clear();
    // Services go in reverse order of creation: a later one may use an earlier one.
    while (!_services.empty()) {
        // Taken out of the stage lists before it is freed, so no list keeps a dangling pointer.
        // The slot is read before pop_back destroys the pair, and nulled so that later look-ups
        // find nothing.
        Detach(*_services.back().second);
        const std::size_t slot = _services.back().first;
        _services.pop_back();
        _serviceBySlot[slot] = nullptr;
    }
    g_runtime = nullptr;
    SetCurrent(nullptr);
}

Runtime& Runtime::Current()
{
    assert(g_runtime && "no runtime is running");
    return *g_runtime;
}

bool Runtime::Exists() { return g_runtime != nullptr; }

std::size_t Runtime::NextServiceSlot()
{
    // Shared by the whole process and never reset, so a service type keeps its slot from one
    // runtime to the next.
    static std::atomic<std::size_t> next{0};
    return next++;
}

void Runtime::Attach(FrameStage stage, FrameService& service)
{
    _stages[static_cast<std::size_t>(stage)].push_back(&service);
}

void Runtime::Detach(FrameService& service)
{
    // One call clears the service from every stage, including repeated entries.
    for (auto& list : _stages)
        std::erase(list, &service);
}

void Runtime::RunStage(FrameStage stage)
{
    // Copied: a service may attach or detach another while it runs.
    const auto services = _stages[static_cast<std::size_t>(stage)];
    // A service attached during the pass waits for the stage's next run. One detached during it
    // may still be called, so it has to outlive the pass.
    for (FrameService* s : services)
        s->RunStage(stage);
}

// Expects a behaviour that isn't listed yet. One that has already started carries that into its
// hook entries and runs again without a second OnStart.
void Runtime::AddActive(Behaviour& b)
{
    b._inActiveList = true;
    ++_activeVersion;
    b._activeIndex = static_cast<std::uint32_t>(_active.size());
    _active.push_back(&b);
    for (std::size_t h = 0; h < _hookLists.size(); ++h) {
        // One bit per hook: index 2 is bit 4. A hook marked empty gets no entry, so passes don't
        // visit behaviours with nothing to run.
        const auto bit = static_cast<std::uint8_t>(1u << h);
        if (b._stepHooksEmpty & bit)
            continue;
        b._stepHookIndex[h] = static_cast<std::uint32_t>(_hookLists[h].items.size());
        b._stepHooksListed |= bit;
        _hookLists[h].items.push_back({&b, b._started});
    }
    if (!b._started)
        _pendingStart.push_back(b.Id());
}

// Called for a hook that has nothing to do. The empty bit stays set, so switching the behaviour
// off and on doesn't list it again.
void Runtime::DropStepHook(Behaviour& b, StepHook hook)
{
    const auto h = static_cast<std::size_t>(hook);
    const auto bit = static_cast<std::uint8_t>(1u << h);
    b._stepHooksEmpty |= bit;
    if (b._stepHooksListed & bit) {
        _hookLists[h].items[b._stepHookIndex[h]] = {};
        _hookLists[h].holes = true;
        // Without this, RemoveActive would later blank a slot that compaction may have given to
        // another behaviour.
        b._stepHooksListed &= static_cast<std::uint8_t>(~bit);
    }
}

void Runtime::RemoveActive(Behaviour& b)
{
    if (!b._inActiveList)
        return;
    // Blanked rather than erased, because a walk may be under way and erasing would shift the
    // entries after it.
    _active[b._activeIndex] = nullptr;
    b._inActiveList = false;
    ++_activeVersion;
    _activeHasHoles = true;
    for (std::size_t h = 0; h < _hookLists.size(); ++h)
        if (b._stepHooksListed & (1u << h)) {
            _hookLists[h].items[b._stepHookIndex[h]] = {};
            _hookLists[h].holes = true;
        }
    b._stepHooksListed = 0;
}

void Runtime::CompactActive()
{
    if (!_activeHasHoles)
        return;
    std::size_t out = 0;
    // Closes the gaps in place and keeps the order: [A, null, C] becomes [A, C], and C's index
    // goes from 2 to 1.
    for (Behaviour* b : _active)
        if (b) {
            b->_activeIndex = static_cast<std::uint32_t>(out);
            _active[out++] = b;
        }
    _active.resize(out);
    _activeHasHoles = false;
}

void Runtime::RunStepHook(StepHook hook)
{
    const auto h = static_cast<std::size_t>(hook);
    HookList& list = _hookLists[h];
    if (list.holes) {
        std::size_t out = 0;
        for (const HookEntry& e : list.items)
            if (e.behaviour) {
                e.behaviour->_stepHookIndex[h] = static_cast<std::uint32_t>(out);
                list.items[out++] = e;
            }
        list.items.resize(out);
        list.holes = false;
    }
    // Behaviours that become active during the loop are appended and wait for the next pass, as do the
    // ones not started yet.
    const std::size_t n = list.items.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Copied by index, since a hook may append to the list and move its storage. It is read at
        // its turn, so a behaviour switched off earlier in the pass is skipped.
        const HookEntry e = list.items[i];
        if (!e.started || !e.behaviour)
            continue;
        Behaviour* b = e.behaviour;
        switch (hook) {
        case StepHook::PhysicsStep: BehaviourHooks::PhysicsStep(*b); break;
        case StepHook::Frame: BehaviourHooks::Frame(*b); break;
        case StepHook::LateFrame: BehaviourHooks::LateFrame(*b); break;
        case StepHook::Count: break;
        }
    }
}

void Runtime::Frame(float dt)
{
    const auto wallStart = std::chrono::steady_clock::now();
    auto& clock = detail::Clock();
    dt = std::max(0.0f, dt);
    clock.unscaledDeltaTime = dt;
    // The cap comes before the scale: a 0.5 s frame with a cap of 0.1 and a time scale of 2
    // advances game time by 0.2, while realTime moves the full 0.5.
    clock.deltaTime = std::min(dt, _settings.maxDeltaTime) * clock.timeScale;
    clock.now += clock.deltaTime;
    clock.realTime += dt;
    ++clock.frameCount;

    // 1. Scene load.
    _world.ApplyPendingLoad();

    // 2-3. Input and UI events.
    Input::BeginFrame();
    RunStage(FrameStage::Input);
    RunStage(FrameStage::UiEvents);

    // 4. Physics.
    FixedSteps();

    // 5. Start, frame step, routines, delayed calls.
    StartPending();
    // Physics has already run by now, so a behaviour started this frame gets its first physics
    // step in a later frame.
    CompactActive();
    RunStepHook(StepHook::Frame);
    _routines.ResumeFrame(clock.frameCount, clock.now, clock.realTime);
    RunDelayedCalls();

    // 6. Agents, tweens, animation, late frame step.
    RunStage(FrameStage::Navigation);
    RunStage(FrameStage::Tweens);
    RunStage(FrameStage::Animation);
    RunStepHook(StepHook::LateFrame);

    // 7. Render, end of frame, destruction.
    if (!_settings.headless)
        RunStage(FrameStage::Render);
    _routines.ResumeEndOfFrame();
    _world.FlushDestroyed(clock.now);
    _lastFrameSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
}

void Runtime::FixedSteps()
{
    auto& clock = detail::Clock();
    const double step = clock.fixedDeltaTime;
    // A zero step would never use up the accumulator and the loop below would not end.
    if (step <= 0.0)
        return;
    _accumulator += clock.deltaTime;
    int steps = 0;
    // The tolerance counts a sum that rounding left just short of a full step. The subtraction can
    // then go slightly below zero, which the check after the loop resets.
    while (_accumulator + 1e-9 >= step) {
        // With a step of 0.02 and a cap of 4, a frame of 0.1 runs four steps; fmod drops the fifth
        // and leaves about zero.
        if (steps == _settings.maxFixedStepsPerFrame) {
            // Behind by more than the cap allows: let the rest go rather than fall further behind.
            _accumulator = std::fmod(_accumulator, step);
            break;
        }
        _accumulator -= step;
        ++steps;
        clock.inPhysicsStep = true;
        RunStepHook(StepHook::PhysicsStep);
        RunStage(FrameStage::PhysicsStep);
        RunStage(FrameStage::PhysicsContacts);
        // Cleared before the routines resume, so they run outside the physics step.
        clock.inPhysicsStep = false;
        _routines.ResumePhysicsStep();
    }
    if (_accumulator < 0.0)
        _accumulator = 0.0;
}

float Runtime::InterpolationFraction() const
{
    const double step = detail::Clock().fixedDeltaTime;
    // With 0.005 left over and a step of 0.02 this is 0.25. Without a valid step it is 1, the
    // latest pose.
    return step > 0.0 ? static_cast<float>(std::clamp(_accumulator / step, 0.0, 1.0)) : 1.0f;
}

void Runtime::StartPending()
{
    // Behaviours made by an OnStart are started in this same pass, so they take part in this frame's step.
    for (std::size_t i = 0; i < _pendingStart.size(); ++i) {
        auto* b = static_cast<Behaviour*>(Object::Resolve(_pendingStart[i]));
        // Skips ids whose object is gone, duplicates from switching off and on before the start,
        // and behaviours now off; AddActive queues those again when they come back.
        if (b && b->_inActiveList && !b->_started) {
            b->_started = true;
            // Marked before OnStart runs: it may switch the behaviour off and on, which moves its entries.
            for (std::size_t h = 0; h < _hookLists.size(); ++h)
                if (b->_stepHooksListed & (1u << h))
                    _hookLists[h].items[b->_stepHookIndex[h]].started = true;
            BehaviourHooks::Start(*b);
        }
    }
    _pendingStart.clear();
}

void Runtime::AddDelayedCall(ObjectId owner, std::function<void()> call, float delay)
{
    // Due in game time, so a time scale of 0 holds the call back. A negative delay counts as zero,
    // and the order number settles ties.
    _delayed.push_back({owner, detail::Clock().now + std::max(0.0f, delay), _delayedOrder++, std::move(call)});
}

void Runtime::CancelDelayedCalls(ObjectId owner)
{
    for (DelayedCall& d : _delayed)
        if (d.owner == owner)
            d.call = nullptr;
}

void Runtime::RunDelayedCalls()
{
    if (_delayed.empty())
        return;
    const double now = detail::Clock().now;
    std::vector<DelayedCall> due;
    std::vector<DelayedCall> later;
    for (DelayedCall& d : _delayed) {
        if (!d.call || !Object::Resolve(d.owner))
            continue;  // cancelled, or dropped with its object
        (d.due <= now + 1e-9 ? due : later).push_back(std::move(d));
    }
    // Stored before any call runs, so calls added by a delayed call land in the new list and wait
    // for the next pass, even with no delay.
    _delayed = std::move(later);
    std::sort(due.begin(), due.end(), [](const DelayedCall& a, const DelayedCall& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // The owner is checked again because an earlier call in this batch may have destroyed it.
    for (DelayedCall& d : due)
        if (Object::Resolve(d.owner) && d.call)
            d.call();
}

void Runtime::AppPause(bool paused)
{
    CompactActive();
    // Counted up front, so behaviours switched on by a hook aren't told. Those not started yet
    // are, since this list doesn't look at that.
    const std::size_t n = _active.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Behaviour* b = _active[i])
            BehaviourHooks::AppPause(*b, paused);
    // After the hooks, so what they saved on the way out is in the sync. A paused app may never come back.
    if (paused)
        Store::Current().Sync();
}

void Runtime::AppQuit()
{
    CompactActive();
    const std::size_t n = _active.size();
    for (std::size_t i = 0; i < n; ++i)
        if (Behaviour* b = _active[i])
            BehaviourHooks::AppQuit(*b);
    // Comes after the hooks so that what they save on quitting is included.
    Store::Current().Sync();
}

}  // namespace platform
