/*
 * Jobs from other threads enter one locked queue through Dispatch or Post, and the runner's
 * OnFrame empties it in the order they arrived. Constructing a dispatcher adds a runner to the
 * scene when a runtime exists without one. The runner counts itself in an atomic from OnCreate to
 * OnDestroy, so a caller such as a failure report can ask whether the queue is being driven
 * without searching the scene.
 */
#include "core/threading/main_thread_dispatcher.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

#include "core/argument_missing_error.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"

namespace Pelmora::Core::Threading {
namespace {

struct ExecutionQueue {
    std::recursive_mutex lock;
    std::deque<MainThreadDispatcher::Job> jobs;
};

// Made on first use and never destroyed, so a late Dispatch from a background thread at process exit still
// finds it.
ExecutionQueue& Queue()
{
    static auto* queue = new ExecutionQueue();
    return *queue;
}

std::atomic<int> g_liveRunners{0};

}  // namespace

MainThreadDispatcher::MainThreadDispatcher()
{
    Queue();
    if (platform::Runtime::Exists() && !HasRunner()) {
        platform::SceneObject& host = platform::SceneObject::Create("MainThreadDispatcher");
        host.AddComponent<MainThreadDispatcherRunner>();
        host.MarkPersistent();
    }
}

void MainThreadDispatcher::Dispatch(Job action)
{
    if (!action)
        throw ArgumentMissingError("action");
    ExecutionQueue& queue = Queue();
    std::lock_guard guard(queue.lock);
    queue.jobs.push_back(std::move(action));
}

void MainThreadDispatcher::Post(Job action) noexcept
{
    if (!action)
        return;
    try {
        Dispatch(std::move(action));
    } catch (...) {
        // Out of memory: the report is lost rather than the thread.
    }
}

void MainThreadDispatcher::ProcessExecutionQueue()
{
    ExecutionQueue& queue = Queue();
    std::lock_guard guard(queue.lock);
    while (!queue.jobs.empty()) {
        // Moved out and popped before the call, so the running job stays intact if it appends to
        // the queue or clears it through DestroySafely.
        Job job = std::move(queue.jobs.front());
        queue.jobs.pop_front();
        job();
    }
}

void MainThreadDispatcher::DestroySafely()
{
    ExecutionQueue& queue = Queue();
    std::lock_guard guard(queue.lock);
    queue.jobs.clear();
}

bool MainThreadDispatcher::HasRunner()
{
    return platform::Runtime::Exists() && platform::FindObjectOfType<MainThreadDispatcherRunner>() != nullptr;
}

bool MainThreadDispatcher::HasLiveRunner() { return g_liveRunners.load() > 0; }

void MainThreadDispatcherRunner::OnCreate()
{
    ++g_liveRunners;
    _counted = true;
}

void MainThreadDispatcherRunner::OnFrame() { MainThreadDispatcher::ProcessExecutionQueue(); }

void MainThreadDispatcherRunner::OnDestroy()
{
    // The exchange makes the decrement match one increment: a second call, or one with no OnCreate
    // before it, finds false and leaves the count alone.
    if (std::exchange(_counted, false))
        --g_liveRunners;
    MainThreadDispatcher::DestroySafely();
}

}  // namespace Pelmora::Core::Threading
