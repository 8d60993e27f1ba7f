#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

// A timed routine: a coroutine that waits on the frame phases of the runtime.
//
//     Routine FallRoutine(Ref<SceneObject> hitter) { ...; co_await Wait(GetUpTime); ... }
//
// It starts when handed to Behaviour::StartRoutine, runs at once up to its first wait, and then resumes in
// the phase its awaitable names. A routine may co_await another Routine, which runs to its end first.
// Never keep a raw pointer to a scene object or component across a co_await: hold a Ref<T>.
class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;  // the routine that awaits this one, if any

        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept
        {
            struct Final {
                bool await_ready() noexcept { return false; }
                void await_suspend(std::coroutine_handle<promise_type> h) noexcept { Finished(h.promise()); }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void return_void() {}
        void unhandled_exception();
        // Goes back to the routine that awaited this one, if any.
        static void Finished(promise_type& promise) noexcept;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Awaiting a routine runs it as a step of the awaiting one. No await_suspend here returns a handle to
    // resume: the scheduler resumes the next frame in a loop instead, so no tail calls are needed (a build
    // for a target without them, such as WebAssembly in older browsers, runs routines the same way).
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    void await_suspend(std::coroutine_handle<> awaiting) noexcept;
    void await_resume() const noexcept {}

    std::coroutine_handle<promise_type> Release() { return std::exchange(_handle, {}); }

private:
    explicit Routine(std::coroutine_handle<promise_type> handle) : _handle(handle) {}
    std::coroutine_handle<promise_type> _handle;
};

// Names a started routine; stale once it has finished or was stopped.
struct RoutineHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind : std::uint8_t { Seconds, RealSeconds, NextFrame, EndOfFrame, PhysicsStep, Until };

// What a routine waits for. Waits on game time never end while the time scale is 0; real-time waits do.
struct WaitFor {
    WaitKind kind;
    float seconds = 0.0f;
    std::function<bool()> predicate;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    void await_resume() const noexcept {}
};

// Resumes after `seconds` of game time, in the frame phase after OnFrame (at the earliest in the next frame).
inline WaitFor Wait(float seconds) { return {WaitKind::Seconds, seconds, {}}; }
// Resumes after `seconds` of real time, whatever the time scale.
inline WaitFor WaitRealtime(float seconds) { return {WaitKind::RealSeconds, seconds, {}}; }
// Resumes in the next frame, after OnFrame.
inline WaitFor NextFrame() { return {WaitKind::NextFrame, 0.0f, {}}; }
// Resumes at the end of this frame, after rendering and before end-of-frame destruction.
inline WaitFor EndOfFrame() { return {WaitKind::EndOfFrame, 0.0f, {}}; }
// Resumes after the next physics step and its contact callbacks.
inline WaitFor PhysicsStep() { return {WaitKind::PhysicsStep, 0.0f, {}}; }
// Resumes in the first frame (from the next one) in which the predicate holds, checked after OnFrame.
inline WaitFor WaitUntil(std::function<bool()> predicate) { return {WaitKind::Until, 0.0f, std::move(predicate)}; }

}  // namespace platform
