/*
 * Runs coroutines as table entries that are resumed from one loop, and puts them on a waiter list
 * for the phase they wait for. An awaitable finds its scheduler through a file-wide pointer that
 * is set only while a routine is being resumed. Each entry keeps the root frame, which it owns,
 * and the current frame, which may be a nested routine. Generations make old handles stale and
 * serials make old waiters stale, so a stop need not search the lists.
 */
#include "platform/base/routine.h"

#include <cstdio>
#include <exception>

#include "platform/base/log.h"
#include "platform/base/routine_scheduler.h"
#include "platform/base/time.h"

namespace platform {

void Routine::promise_type::unhandled_exception()
{
    // Routines are game code: an exception escaping one is a programming error.
    try {
        // Rethrown only to learn its type for the log; both handlers fall through to the terminate
        // below.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine threw: ") + e.what());
    } catch (...) {
        Log::Error("A routine threw an unknown exception");
    }
    std::terminate();
}

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        // A routine still held here was not handed to a scheduler, so its frame is this object's
        // to destroy.
        if (_handle)
            _handle.destroy();
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine()
{
    if (_handle)
        _handle.destroy();
}

void Routine::await_suspend(std::coroutine_handle<> awaiting) noexcept
{
    RoutineScheduler* scheduler = RoutineScheduler::Running();
    if (!scheduler) {
        Log::Error("A routine awaited another without being started by StartRoutine; it will not resume");
        return;
    }
    // Kept in the awaited routine's promise so that Finished can find the way back when it ends.
    _handle.promise().continuation = awaiting;
    scheduler->Transfer(_handle);
}

void Routine::promise_type::Finished(promise_type& promise) noexcept
{
    // A root routine has nowhere to go back to. It stays suspended at its end, where Resume sees
    // that it is done and frees it.
    if (!promise.continuation)
        return;
    if (RoutineScheduler* scheduler = RoutineScheduler::Running())
        scheduler->Transfer(promise.continuation);
}

void WaitFor::await_suspend(std::coroutine_handle<> handle)
{
    RoutineScheduler* scheduler = RoutineScheduler::Running();
    if (!scheduler) {
        Log::Error("A routine waited without being started by StartRoutine; it will not resume");
        return;
    }
    scheduler->Suspend(handle, *this);
}

// --- Scheduler -------------------------------------------------------------------------------------------

namespace {
RoutineScheduler* g_running = nullptr;
}

RoutineScheduler* RoutineScheduler::Running() { return g_running; }

RoutineScheduler::~RoutineScheduler()
{
    // Only roots are destroyed: a routine awaited as a temporary or a local lives in the awaiting
    // frame and goes with it.
    for (Entry& e : _entries)
        if (e.used && e.root)
            e.root.destroy();
}

RoutineHandle RoutineScheduler::Start(Routine routine, ObjectId owner)
{
    // Release empties the parameter, so its destructor leaves alone the frame the entry now owns.
    auto handle = routine.Release();
    if (!handle)
        return {};
    std::uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(_entries.size());
        _entries.emplace_back();
    }
    Entry& e = _entries[index];
    e.root = handle;
    e.current = handle;
    e.owner = owner;
    e.used = true;
    e.stopRequested = false;
    ++_live;
    // Taken before the first resume, which may finish the routine and raise the generation, or
    // grow the table and leave `e` dangling. A routine that never waits therefore returns a handle
    // that is already stale.
    const RoutineHandle result{index, e.generation};
    Resume(index);
    return result;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const
{
    return handle.index != 0 && handle.index < _entries.size() && _entries[handle.index].used &&
           _entries[handle.index].generation == handle.generation;
}

void RoutineScheduler::Stop(RoutineHandle handle)
{
    if (!IsRunning(handle))
        return;
    Entry& e = _entries[handle.index];
    // A frame must not be destroyed while its code is executing, as when a routine stops itself or
    // is stopped by one it has just started.
    if (e.running)
        e.stopRequested = true;  // freed when it next suspends or ends
    else
        Free(handle.index);
}

void RoutineScheduler::Free(std::uint32_t index)
{
    Entry& e = _entries[index];
    auto root = e.root;
    e.root = {};
    e.current = {};
    e.predicate = nullptr;
    e.used = false;
    // The generation makes handles stale, the serial makes queued waiters stale; both move before
    // the index can be reused.
    ++e.generation;
    ++e.serial;
    --_live;
    _free.push_back(index);
    // Destroying the frame runs destructors of its locals, which may stop other routines: the entry is
    // already free by then.
    if (root)
        root.destroy();
}

void RoutineScheduler::Resume(std::uint32_t index)
{
    // Saved because a running routine may start another, which resumes inside this call and must
    // give its place back.
    RoutineScheduler* outer = g_running;
    const std::uint32_t outerIndex = _running;
    g_running = this;
    _running = index;
    _entries[index].running = true;
    // A routine that awaits another, or finishes into the one awaiting it, names the frame to go on with
    // (Transfer) and returns here; it runs on in this loop, so nested routines never deepen the stack.
    // The table may grow while a routine runs: entries are looked up again after each resume.
    do {
        // Cleared first, so the loop goes on only if this resume called Transfer. When A awaits B,
        // the first pass transfers to B, the second runs B to its end and transfers back to A, and
        // the third runs A until it waits, which ends the loop.
        _entries[index].transfer = false;
        _entries[index].current.resume();
    } while (_entries[index].transfer && !_entries[index].stopRequested);
    Entry& e = _entries[index];
    e.running = false;
    g_running = outer;
    _running = outerIndex;
    // The root is tested, not the current frame: a nested routine that has ended does not end the
    // entry.
    if (e.stopRequested || e.root.done())
        Free(index);
}

void RoutineScheduler::Transfer(std::coroutine_handle<> next)
{
    Entry& e = _entries[_running];
    e.current = next;
    e.transfer = true;
}

void RoutineScheduler::Suspend(std::coroutine_handle<> handle, WaitFor& wait)
{
    Entry& e = _entries[_running];
    const auto& clock = detail::Clock();
    // This may be a nested routine's frame; resuming it directly skips the outer ones, which are
    // still waiting for it.
    e.current = handle;
    e.kind = wait.kind;
    e.frame = clock.frameCount;
    e.predicate = std::move(wait.predicate);
    // A waiter queued before this point no longer matches, so one suspension is resumed at most
    // once.
    ++e.serial;
    switch (wait.kind) {
    case WaitKind::Seconds:
        e.wake = clock.now + wait.seconds;
        break;
    case WaitKind::RealSeconds:
        e.wake = clock.realTime + wait.seconds;
        break;
    default:
        e.wake = 0.0;
        break;
    }
    const Waiter waiter{_running, e.serial};
    switch (wait.kind) {
    case WaitKind::PhysicsStep:
        _physicsWaiters.push_back(waiter);
        break;
    case WaitKind::EndOfFrame:
        _endWaiters.push_back(waiter);
        break;
    default:
        _frameWaiters.push_back(waiter);
        break;
    }
}

void RoutineScheduler::ResumePhysicsStep()
{
    // Emptied before resuming: a routine that waits for a further step joins the new list and is
    // not resumed twice in this one.
    std::vector<Waiter> due;
    due.swap(_physicsWaiters);
    // A routine resumed earlier in this pass may have stopped a later one, and its slot may even
    // have been reused; the serial tells.
    for (const Waiter& w : due)
        if (_entries[w.index].used && _entries[w.index].serial == w.serial)
            Resume(w.index);
}

void RoutineScheduler::ResumeFrame(std::int64_t frame, double now, double realTime)
{
    // Routines that wait again while this runs go onto the fresh list and are looked at next frame.
    _scratch.clear();
    // Swapping with a member keeps the capacity of both lists, so steady waiting need not allocate
    // every frame.
    _scratch.swap(_frameWaiters);
    for (const Waiter& w : _scratch) {
        Entry& e = _entries[w.index];
        if (!e.used || e.serial != w.serial)
            continue;
        // A wait begun in this frame is not due in it, even one of zero seconds.
        bool ready = e.frame < frame;
        if (ready) {
            switch (e.kind) {
            // The slack absorbs rounding in the clock: at 2.4999999999 a wake time of 2.5 counts
            // as reached.
            case WaitKind::Seconds: ready = now + 1e-9 >= e.wake; break;
            case WaitKind::RealSeconds: ready = realTime + 1e-9 >= e.wake; break;
            case WaitKind::Until: ready = !e.predicate || e.predicate(); break;
            default: break;
            }
        }
        // A waiter that is not due goes back with its old serial, still valid as it has not
        // suspended again, unless its predicate caused the entry to be freed.
        if (ready)
            Resume(w.index);
        else if (_entries[w.index].used && _entries[w.index].serial == w.serial)
            _frameWaiters.push_back(w);
    }
}

void RoutineScheduler::ResumeEndOfFrame()
{
    // No frame number is compared here, so a wait begun earlier in the frame ends in that same
    // frame.
    std::vector<Waiter> due;
    due.swap(_endWaiters);
    for (const Waiter& w : due)
        if (_entries[w.index].used && _entries[w.index].serial == w.serial)
            Resume(w.index);
}

}  // namespace platform
