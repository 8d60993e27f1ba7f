#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/threads.h"

namespace Pelmora::Core::Threading {

// Where the jobs run. A build without threads (the browser) runs them on the main thread: each ScheduleJob
// runs the queue at once, unless a job is running, after which the queue goes on in order.
enum class JobThread { Background, Main };
inline constexpr JobThread DEFAULT_JOB_THREAD = platform::THREADS_AVAILABLE ? JobThread::Background : JobThread::Main;

// One background thread that runs scheduled jobs strictly one at a time, in the order they were scheduled.
//
// Requirements:
// - ScheduleJob may be called from any thread, also from a running job; it never waits for a running job.
// - The background thread never busy-waits: when it has nothing to do it blocks on a condition variable, and
//   a new job, SetEnabled or Dispose wakes it.
// - After Dispose (or destruction) no job that had not begun runs. Dispose signals the stop and returns at once:
//   a job running at that moment finishes on its own (it may be waiting for the thread that disposes), and the
//   job thread is joined by a helper thread, never by the caller. The thread holds the state it shares with the
//   scheduler, so it may outlive the scheduler object.
// - A job that throws does not take the thread down: the failure is logged on the main thread through the
//   MainThreadDispatcher when a runner drives its queue, otherwise at once from the job thread; the next job
//   runs.
class JobScheduler {
public:
    using Job = std::function<void()>;

    // The thread always starts; `activateOnStart` is kept for callers written against the old signature.
    explicit JobScheduler(bool activateOnStart = true, JobThread thread = DEFAULT_JOB_THREAD);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // The longest the idle thread sleeps between looks at the queue; a new job wakes it earlier.
    std::atomic<int> threadSleepTime{10};

    // While disabled the thread runs no job and sleeps until it is enabled again or disposed.
    bool IsEnabled() const;
    void SetEnabled(bool enabled);

    // Throws ArgumentMissingError("action") for an empty job.
    void ScheduleJob(Job action);
    void Dispose();

private:
    struct State;
    void StartProcessingJobs();
    static void ExecuteScheduledJobs(const std::shared_ptr<State>& state);
    static void RunJob(Job& job);
    // The main-thread form: runs the queued jobs now, unless a job of this scheduler is already running.
    static void RunQueueHere(const std::shared_ptr<State>& state);
    static void ReportFailure(const std::string& message);

    // Shared with the thread, so that a thread left running by a Dispose from its own job never reads freed
    // memory.
    std::shared_ptr<State> _state;
    std::thread _jobThread;
};

}  // namespace Pelmora::Core::Threading
