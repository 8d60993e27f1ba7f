/*
 * Exercises JobScheduler in two modes: a background thread that works through the queue in order,
 * and a main-thread mode that runs jobs inside ScheduleJob or SetEnabled. Threaded tests learn of
 * progress through promises that jobs fulfil. Several tests disable the scheduler or block its
 * first job, so that the queue is complete before it is worked off. Others cover disposal from
 * outside and from within a job, and failures, which reach the log directly or through
 * MainThreadDispatcher after a frame step.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/argument_missing_error.h"
#include "core/threading/job_scheduler.h"
#include "core/threading/main_thread_dispatcher.h"
#include "tests/support/build_features.h"
#include "tests/support/test_world.h"

namespace {

using Pelmora::Core::ArgumentMissingError;
using Pelmora::Core::Threading::JobScheduler;
using Pelmora::Core::Threading::MainThreadDispatcher;

// Only a guard against a hang: every wait below ends as soon as its condition holds.
constexpr auto GUARD = std::chrono::seconds(10);

// The background thread and the jobs it ran, in order.
struct Trace {
    // Guards order and threads while jobs append to them. Tests read both without it, after a
    // later job's promise has shown that the writes are done.
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};

    // The returned job captures this, so the Trace must outlive the scheduler's use of it.
    JobScheduler::Job Job(int id)
    {
        return [this, id] {
            // fetch_add returns the count before the increment: 0 when this job is alone, 1 or
            // more when another is still between the two counter updates, which counts as an
            // overlap.
            if (running.fetch_add(1) != 0)
                ++overlaps;
            // Gives another thread a chance to enter while running is raised, so an overlap is
            // more likely to show.
            std::this_thread::yield();
            {
                std::lock_guard guard(lock);
                order.push_back(id);
                threads.push_back(std::this_thread::get_id());
            }
            running.fetch_sub(1);
        };
    }
};

TEST(JobScheduler, JobsRunInScheduledOrderOneAtATimeOnOneBackgroundThread)
{
    ROLVAND_SKIP_WITHOUT_THREADS();
    Trace trace;
    std::promise<void> done;
    {
        JobScheduler scheduler(false);
        for (int i = 0; i < 50; ++i)
            scheduler.ScheduleJob(trace.Job(i));
        // Queued behind the 50 traced jobs, so once its promise is set they have all finished and
        // the trace can be read.
        scheduler.ScheduleJob([&] { done.set_value(); });
        ASSERT_EQ(done.get_future().wait_for(GUARD), std::future_status::ready);
    }
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[i] = i;
    EXPECT_EQ(trace.order, expected);
    EXPECT_EQ(trace.overlaps.load(), 0);
    for (std::thread::id id : trace.threads) {
        EXPECT_EQ(id, trace.threads.front());
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(JobScheduler, JobScheduledFromARunningJobRunsAfterThoseAlreadyQueued)
{
    ROLVAND_SKIP_WITHOUT_THREADS();
    Trace trace;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::promise<void> done;
    JobScheduler scheduler;
    // The first job holds the thread until everything else is queued, so the queue order is fixed.
    scheduler.ScheduleJob([&] {
        opened.wait();
        // Calls the traced job directly instead of queueing it, so 1 is recorded here, ahead of
        // the waiting 2 and 3.
        trace.Job(1)();
        // Joins the queue behind 2 and 3. A scheduler that ran nested jobs at once would give 1,
        // 4, 2, 3.
        scheduler.ScheduleJob(trace.Job(4));
        // Scheduled from inside the job as well, so that it lands behind job 4 and its signal
        // covers all four entries.
        scheduler.ScheduleJob([&] { done.set_value(); });
    });
    scheduler.ScheduleJob(trace.Job(2));
    scheduler.ScheduleJob(trace.Job(3));
    gate.set_value();
    ASSERT_EQ(done.get_future().wait_for(GUARD), std::future_status::ready);
    EXPECT_EQ(trace.order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(JobScheduler, AfterDisposeNoQueuedJobRunsEvenWhenEnabledAgain)
{
    ROLVAND_SKIP_WITHOUT_THREADS();
    std::atomic<int> ran{0};
    JobScheduler scheduler;
    scheduler.SetEnabled(false);  // keeps the jobs queued until Dispose
    for (int i = 0; i < 5; ++i)
        scheduler.ScheduleJob([&] { ++ran; });
    scheduler.Dispose();  // joins: the thread has ended when it returns
    // Neither enabling again nor scheduling a new job may revive a disposed scheduler: the five
    // old jobs and the new one must all leave ran at 0.
    scheduler.SetEnabled(true);
    scheduler.ScheduleJob([&] { ++ran; });
    EXPECT_EQ(ran.load(), 0);
}

TEST(JobScheduler, DisposeReturnsAtOnceWhileTheRunningJobWaitsForTheDisposingThread)
{
    ROLVAND_SKIP_WITHOUT_THREADS();
    std::promise<void> started;
    std::promise<void> release;  // set by this (the "main") thread only after Dispose has returned
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> finished;
    std::atomic<int> later{0};
    {
        // The promises and the counter are declared outside this scope because the first job is
        // still running, and still uses them, after the scheduler is destroyed.
        JobScheduler scheduler;
        scheduler.ScheduleJob([&] {
            started.set_value();
            released.wait();
            finished.set_value();
        });
        scheduler.ScheduleJob([&] { ++later; });
        // Dispose must meet a job that is already running; without this wait it could drop the job
        // while still queued, and finished would not be set.
        ASSERT_EQ(started.get_future().wait_for(GUARD), std::future_status::ready);
        // Runs on a helper thread so that the wait for its return can be given a time limit.
        auto disposing = std::async(std::launch::async, [&] { scheduler.Dispose(); });
        ASSERT_EQ(disposing.wait_for(GUARD), std::future_status::ready) << "a Dispose that waited would hang here";
    }  // the destructor does not wait either
    release.set_value();
    ASSERT_EQ(finished.get_future().wait_for(GUARD), std::future_status::ready) << "the running job ends on its own";
    EXPECT_EQ(later.load(), 0) << "the job queued behind it never runs";
}

TEST(JobScheduler, DisabledSchedulerHoldsJobsUntilEnabledAgain)
{
    ROLVAND_SKIP_WITHOUT_THREADS();
    std::atomic<int> ran{0};
    std::promise<void> done;
    JobScheduler scheduler;
    scheduler.SetEnabled(false);
    EXPECT_FALSE(scheduler.IsEnabled());
    scheduler.ScheduleJob([&] { ++ran; });
    // Nothing can signal that a job did not run; the pause only gives a faulty thread the chance to run it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(ran.load(), 0);
    // Queued behind the counting job, so when its promise is set the counter has already been
    // raised.
    scheduler.ScheduleJob([&] { done.set_value(); });
    scheduler.SetEnabled(true);
    ASSERT_EQ(done.get_future().wait_for(GUARD), std::future_status::ready);
    EXPECT_EQ(ran.load(), 1);
}

TEST(JobScheduler, FailingJobIsReportedOnTheMainThreadAndTheNextJobStillRuns)
{
    ROLVAND_SKIP_WITHOUT_THREADS();
    rolvand::testing::TestWorld world;
    MainThreadDispatcher dispatcher;
    std::promise<void> done;
    JobScheduler scheduler;
    scheduler.ScheduleJob([] { throw std::runtime_error("disk on fire"); });
    // Shows that the thread survives the exception. It also marks the point where the failed job
    // has been dealt with, so the frame step below finds the report waiting.
    scheduler.ScheduleJob([&] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(GUARD), std::future_status::ready);
    world.Step();
    EXPECT_TRUE(world.Log().Contains("A scheduled job failed: disk on fire"));
}

TEST(JobScheduler, WithoutADispatcherAFailingJobIsStillReported)
{
    ROLVAND_SKIP_WITHOUT_THREADS();
    platform::LogCapture log;
    std::promise<void> done;
    JobScheduler scheduler;
    // A runner left alive by an earlier test would take the report and hold it for a frame step,
    // and no frame is stepped here.
    ASSERT_FALSE(MainThreadDispatcher::HasLiveRunner());
    scheduler.ScheduleJob([] { throw std::runtime_error("disk on fire"); });
    scheduler.ScheduleJob([&] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(GUARD), std::future_status::ready);
    EXPECT_TRUE(log.Contains("A scheduled job failed: disk on fire"));
}

TEST(JobScheduler, DisposeFromItsOwnJobDoesNotDeadlock)
{
    ROLVAND_SKIP_WITHOUT_THREADS();
    std::promise<void> done;
    auto scheduler = std::make_unique<JobScheduler>();
    scheduler->ScheduleJob([&] {
        // A thread cannot join itself, so Dispose must return here and let the thread end after
        // the job does.
        scheduler->Dispose();
        done.set_value();
    });
    ASSERT_EQ(done.get_future().wait_for(GUARD), std::future_status::ready);
    scheduler.reset();  // joins the thread, which ended when the job returned
}

TEST(JobSchedulerOnTheMainThread, RunsJobsAtOnceInOrderAndAJobScheduledByAJobAfterTheQueue)
{
    // In this mode no background thread is involved, so the results can be read without waiting as
    // soon as a call returns.
    JobScheduler scheduler(true, Pelmora::Core::Threading::JobThread::Main);
    std::vector<int> order;
    scheduler.SetEnabled(false);
    scheduler.ScheduleJob([&] {
        order.push_back(1);
        // Joins the queue instead of running inside its parent: 2 is recorded next, then 3, which
        // was already queued, and then 4.
        scheduler.ScheduleJob([&] { order.push_back(4); });
        order.push_back(2);
    });
    scheduler.ScheduleJob([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty()) << "a disabled scheduler holds its jobs";
    // Works off the whole queue before it returns, including the job that was added during the
    // pass.
    scheduler.SetEnabled(true);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    // With the scheduler enabled and idle, the job has run by the time ScheduleJob returns.
    scheduler.ScheduleJob([&] { order.push_back(5); });
    EXPECT_EQ(order.back(), 5);
}

TEST(JobSchedulerOnTheMainThread, AFailingJobIsReportedAndDisposeFromAJobDropsTheRest)
{
    rolvand::testing::TestWorld world;
    MainThreadDispatcher dispatcher;
    auto scheduler = std::make_unique<JobScheduler>(true, Pelmora::Core::Threading::JobThread::Main);
    int ran = 0;
    scheduler->SetEnabled(false);
    scheduler->ScheduleJob([] { throw std::runtime_error("disk on fire"); });
    scheduler->ScheduleJob([&] {
        ++ran;
        // Destroys the scheduler while its own SetEnabled call is still on the stack, so the code
        // that runs the queue must not touch the scheduler's members after this job returns.
        scheduler.reset();  // disposes of the scheduler from its own job
    });
    scheduler->ScheduleJob([&] { ++ran; });
    scheduler->SetEnabled(true);
    // The second job ran and the third was dropped with the scheduler. Reaching the second also
    // shows that the first one's exception did not stop the pass.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(scheduler, nullptr);
    world.Step();
    EXPECT_TRUE(world.Log().Contains("A scheduled job failed: disk on fire"));
}

TEST(Threading, EmptyJobIsRefusedNamingAction)
{
    JobScheduler scheduler;
    // The unary plus turns each captureless lambda into a plain function pointer. Both then have
    // the same type, which the braced list needs for auto to be deduced.
    for (auto schedule : {+[](JobScheduler& s) { s.ScheduleJob(nullptr); },
             +[](JobScheduler&) { MainThreadDispatcher::Dispatch(nullptr); }}) {
        try {
            schedule(scheduler);
            // Does not leave the test, unlike FAIL, so the second entry point is still checked
            // when the first one fails.
            ADD_FAILURE() << "an empty job was accepted";
        } catch (const ArgumentMissingError& e) {
            EXPECT_EQ(e.ParameterName(), "action");
        }
    }
}

}  // namespace
