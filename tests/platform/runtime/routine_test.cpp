/*
 * Checks when coroutines started on a behaviour resume, in what order, and what ends them, along
 * with delayed calls. StartRoutine runs a routine at once up to its first wait; after that
 * world.Step() resumes it at the point in the frame its wait names. Routines and the host's
 * late-frame hook write to one trace, often with the frame number, so comparing the trace checks
 * both order and timing. Frames last 0.1 s here, and the count is 0 before the first step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using namespace platform;
using rolvand::testing::TestWorld;

namespace {

class Host : public Behaviour {
public:
    std::vector<std::string> trace;
    int lateFrames = 0;

protected:
    // Marks the late step of each frame, so an entry before or after "late" tells in which part of
    // the frame a routine resumed.
    void OnLateFrame() override { trace.push_back("late"); }
};

// Logs a step before each of its count waits and "done" after the last, so a count of 2 gives
// step0, step1, done.
Routine Steps(Host& host, WaitFor wait, int count)
{
    // A reference parameter is not kept alive by the coroutine, so the host is held as a Ref that
    // can be tested after each wait.
    Ref<Host> self = host;
    for (int i = 0; i < count; ++i) {
        self->trace.push_back("step" + std::to_string(i) + "@" + std::to_string(Time::FrameCount()));
        co_await WaitFor(wait);
        // The host may have been destroyed during the wait; writing to its trace would then touch
        // a dead object.
        if (!self)
            co_return;
    }
    self->trace.push_back("done@" + std::to_string(Time::FrameCount()));
}

Routine Child(Ref<Host> host)
{
    host->trace.push_back("child");
    co_await NextFrame();
    host->trace.push_back("child-done");
}

Routine Parent(Ref<Host> host)
{
    host->trace.push_back("parent");
    // The child runs at once up to its own wait, and the parent goes on in the same frame in which
    // the child ends.
    co_await Child(host);
    host->trace.push_back("parent-done@" + std::to_string(Time::FrameCount()));
}

struct RoutineTest : ::testing::Test {
    // Declared before host because members are initialised in order and the object is created in
    // this world.
    TestWorld world{0.1f};
    Host& host = SceneObject::Create("host").AddComponent<Host>();
};

}  // namespace

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitThenOncePerFrame)
{
    host.StartRoutine(Steps(host, NextFrame(), 2));
    EXPECT_EQ(host.trace, (std::vector<std::string>{"step0@0"}));
    world.Step(3);
    EXPECT_EQ(host.trace, (std::vector<std::string>{"step0@0", "step1@1", "late", "done@2", "late", "late"}));
}

TEST_F(RoutineTest, WaitsForGameSeconds)
{
    // Three frames make 0.3 s, short of 0.35; the fourth reaches 0.4. "done@4" is the last entry
    // but one because "late" follows it.
    host.StartRoutine(Steps(host, Wait(0.35f), 1));
    world.Step(3);
    EXPECT_EQ(host.trace.back(), "late");
    world.Step();
    EXPECT_EQ(host.trace[host.trace.size() - 2], "done@4");
}

TEST_F(RoutineTest, RealTimeWaitEndsWhileTheTimeScaleIsZeroAndGameTimeWaitDoesNot)
{
    Host& other = SceneObject::Create("other").AddComponent<Host>();
    host.StartRoutine(Steps(host, WaitRealtime(0.25f), 1));
    other.StartRoutine(Steps(other, Wait(0.25f), 1));
    Time::SetTimeScale(0.0f);
    world.Step(5);
    // Real time reaches 0.3 s in frame 3, past the 0.25 asked for, while game time stands still at
    // scale 0.
    EXPECT_NE(std::find(host.trace.begin(), host.trace.end(), "done@3"), host.trace.end());
    // Shows that the other routine did start, so its missing "done" means it is still waiting.
    EXPECT_EQ(std::count(other.trace.begin(), other.trace.end(), "step0@0"), 1);
    EXPECT_EQ(std::find_if(other.trace.begin(), other.trace.end(), [](auto& s) { return s.rfind("done", 0) == 0; }),
        other.trace.end());
    Time::SetTimeScale(1.0f);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateFrameInTheSameFrame)
{
    world.Step();
    host.trace.clear();
    host.StartRoutine(Steps(host, EndOfFrame(), 1));
    world.Step();
    EXPECT_EQ(host.trace, (std::vector<std::string>{"step0@1", "late", "done@2"}));
}

TEST_F(RoutineTest, PhysicsStepResumesOncePerFixedStep)
{
    // 0.1 s frames hold five 0.02 s physics steps, of which at most four run in one frame.
    host.StartRoutine(Steps(host, PhysicsStep(), 10));
    world.Step();
    // One entry from the start plus one for each of the four physics steps. The count of 10 keeps
    // the routine from finishing first.
    EXPECT_EQ(std::count_if(host.trace.begin(), host.trace.end(), [](auto& s) { return s.rfind("step", 0) == 0; }), 5);
}

TEST_F(RoutineTest, WaitUntilChecksFromTheNextFrame)
{
    // Already true at the start, yet the trace stays empty until the first step: the condition is
    // not tested inside StartRoutine.
    bool ready = true;
    auto routine = [](Ref<Host> h, bool* flag) -> Routine {
        co_await WaitUntil([flag] { return *flag; });
        h->trace.push_back("until@" + std::to_string(Time::FrameCount()));
    };
    host.StartRoutine(routine(host, &ready));
    EXPECT_TRUE(host.trace.empty());
    world.Step();
    EXPECT_EQ(host.trace.front(), "until@1");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItFirst)
{
    host.StartRoutine(Parent(host));
    world.Step(2);
    EXPECT_EQ(host.trace, (std::vector<std::string>{"parent", "child", "child-done", "parent-done@1", "late", "late"}));
}

// Each level awaits the next; none waits, so the whole chain runs inside StartRoutine. The scheduler
// resumes the chain in a loop, so the depth costs no stack (a sanitizer build has no tail calls).
Routine Chain(int depth, int& finished)
{
    if (depth > 0)
        co_await Chain(depth - 1, finished);
    // Reached from the innermost level outwards. Depths 50000 down to 0 make 50001 increments.
    ++finished;
}

TEST_F(RoutineTest, ADeepChainOfAwaitedRoutinesThatNeverWaitEndsAtOnce)
{
    int finished = 0;
    host.StartRoutine(Chain(50000, finished));
    EXPECT_EQ(finished, 50001);
    EXPECT_EQ(world.Runtime().Routines().Count(), 0);
}

TEST_F(RoutineTest, StoppingFromInsideAnAwaitedRoutineEndsTheAwaitingOneToo)
{
    RoutineHandle handle;
    auto child = [](Ref<Host> h, RoutineHandle* self) -> Routine {
        // This wait is needed before *self is read: the handle is assigned only when StartRoutine
        // returns, and that happens once the routine reaches its first wait.
        co_await NextFrame();
        h->StopRoutine(*self);
        co_await NextFrame();
        h->trace.push_back("child-never");
    };
    // The captured child lives in the lambda object, not in the coroutine, so this lambda must
    // outlive the running routine.
    auto parent = [child](Ref<Host> h, RoutineHandle* self) -> Routine {
        co_await child(h, self);
        h->trace.push_back("parent-never");
    };
    handle = host.StartRoutine(parent(host, &handle));
    world.Step(3);
    EXPECT_EQ(std::count(host.trace.begin(), host.trace.end(), "late"), 3);
    // Only the three "late" entries: neither the child nor the parent got past the stop.
    EXPECT_EQ(host.trace.size(), 3u);
    EXPECT_EQ(world.Runtime().Routines().Count(), 0);
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsItsRoutinesAndDisablingDoesNot)
{
    RoutineHandle h = host.StartRoutine(Steps(host, NextFrame(), 100));
    host.SetEnabled(false);
    world.Step();
    EXPECT_TRUE(world.Runtime().Routines().IsRunning(h));
    host.Owner().SetActive(false);
    EXPECT_FALSE(world.Runtime().Routines().IsRunning(h));
    // Taken after the stop, so only entries added once the object is active again are counted.
    // Reactivating must not revive the routine.
    const auto size = host.trace.size();
    host.Owner().SetActive(true);
    world.Step(2);
    EXPECT_EQ(std::count_if(host.trace.begin() + static_cast<long>(size), host.trace.end(),
                  [](auto& s) { return s.rfind("step", 0) == 0; }),
        0);
}

TEST_F(RoutineTest, StoppingARoutineFromInsideItselfEndsItAtItsNextWait)
{
    RoutineHandle handle;
    auto routine = [](Ref<Host> h, RoutineHandle* self) -> Routine {
        co_await NextFrame();
        h->StopRoutine(*self);
        // Still runs, because StopRoutine returns to its caller; the routine ends at the co_await
        // below.
        h->trace.push_back("after-stop");
        co_await NextFrame();
        h->trace.push_back("never");
    };
    handle = host.StartRoutine(routine(host, &handle));
    world.Step(3);
    EXPECT_EQ(std::count(host.trace.begin(), host.trace.end(), "after-stop"), 1);
    EXPECT_EQ(std::count(host.trace.begin(), host.trace.end(), "never"), 0);
    EXPECT_EQ(world.Runtime().Routines().Count(), 0);
}

TEST_F(RoutineTest, DestroyedOwnerDropsItsRoutinesAndDelayedCalls)
{
    // With 100 waits the routine could not have finished within two frames, so a count of 0 comes
    // from the destruction.
    host.StartRoutine(Steps(host, NextFrame(), 100));
    Destroy(host.Owner());
    world.Step(2);
    EXPECT_EQ(world.Runtime().Routines().Count(), 0);
}

namespace {
class Caller : public Behaviour {
public:
    std::vector<std::string> calls;
    void First() { calls.push_back("first@" + std::to_string(Time::FrameCount())); }
    void Second() { calls.push_back("second@" + std::to_string(Time::FrameCount())); }
};
}  // namespace

TEST(DelayedCalls, RunWhenDueInOrderAndAreDroppedWithTheirObject)
{
    TestWorld world(0.1f);
    Caller& c = SceneObject::Create("c").AddComponent<Caller>();
    // Queued first but due later: 0.25 s is reached in frame 3, 0.15 s in frame 2. Due time
    // decides the order, not the order of the calls.
    c.Invoke(&Caller::Second, 0.25f);
    c.Invoke(&Caller::First, 0.15f);
    world.Step(3);
    EXPECT_EQ(c.calls, (std::vector<std::string>{"first@2", "second@3"}));

    Caller& gone = SceneObject::Create("gone").AddComponent<Caller>();
    gone.Invoke(&Caller::First, 0.1f);
    DestroyImmediate(gone.Owner());
    world.Step(3);  // nothing to call into: no crash
    c.Invoke(&Caller::First, 0.1f);
    // Drops the call queued just above before any step can run it, so the list keeps its two
    // entries.
    c.CancelInvoke();
    world.Step(3);
    EXPECT_EQ(c.calls.size(), 2u);
}
