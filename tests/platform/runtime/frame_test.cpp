#include <gtest/gtest.h>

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

}  // namespace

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
