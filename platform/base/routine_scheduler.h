#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/routine.h"
#include "platform/base/object.h"

namespace platform {

// Keeps the started routines and resumes them in the frame phases they wait for.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the routine and runs it up to its first wait. `owner` is the behaviour it belongs to (may be null).
    RoutineHandle Start(Routine routine, ObjectId owner);
    // Stops a routine; one that is running now stops at its next wait.
    void Stop(RoutineHandle handle);
    bool IsRunning(RoutineHandle handle) const;
    int Count() const { return _live; }

    // Phases, called by the runtime.
    void ResumePhysicsStep();
    void ResumeFrame(std::int64_t frame, double now, double realTime);
    void ResumeEndOfFrame();

    // Called by the awaitables from inside a running routine.
    void Suspend(std::coroutine_handle<> handle, WaitFor& wait);
    // The running routine goes on in `next` (an awaited routine, or the one that awaited a finished one).
    void Transfer(std::coroutine_handle<> next);
    static RoutineScheduler* Running();

private:
    struct Entry {
        std::coroutine_handle<> root;
        std::coroutine_handle<> current;
        ObjectId owner;
        std::uint32_t generation = 1;
        std::uint32_t serial = 0;  // moves on at every suspension, so stale queue entries are skipped
        WaitKind kind = WaitKind::NextFrame;
        double wake = 0.0;
        std::int64_t frame = 0;
        std::function<bool()> predicate;
        bool used = false;
        bool running = false;
        bool stopRequested = false;
        bool transfer = false;  // `current` changed without a wait: resume it at once
    };
    struct Waiter {
        std::uint32_t index;
        std::uint32_t serial;
    };

    void Resume(std::uint32_t index);
    void Free(std::uint32_t index);

    std::vector<Entry> _entries = std::vector<Entry>(1);
    std::vector<std::uint32_t> _free;
    std::vector<Waiter> _physicsWaiters, _frameWaiters, _endWaiters, _scratch;
    std::uint32_t _running = 0;
    int _live = 0;
};

}  // namespace platform
