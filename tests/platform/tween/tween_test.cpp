/*
 * Plays tweens on scene objects in a world stepped by hand, and checks the values, callbacks and
 * handles they leave behind. Each test builds its own world with a fixed frame length, starts
 * tweens through the static Tween calls, and advances a counted number of frames, since the checks
 * depend on exact tween times. Transforms, renderers and the camera are read back directly, while
 * lambdas count callbacks in locals captured by reference. Those locals and objects must therefore
 * outlive the stepping. Expected numbers follow from the easing curve: tests that set no ease get
 * the default quadratic ease-out, and the others mostly ask for linear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/graphics/camera.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/tween/tween_engine.h"
#include "tests/support/test_world.h"

using namespace platform;

namespace {

// A power of two, so that whole frames add up to exact seconds.
constexpr float FRAME = 1.0f / 64.0f;

// Rounds to the nearest frame, so Frames(0.5f) is 32. A time that is no multiple of 1/64 s is
// moved to a neighbouring frame: 0.3 s is 19.2 frames and becomes 19. Times that must be hit
// exactly should be multiples of FRAME.
int Frames(float seconds) { return static_cast<int>(std::lround(seconds / FRAME)); }

// Heading about +y in degrees, 0..360, from the object's forward.
float Yaw(const Transform& t)
{
    // Only the x and z parts count, so the result means little for an object that looks straight
    // up or down. atan2 gives -180..180 with 0 at +z, and a negative angle is raised by a full
    // turn: -10 becomes 350.
    const glm::vec3 f = t.Forward();
    float deg = glm::degrees(std::atan2(f.x, f.z));
    return deg < 0.0f ? deg + 360.0f : deg;
}

// Compares each component by itself, so a failure shows which axis is off. The checks do not stop
// the calling test.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Tween, MoveEasesOutQuadByDefaultAndCompletesOnceAtItsDuration)
{
    rolvand::testing::TestWorld world(FRAME);
    SceneObject& o = SceneObject::Create("Mover");
    int completed = 0;
    Tween t = Tween::Move(o.GetTransform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++completed; });

    // Halfway through, the quadratic ease-out has covered 1 - (1 - 0.5)² = 0.75 of the way, which
    // is 7.5 of 10.
    world.Step(Frames(0.5f));
    EXPECT_NEAR(o.GetTransform().Position().x, 7.5f, 1e-4f);
    EXPECT_TRUE(t.IsActive());
    // Stops at frame 63 of 64, one short of the end, so the next single step must be the one that
    // completes the tween.
    world.Step(Frames(0.5f) - 1);
    EXPECT_EQ(completed, 0);
    world.Step();
    EXPECT_FLOAT_EQ(o.GetTransform().Position().x, 10.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    // Further frames must not call OnComplete a second time.
    world.Step(10);
    EXPECT_EQ(completed, 1);
}

TEST(Tween, StartValueIsReadWhenTheDelayEnds)
{
    rolvand::testing::TestWorld world(FRAME);
    SceneObject& o = SceneObject::Create("Mover");
    Tween::MoveLocalY(o.GetTransform(), 10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);

    world.Step(Frames(0.25f));
    EXPECT_FLOAT_EQ(o.GetTransform().LocalPosition().y, 0.0f);
    o.GetTransform().SetLocalPosition({3, 4, 5});  // moved by someone else during the delay
    // The first 16 frames use up the rest of the delay and the next 32 play half of the move. With
    // the start read as 4 only then, y is 4 + (10 - 4) * 0.5 = 7; a start of 0 read at creation
    // would give 5. x and z keep the values set during the delay, because the tween drives y
    // alone.
    world.Step(Frames(0.25f) + Frames(0.5f));
    ExpectNear(o.GetTransform().LocalPosition(), {3, 7, 5});
}

TEST(Tween, LoopTypesPlayRestartYoyoAndIncrementalLoops)
{
    // A point in time since the tween's start, in seconds, and the local x expected there. Samples
    // must be in rising order, because the test only steps forward by the difference. With loops
    // of 0.5 s, 0.625 s is a quarter into the second loop: restart gives 0.25, yoyo on its way
    // back 0.75, and incremental 1 + 0.25 = 1.25.
    struct Sample {
        float time;
        float x;
    };
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        std::vector<Sample> samples;
        float end;
    } cases[] = {
        {"restart", LoopType::Restart, 3, {{0.25f, 0.5f}, {0.625f, 0.25f}, {1.375f, 0.75f}}, 1.0f},
        {"yoyo", LoopType::Yoyo, 3, {{0.25f, 0.5f}, {0.625f, 0.75f}, {1.375f, 0.75f}}, 1.0f},
        {"yoyo, even count ends at the start", LoopType::Yoyo, 2, {{0.875f, 0.25f}}, 0.0f},
        {"incremental", LoopType::Incremental, 3, {{0.25f, 0.5f}, {0.625f, 1.25f}, {1.375f, 2.75f}}, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so no tween or object carries over from the one before.
        rolvand::testing::TestWorld world(FRAME);
        SceneObject& o = SceneObject::Create("Looper");
        int steps = 0, completed = 0;
        Tween::MoveLocalX(o.GetTransform(), 1.0f, 0.5f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++completed; });
        float now = 0.0f;
        for (const Sample& s : c.samples) {
            world.Step(Frames(s.time - now));
            now = s.time;
            EXPECT_NEAR(o.GetTransform().LocalPosition().x, s.x, 1e-4f) << "at " << s.time;
        }
        // Runs a quarter of a second past the last loop, so the value must also hold after the
        // end. For three loops this is 1.75 s in total, less the time already played.
        world.Step(Frames(0.5f * c.loops + 0.25f - now));
        EXPECT_NEAR(o.GetTransform().LocalPosition().x, c.end, 1e-4f);
        EXPECT_EQ(steps, c.loops);
        EXPECT_EQ(completed, 1);
    }
}

TEST(Tween, IncrementalForeverRotationTurnsOnceEveryHalfSecond)
{
    rolvand::testing::TestWorld world(FRAME);
    SceneObject& o = SceneObject::Create("Fever");
    Tween spin = Tween::RotateLocal(o.GetTransform(), {0, 360, 0}, 0.5f, RotateMode::FastBeyond360)
                     .SetEase(Ease::Linear)
                     .SetLoops(-1, LoopType::Incremental);

    // Every frame turns the same 360 / 32 degrees, across loop ends too: no stall and no jump back.
    float last = Yaw(o.GetTransform());
    for (int frame = 1; frame <= Frames(1.5f); ++frame) {
        world.Step();
        // Adding a turn before fmod keeps the difference positive where the yaw wraps: from 348.75
        // to 0 it is -348.75 + 360 = 11.25 degrees.
        const float turned = std::fmod(Yaw(o.GetTransform()) - last + 360.0f, 360.0f);
        // Fatal on purpose: after one wrong frame the following ones would only repeat the
        // failure.
        ASSERT_NEAR(turned, 360.0f / 32.0f, 1e-2f) << "frame " << frame;
        last = Yaw(o.GetTransform());
    }
    EXPECT_EQ(spin.CompletedLoops(), 3);

    // With the 96 frames already played this makes 648 frames. That is 20 whole loops of 32 frames
    // and 8 frames more, a quarter turn, hence 90 degrees.
    world.Step(Frames(8.5f) + Frames(0.125f));  // 10.125 s
    EXPECT_NEAR(Yaw(o.GetTransform()), 90.0f, 1e-2f);
    EXPECT_EQ(spin.CompletedLoops(), 20);
    EXPECT_TRUE(spin.IsActive());
}

TEST(Tween, RotateModesChooseTheirWayFromTheStart)
{
    struct Case {
        const char* name;
        RotateMode mode;
        glm::vec3 end;
        float yawAtQuarter;
        float yawAtHalf;
        float yawAtEnd;
    } cases[] = {
        // From 350°: the shortest way to 10° goes through 0°.
        {"fast", RotateMode::Fast, {0, 10, 0}, 355.0f, 0.0f, 10.0f},
        // The whole difference of the angles: 340° back through 180°.
        {"beyond 360", RotateMode::FastBeyond360, {0, 10, 0}, 265.0f, 180.0f, 10.0f},
        {"beyond 360, more than a turn", RotateMode::FastBeyond360, {0, 350 + 720, 0}, 170.0f, 350.0f, 350.0f},
        {"added about the axis", RotateMode::LocalAxisAdd, {0, 40, 0}, 0.0f, 10.0f, 30.0f},
    };
    // All cases start at a yaw of 350 and run linearly for one second. Adding 720 to that start
    // gives 350 + 180 = 530 at a quarter, seen as 170, and 350 + 360 = 710 at half, seen as 350.
    // LocalAxisAdd takes its 40 degrees as an amount to turn, not as a target, and so ends at 390,
    // seen as 30.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rolvand::testing::TestWorld world(FRAME);
        SceneObject& o = SceneObject::Create("Turner");
        o.GetTransform().SetEulerAngles({0, 350, 0});
        Tween::Rotate(o.GetTransform(), c.end, 1.0f, c.mode).SetEase(Ease::Linear);
        world.Step(Frames(0.25f));
        // Shifting by half a degree around the fmod moves the wrap away from 0. A yaw of 359.999
        // reads as -0.001 and still compares as near 0.
        EXPECT_NEAR(std::fmod(Yaw(o.GetTransform()) + 0.5f, 360.0f) - 0.5f, c.yawAtQuarter, 1e-2f);
        world.Step(Frames(0.25f));
        EXPECT_NEAR(std::fmod(Yaw(o.GetTransform()) + 0.5f, 360.0f) - 0.5f, c.yawAtHalf, 1e-2f);
        world.Step(Frames(0.5f));
        EXPECT_NEAR(std::fmod(Yaw(o.GetTransform()) + 0.5f, 360.0f) - 0.5f, c.yawAtEnd, 1e-2f);
    }
}

TEST(Tween, AdditiveRotationTurnsAboutTheObjectsOwnOrTheWorldsAxis)
{
    // The order of the product picks the axis: a turn multiplied on the right acts in the object's
    // own frame, one on the left in the world's. From this start the local turn points forward
    // along the world's +y, the world turn along its +x, so the two modes cannot be mistaken for
    // each other.
    const glm::quat start = Transform::EulerToQuat({0, 0, 90});  // rolled: its own y is the world's -x
    const glm::quat quarterY = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    struct Case {
        RotateMode mode;
        glm::quat expected;
    } cases[] = {{RotateMode::LocalAxisAdd, start * quarterY}, {RotateMode::WorldAxisAdd, quarterY * start}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        rolvand::testing::TestWorld world(FRAME);
        SceneObject& o = SceneObject::Create("Turner");
        o.GetTransform().SetRotation(start);
        Tween::Rotate(o.GetTransform(), {0, 90, 0}, 0.5f, c.mode);
        world.Step(Frames(0.5f));
        // Forward alone would leave the roll about it unchecked, so up is compared as well.
        ExpectNear(o.GetTransform().Forward(), c.expected * glm::vec3(0, 0, 1));
        ExpectNear(o.GetTransform().Up(), c.expected * glm::vec3(0, 1, 0));
    }
}

TEST(Tween, TweenOfADestroyedTargetIsDroppedWithoutItsCallbacks)
{
    rolvand::testing::TestWorld world(FRAME);
    SceneObject& a = SceneObject::Create("Gone");
    SceneObject& b = SceneObject::Create("GoneFromItsOwnCallback");
    SceneObject& c = SceneObject::Create("Stays");
    int called = 0;
    Tween ta = Tween::Scale(a.GetTransform(), 2.0f, 1.0f).OnComplete([&] { ++called; }).OnKill([&] { ++called; });
    // Loops without end, so nothing but the loss of its target can finish it. The first loop ends
    // after 0.25 s and its callback destroys the target while the engine is still handling that
    // tween.
    Tween tb = Tween::MoveX(b.GetTransform(), 1.0f, 0.25f).SetLoops(-1).OnStepComplete([&] { Destroy(b); });
    Tween tc = Tween::MoveX(c.GetTransform(), 1.0f, 1.0f);

    world.Step(Frames(0.5f));
    // Halfway through its one-second tween, which leaves neither OnComplete nor OnKill called.
    DestroyImmediate(a);
    world.Step(Frames(1.0f));

    EXPECT_EQ(called, 0);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    EXPECT_FALSE(tc.IsActive());  // finished normally
    EXPECT_FLOAT_EQ(c.GetTransform().Position().x, 1.0f);
    EXPECT_EQ(TweenEngine::Current().ActiveCount(), 0);
    ta.Kill(true);  // a handle to a dropped tween ignores calls
    EXPECT_EQ(called, 0);
}

TEST(Tween, KillStopsWhereItIsOrCompletesToTheEnd)
{
    struct Case {
        bool complete;
        int loops;
        float x;
        int completed;
    } cases[] = {{false, 1, 7.5f, 0}, {true, 1, 10.0f, 1}, {true, 2, 10.0f, 1}, {true, -1, 10.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "complete " << c.complete << ", loops " << c.loops);
        rolvand::testing::TestWorld world(FRAME);
        SceneObject& o = SceneObject::Create("Mover");
        int completed = 0, killed = 0;
        // An endless yoyo has no natural last value; completing it by Kill is expected to put it
        // at the target, 10.
        Tween t = Tween::MoveX(o.GetTransform(), 10.0f, 1.0f)
                      .SetLoops(c.loops, LoopType::Yoyo)
                      .OnComplete([&] { ++completed; })
                      .OnKill([&] { ++killed; });
        world.Step(Frames(0.5f));
        t.Kill(c.complete);
        // An even yoyo count ends where it began, so the completed two-loop case expects 0 here
        // instead of the row's x.
        EXPECT_NEAR(o.GetTransform().Position().x, c.loops == 2 && c.complete ? 0.0f : c.x, 1e-4f);
        // Steps on after the kill to show that neither callback comes again. OnKill is expected
        // once in each case, completed or not.
        world.Step(Frames(1.0f));
        EXPECT_EQ(completed, c.completed);
        EXPECT_EQ(killed, 1);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST(Tween, KillTweensOfATargetLeavesOthersRunning)
{
    rolvand::testing::TestWorld world(FRAME);
    SceneObject& a = SceneObject::Create("A");
    SceneObject& b = SceneObject::Create("B");
    Tween::MoveX(a.GetTransform(), 1.0f, 1.0f);
    Tween::Scale(a.GetTransform(), 2.0f, 1.0f);
    Tween tb = Tween::MoveX(b.GetTransform(), 1.0f, 1.0f);
    // One frame first, so the tweens are already running when they are killed.
    world.Step();
    // The count covers both tweens of the transform, the move and the scale alike.
    EXPECT_EQ(Tween::KillTweensOf(a.GetTransform()), 2);
    EXPECT_TRUE(tb.IsActive());
    world.Step();
    EXPECT_EQ(TweenEngine::Current().ActiveCount(), 1);
}

TEST(Tween, TimeScaleIndependentTweenRunsOnRealTime)
{
    rolvand::testing::TestWorld world(FRAME);
    SceneObject& game = SceneObject::Create("GameTime");
    SceneObject& real = SceneObject::Create("RealTime");
    Tween::MoveX(game.GetTransform(), 1.0f, 1.0f).SetEase(Ease::Linear);
    Tween::MoveX(real.GetTransform(), 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    // At scale 0 the game clock stands still. The 32 frames still pass in real time, which takes
    // the tween with SetUpdate(true) to half its way. The scale is set by a static call, not on
    // this world, so it goes back to 1 before the test ends.
    Time::SetTimeScale(0.0f);
    world.Step(Frames(0.5f));
    Time::SetTimeScale(1.0f);
    EXPECT_FLOAT_EQ(game.GetTransform().Position().x, 0.0f);
    EXPECT_NEAR(real.GetTransform().Position().x, 0.5f, 1e-4f);
}

TEST(Tween, CallbacksMayStartTheNextTweenWhichMovesFromTheNextFrame)
{
    rolvand::testing::TestWorld world(FRAME);
    SceneObject& o = SceneObject::Create("Chained");
    Transform& t = o.GetTransform();
    Tween::MoveX(t, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        Tween::MoveX(t, 0.0f, 0.5f).SetEase(Ease::Linear);
    });
    // The first tween completes on the last of these frames and its callback starts the second. x
    // must still be exactly 1, so the new tween may not move in the frame that created it.
    world.Step(Frames(0.5f));
    EXPECT_FLOAT_EQ(t.Position().x, 1.0f);
    // Sixteen frames are half of the second tween. Had it already played one in the frame that
    // started it, x would be about 0.469 instead of 0.5.
    world.Step(Frames(0.25f));
    EXPECT_NEAR(t.Position().x, 0.5f, 1e-4f);
}

TEST(Tween, RendererColourAndFieldOfView)
{
    rolvand::testing::TestWorld world(FRAME);
    SceneObject& a = SceneObject::Create("Tinted");
    SceneObject& b = SceneObject::Create("SameColour");
    auto& ra = a.AddComponent<MeshRenderer>();
    auto& rb = b.AddComponent<MeshRenderer>();
    Camera& camera = SceneObject::Create("Camera").AddComponent<Camera>();
    camera.FieldOfView = 60.0f;

    Tween::Color(ra, {0.5f, 0.5f, 0.5f, 1.0f}, 1.0f).SetEase(Ease::Linear);
    Tween::FieldOfView(camera, 80.0f, 1.0f);
    // Halfway the linear red is 1 - 0.5 * 0.5 = 0.75. The field of view has the default ease-out
    // and is already at 60 + 20 * 0.75 = 75.
    world.Step(Frames(0.5f));
    EXPECT_NEAR(ra.MaterialInstance().GetColor().r, 0.75f, 1e-4f);
    EXPECT_NEAR(camera.FieldOfView, 75.0f, 1e-3f);
    EXPECT_EQ(rb.SharedMaterial().GetColor(), Color::White());  // only the tweened renderer's own material
    world.Step(Frames(0.5f));
    EXPECT_EQ(ra.MaterialInstance().GetColor(), Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_FLOAT_EQ(camera.FieldOfView, 80.0f);
}
