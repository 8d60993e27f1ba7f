/*
 * Checks that jobs given to MainThreadDispatcher wait until the world steps a frame and then run
 * on the main thread in the order they were dispatched. The queue is worked off by a
 * MainThreadDispatcherRunner in the scene, which dispatchers share and whose destruction discards
 * waiting jobs.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/build_features.h"
#include "core/threading/main_thread_dispatcher.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

namespace {

using Pelmora::Core::Threading::MainThreadDispatcher;
using Pelmora::Core::Threading::MainThreadDispatcherRunner;

TEST(MainThreadDispatcher, JobFromBackgroundThreadRunsInNextFrameOnTheMainThread)
{
    ROLVAND_SKIP_WITHOUT_THREADS();
    rolvand::testing::TestWorld world;
    MainThreadDispatcher dispatcher;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    // Joined at once, so the dispatch is finished before the checks, and an empty ranOn means
    // waiting, not late.
    std::thread([&] { dispatcher.Dispatch([&] { ranOn.push_back(std::this_thread::get_id()); }); }).join();
    EXPECT_TRUE(ranOn.empty()) << "nothing runs outside the frame step";
    world.Step();
    EXPECT_EQ(ranOn, std::vector<std::thread::id>{mainThread});
    world.Step();
    EXPECT_EQ(ranOn.size(), 1u) << "a job runs once";
}

TEST(MainThreadDispatcher, JobDispatchedByARunningJobRunsInTheSamePass)
{
    rolvand::testing::TestWorld world;
    MainThreadDispatcher dispatcher;
    std::vector<int> order;
    MainThreadDispatcher::Dispatch([&] {
        order.push_back(1);
        // Queued while job 1 runs, so it lands behind 2, yet the same step still reaches it: 1, 2,
        // 3.
        MainThreadDispatcher::Dispatch([&] { order.push_back(3); });
    });
    MainThreadDispatcher::Dispatch([&] { order.push_back(2); });
    world.Step();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadDispatcher, OneRunnerPersistsAcrossDispatchersAndItsDestructionDropsPendingJobs)
{
    rolvand::testing::TestWorld world;
    MainThreadDispatcher first;
    MainThreadDispatcher second;
    const auto runners = platform::FindObjectsOfType<MainThreadDispatcherRunner>();
    ASSERT_EQ(runners.size(), 1u);
    EXPECT_TRUE(runners[0]->Owner().IsPersistent());

    bool ran = false;
    MainThreadDispatcher::Dispatch([&] { ran = true; });
    platform::DestroyImmediate(runners[0]->Owner());
    // Gives the step a live runner. Without one, ran would stay false even if the old job had been
    // kept.
    MainThreadDispatcher third;  // a new runner for the rest of the run
    world.Step();
    EXPECT_FALSE(ran);
}

TEST(MainThreadDispatcher, SingletonInstanceYieldsNoneBecauseItsConstructorIsPublic)
{
    EXPECT_EQ(MainThreadDispatcher::Instance(), nullptr);
    // Asked twice to show that the first call left no instance behind.
    EXPECT_EQ(MainThreadDispatcher::Instance(), nullptr);
}

}  // namespace
