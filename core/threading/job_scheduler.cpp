#include "core/threading/job_scheduler.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "core/argument_missing_error.h"
#include "core/threading/main_thread_dispatcher.h"
#include "platform/base/log.h"

namespace Pelmora::Core::Threading {

struct JobScheduler::State {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> scheduledJobs;
    bool isEnabled = true;
    bool disposed = false;
    bool onMainThread = false;
    bool runningHere = false;
    const std::atomic<int>* sleepTime = nullptr;
};

JobScheduler::JobScheduler(bool /*activateOnStart*/, JobThread thread) : _state(std::make_shared<State>())
{
    _state->sleepTime = &threadSleepTime;
    _state->onMainThread = thread == JobThread::Main;
    if (!_state->onMainThread)
        StartProcessingJobs();
}

JobScheduler::~JobScheduler() { Dispose(); }

void JobScheduler::StartProcessingJobs()
{
    _jobThread = std::thread([state = _state] { ExecuteScheduledJobs(state); });
}

bool JobScheduler::IsEnabled() const
{
    std::lock_guard guard(_state->lock);
    return _state->isEnabled;
}

void JobScheduler::SetEnabled(bool enabled)
{
    {
        std::lock_guard guard(_state->lock);
        _state->isEnabled = enabled;
    }
    _state->wake.notify_all();
    if (_state->onMainThread)
        RunQueueHere(_state);
}

void JobScheduler::ScheduleJob(Job action)
{
    if (!action)
        throw ArgumentMissingError("action");
    {
        std::lock_guard guard(_state->lock);
        if (_state->disposed)
            return;
        _state->scheduledJobs.push_back(std::move(action));
    }
    _state->wake.notify_all();
    if (_state->onMainThread)
        RunQueueHere(_state);
}

void JobScheduler::Dispose()
{
    {
        std::lock_guard guard(_state->lock);
        _state->disposed = true;
        _state->scheduledJobs.clear();
        // The thread outlives this object when a job is still running; it must not read the field then.
        _state->sleepTime = nullptr;
    }
    _state->wake.notify_all();
    // The stop is signalled; the caller does not wait for a running job, which may itself be waiting for the
    // caller's (main) thread. A helper thread joins the job thread once that job has returned.
    if (_jobThread.joinable()) {
        if (_jobThread.get_id() == std::this_thread::get_id())
            _jobThread.detach();  // Dispose from its own job: the thread ends when the job returns
        else
            std::thread([thread = std::move(_jobThread)]() mutable { thread.join(); }).detach();
    }
}

void JobScheduler::ReportFailure(const std::string& message)
{
    // On the main thread when something runs the dispatcher's queue there; otherwise straight away, from here,
    // rather than into a queue that nothing empties.
    if (MainThreadDispatcher::HasLiveRunner())
        MainThreadDispatcher::Post([message] { platform::Log::Error(message); });
    else
        platform::Log::Error(message);
}

void JobScheduler::ExecuteScheduledJobs(const std::shared_ptr<State>& state)
{
    std::unique_lock guard(state->lock);
    while (!state->disposed) {
        if (!state->isEnabled) {
            state->wake.wait(guard, [&] { return state->isEnabled || state->disposed; });
            continue;
        }
        while (!state->scheduledJobs.empty() && state->isEnabled && !state->disposed) {
            Job job = std::move(state->scheduledJobs.front());
            state->scheduledJobs.pop_front();
            guard.unlock();
            RunJob(job);
            guard.lock();
        }
        if (state->disposed || !state->scheduledJobs.empty())
            continue;
        const int sleepMs = state->sleepTime ? state->sleepTime->load() : 0;
        state->wake.wait_for(guard, std::chrono::milliseconds(std::max(sleepMs, 1)),
            [&] { return state->disposed || !state->scheduledJobs.empty() || !state->isEnabled; });
    }
}

void JobScheduler::RunJob(Job& job)
{
    try {
        job();
    } catch (const std::exception& e) {
        ReportFailure("A scheduled job failed: " + std::string(e.what()));
    } catch (...) {
        ReportFailure("A scheduled job failed");
    }
    job = nullptr;  // its captures go outside the lock too
}

void JobScheduler::RunQueueHere(const std::shared_ptr<State>& state)
{
    // `state` is held by this frame: a job may dispose of, or destroy, its scheduler.
    const std::shared_ptr<State> keep = state;
    std::unique_lock guard(keep->lock);
    if (keep->runningHere)
        return;  // the job that runs now goes on with the queue when it returns
    keep->runningHere = true;
    while (!keep->scheduledJobs.empty() && keep->isEnabled && !keep->disposed) {
        Job job = std::move(keep->scheduledJobs.front());
        keep->scheduledJobs.pop_front();
        guard.unlock();
        RunJob(job);
        guard.lock();
    }
    keep->runningHere = false;
}

}  // namespace Pelmora::Core::Threading
