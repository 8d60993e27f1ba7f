#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using namespace platform;
using rolvand::testing::TestWorld;

namespace {

class StepCounter : public Behaviour {
public:
    int physicsSteps = 0;
    float physicsDelta = 0;
    bool paused = false;

protected:
    void OnPhysicsStep() override
    {
        ++physicsSteps;
        physicsDelta = Time::DeltaTime();
    }
    void OnAppPause(bool p) override { paused = p; }
};

// Each writes the hooks it overrides to one log, by name, so the order the runtime calls them in shows.
std::vector<std::string> g_calls;

class FrameOnly : public Behaviour {
protected:
    void OnFrame() override { g_calls.push_back("F " + Owner().Name()); }
};

class LateOnly : public Behaviour {
protected:
    void OnLateFrame() override { g_calls.push_back("L " + Owner().Name()); }
};

class EveryStep : public Behaviour {
protected:
    void OnPhysicsStep() override { g_calls.push_back("P " + Owner().Name()); }
    void OnFrame() override { g_calls.push_back("F " + Owner().Name()); }
    void OnLateFrame() override { g_calls.push_back("L " + Owner().Name()); }
};

class NoStep : public Behaviour {};

// Switches itself off and on from its own OnStart, which lists it again while it starts.
class RestartsInStart : public Behaviour {
protected:
    void OnStart() override
    {
        SetEnabled(false);
        SetEnabled(true);
    }
    void OnFrame() override { g_calls.push_back("F " + Owner().Name()); }
};

// Makes an object with every step hook from inside its first frame step.
class SpawnsInFrame : public Behaviour {
protected:
    void OnFrame() override
    {
        g_calls.push_back("F " + Owner().Name());
        if (!_spawned) {
            _spawned = true;
            SceneObject::Create("late").AddComponent<EveryStep>();
        }
    }

private:
    bool _spawned = false;
};

std::vector<std::string> StepAndTakeCalls(TestWorld& world)
{
    g_calls.clear();
    world.Step();
    return g_calls;
}

}  // namespace

TEST(Frame, StepHooksRunInTheOrderTheBehavioursBecameActiveThroughDisablingAndDestroying)
{
    using Calls = std::vector<std::string>;
    TestWorld world(0.02f);  // one physics step a frame
    Behaviour& a = SceneObject::Create("a").AddComponent<FrameOnly>();
    SceneObject::Create("b").AddComponent<LateOnly>();
    Behaviour& c = SceneObject::Create("c").AddComponent<EveryStep>();
    SceneObject::Create("n").AddComponent<NoStep>();
    Behaviour& d = SceneObject::Create("d").AddComponent<FrameOnly>();
    world.Step();  // starts them; the hooks they leave empty are found out and dropped
    const Calls all = {"P c", "F a", "F c", "F d", "L b", "L c"};
    EXPECT_EQ(StepAndTakeCalls(world), all);
    EXPECT_EQ(StepAndTakeCalls(world), all);

    // Disabling one after the dropped ones takes out that one only; enabled again, it steps last.
    c.SetEnabled(false);
    EXPECT_EQ(StepAndTakeCalls(world), (Calls{"F a", "F d", "L b"}));
    c.SetEnabled(true);
    EXPECT_EQ(StepAndTakeCalls(world), (Calls{"P c", "F a", "F d", "F c", "L b", "L c"}));

    // A behaviour whose type left a hook empty does not get it back by being switched off and on.
    a.Owner().SetActive(false);
    a.Owner().SetActive(true);
    DestroyImmediate(d.Owner());
    EXPECT_EQ(StepAndTakeCalls(world), (Calls{"P c", "F c", "F a", "L b", "L c"}));
}

TEST(Frame, ABehaviourStepsOnlyOnceStartedEvenWhenItSwitchesItselfOffAndOnWhileStarting)
{
    using Calls = std::vector<std::string>;
    TestWorld world(0.02f);
    SceneObject::Create("r").AddComponent<RestartsInStart>();
    SceneObject::Create("s").AddComponent<SpawnsInFrame>();
    // r is listed again behind s by its own OnStart and still steps this frame; "late", made during the frame
    // step, is not started yet, so it gets no late step either.
    EXPECT_EQ(StepAndTakeCalls(world), (Calls{"F s", "F r"}));
    // Its first physics step comes before it starts; from its start on it takes the rest.
    EXPECT_EQ(StepAndTakeCalls(world), (Calls{"F s", "F r", "F late", "L late"}));
    EXPECT_EQ(StepAndTakeCalls(world), (Calls{"P late", "F s", "F r", "F late", "L late"}));
}

TEST(Frame, FixedStepsFollowGameTimeAndASlowFrameIsCapped)
{
    struct Case {
        float frameTime;
        float timeScale;
        int frames;
        int expectedSteps;
    } cases[] = {
        {0.02f, 1.0f, 10, 10},
        {1.0f / 60.0f, 1.0f, 60, 50},
        {0.02f, 0.5f, 10, 5},
        {0.02f, 0.0f, 10, 0},
        {0.5f, 1.0f, 3, 12},  // each long frame is cut to 0.1 s, and at most 4 steps run in one frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameTime << " x" << c.timeScale);
        TestWorld world(c.frameTime);
        StepCounter& counter = SceneObject::Create("c").AddComponent<StepCounter>();
        world.Step();  // starts it; physics steps only reach started behaviours
        counter.physicsSteps = 0;
        Time::SetTimeScale(c.timeScale);
        world.Step(c.frames);
        Time::SetTimeScale(1.0f);
        EXPECT_EQ(counter.physicsSteps, c.expectedSteps);
        if (c.expectedSteps > 0) {
            EXPECT_FLOAT_EQ(counter.physicsDelta, 0.02f);
        }
    }
}

TEST(Frame, PauseReachesActiveBehaviours)
{
    TestWorld world;
    StepCounter& counter = SceneObject::Create("c").AddComponent<StepCounter>();
    world.Runtime().AppPause(true);
    EXPECT_TRUE(counter.paused);
    world.Runtime().AppPause(false);
    EXPECT_FALSE(counter.paused);
}

TEST(Input, ATapBetweenTwoFramesShowsADownFrameThenAnUpFrame)
{
    TestWorld world;
    world.Pointer().Press({100, 200});
    world.Pointer().Release();
    world.Step();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_FALSE(Input::PointerUp());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(100, 200));
    world.Step();
    EXPECT_FALSE(Input::PointerDown());
    EXPECT_FALSE(Input::PointerHeld());
    EXPECT_TRUE(Input::PointerUp());
    world.Step();
    EXPECT_FALSE(Input::PointerUp());
}

TEST(Input, HeldFromTheDownFrameUpToButNotIncludingTheUpFrame)
{
    TestWorld world;
    world.Pointer().Press({1, 1});
    world.Step();
    world.Pointer().MoveTo({5, 5});
    world.Step();
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_FALSE(Input::PointerDown());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(5, 5));
    world.Pointer().Release();
    world.Pointer().Press({9, 9});  // lifted and put down again between two frames
    world.Step();
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_FALSE(Input::PointerHeld());
    world.Step();
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(9, 9));
}
