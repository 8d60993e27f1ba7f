#pragma once

#include <functional>

#include "core/patterns/singleton.h"
#include "platform/scene/behaviour.h"

namespace Pelmora::Core::Threading {

// Collects jobs from any thread and runs them on the main thread, once per frame.
//
// Requirements:
// - The queue is one for the process, shared by every dispatcher.
// - Dispatch may be called from any thread. The pass that runs the queue holds its (re-entrant) lock while the
//   jobs run, so a job may dispatch another, which runs in the same pass, and a thread dispatching during a pass
//   waits for the pass to end.
// - The pass is driven by a MainThreadDispatcherRunner, a behaviour on a persistent scene object that a
//   dispatcher made on the main thread creates when none exists. Destroying that object drops the jobs not yet
//   run.
class MainThreadDispatcher : public Rolvand::Scripts::Others::Singleton<MainThreadDispatcher> {
public:
    using Job = std::function<void()>;

    // Main thread: also makes sure a runner drives the queue while a runtime runs.
    MainThreadDispatcher();

    // Throws ArgumentMissingError("action") for an empty job.
    static void Dispatch(Job action);

    // For code that must not throw (a failure report from a background thread); an empty job is ignored.
    static void Post(Job action) noexcept;

    // Runs every queued job, on the calling (main) thread.
    static void ProcessExecutionQueue();
    // Drops every job not yet run.
    static void DestroySafely();

    // Whether a runner exists in the running runtime.
    static bool HasRunner();
    // The same, answerable from any thread.
    static bool HasLiveRunner();
};

// Drives MainThreadDispatcher in its frame step; made by the dispatcher, one per runtime.
class MainThreadDispatcherRunner final : public platform::Behaviour {
public:
    MainThreadDispatcherRunner() = default;
    // A copy is counted when it is created, not before.
    MainThreadDispatcherRunner(const MainThreadDispatcherRunner& other) : Behaviour(other) {}

    static void Reflect(platform::TypeBuilder<MainThreadDispatcherRunner>& t) {}

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    bool _counted = false;  // counted among the live runners
};

}  // namespace Pelmora::Core::Threading
