/*
 * Checks the damping function and the camera rig's follow modes by stepping a small simulated
 * world and reading back where the camera ends up. RigTest owns the world, a target and a camera
 * object; the zoom, dead-zone and framed fixtures build on it with a longer frame, screen bands or
 * a pushed sphere. A test wires the rig once, sets its fields, then steps. The first step fixes
 * the starting offset, so the target is moved after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "core/camera/cameraman.h"
#include "core/camera/smooth_damp.h"
#include "platform/graphics/camera.h"
#include "tests/support/test_world.h"

namespace {

using Pelmora::Core::Cameraman;
using Pelmora::Core::SmoothDamp;
using Mode = Cameraman::CameraMode;

// The four cases all run to ωt = 4, for example 2 / 0.25 × 30 / 60, where the closed form leaves
// (1 + 4)e^−4 ≈ 9 % of the way: far along the curve, yet not so settled that a wrong rate would go
// unnoticed.
TEST(SmoothDamp, ApproachesTheGoalAsACriticallyDampedSpringWithoutOvershoot)
{
    struct Case {
        float current, goal, velocity, smoothTime, dt;
        int frames;
    };
    const Case cases[] = {
        {0, 10, 0, 0.5f, 1.0f / 60, 60},
        {10, -2, 0, 0.25f, 1.0f / 60, 30},
        {0, 10, 0, 0.5f, 0.1f, 10},
        {3, 3.5f, 0, 2.0f, 0.02f, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.current) + " to " + std::to_string(c.goal) + ", smooth time " +
            std::to_string(c.smoothTime) + ", dt " + std::to_string(c.dt));
        float x = c.current;
        float v = c.velocity;
        for (int i = 0; i < c.frames; ++i) {
            const float before = x;
            x = SmoothDamp(x, c.goal, v, c.smoothTime, c.dt);
            ASSERT_LE(std::abs(x - c.goal), std::abs(before - c.goal) + 1e-6f) << "moved away at frame " << i;
            // Compares sides of the goal, not distances: from above, x must stay strictly above
            // it, so even an exact landing fails, while from below a landing passes.
            ASSERT_EQ(x > c.goal, c.current > c.goal) << "overshot at frame " << i;
        }
        // The closed form of a critically damped spring: g + (c0 − g)(1 + ωt)e^(−ωt), ω = 2 / T.
        const float omegaT = 2.0f / c.smoothTime * c.dt * c.frames;
        const float expected = c.goal + (c.current - c.goal) * (1 + omegaT) * std::exp(-omegaT);
        EXPECT_NEAR(x, expected, 0.01f * std::abs(c.current - c.goal));
    }
}

// A velocity that would carry the value past the goal within one step must not do so: 1000 units
// per second over 0.02 s would cover 20 units where 1 is left.
TEST(SmoothDamp, StepThatWouldPassTheGoalLandsOnItAtRest)
{
    struct Case {
        float current, goal, velocity, smoothTime, dt;
    };
    const Case cases[] = {
        {0, 1, 1000, 0.05f, 0.02f},  // thrown at the goal
        {2, -1, -800, 0.1f, 0.02f},
        {5, 5, 0, 0.05f, 0.02f},     // already there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.current) + " to " + std::to_string(c.goal));
        // SmoothDamp writes the new velocity back through v, so the constant case needs a local
        // copy. Anything but zero would carry the value off the goal in the next step.
        float v = c.velocity;
        EXPECT_FLOAT_EQ(SmoothDamp(c.current, c.goal, v, c.smoothTime, c.dt), c.goal);
        EXPECT_FLOAT_EQ(v, 0.0f);
    }
}

// A camera 10 units behind a target at the origin, looking along +z at a 1080 × 1920 screen.
struct RigTest : ::testing::Test {
    explicit RigTest(float frameTime = 1.0f / 60) : world(frameTime, 1, Settings()) {}
    static platform::RuntimeSettings Settings()
    {
        platform::RuntimeSettings s;
        s.maxDeltaTime = 1.0f;  // the zoom table runs 0.3 s frames
        return s;
    }

    rolvand::testing::TestWorld world;
    platform::SceneObject& target = platform::SceneObject::Create("target");
    platform::SceneObject& cameraObject = platform::SceneObject::Create("camera");
    Cameraman* rig = nullptr;

    // Places both objects and wires the rig without stepping, so a test can still change fields
    // before the first frame. Call it once per test, since it adds another Camera and Cameraman to
    // the same object.
    Cameraman& Make(Mode mode, glm::vec3 cameraAt, glm::vec3 targetAt = {0, 0, 0})
    {
        target.GetTransform().SetPosition(targetAt);
        cameraObject.GetTransform().SetPosition(cameraAt);
        cameraObject.AddComponent<platform::Camera>();
        rig = &cameraObject.AddComponent<Cameraman>();
        rig->Target = &target;
        rig->FollowMode = mode;
        return *rig;
    }
    glm::vec3 CameraAt() const { return cameraObject.GetTransform().Position(); }
    void MoveTarget(glm::vec3 p) { target.GetTransform().SetPosition(p); }
};

// The first step stores the offset (0, 5, -10). With the target at (3, 2, 4) the free axes give 3
// and 4 - 10 = -6 while y stays at 5; once released, y becomes 2 + 5 = 7, so freezing left the
// stored offset alone.
TEST_F(RigTest, StandardFollowKeepsAFrozenAxisAndFollowsTheOthers)
{
    Cameraman& r = Make(Mode::StandartFollow, {0, 5, -10});
    r.CameraConstraints.Y = true;
    world.Step();
    EXPECT_EQ(r.Offset, glm::vec3(0, 5, -10));
    MoveTarget({3, 2, 4});
    world.Step();
    EXPECT_EQ(CameraAt(), glm::vec3(3, 5, -6));
    r.CameraConstraints.Y = false;
    world.Step();
    EXPECT_EQ(CameraAt(), glm::vec3(3, 7, -6));
}

TEST_F(RigTest, OpeningStepClampsTheDistanceAndParentsByMode)
{
    platform::SceneObject& holder = platform::SceneObject::Create("holder");
    holder.GetTransform().SetPosition({1, 1, 1});
    // Make places the camera while it is under the holder, so its local position is (-1, 4, -11);
    // a detachment that kept local values would miss the expected place.
    cameraObject.GetTransform().SetParent(&holder.GetTransform(), true);
    Cameraman& r = Make(Mode::StandartFollow, {0, 5, -10});
    r.IsChild = true;
    world.Step();
    EXPECT_FALSE(r.IsChild) << "standard mode never parents";
    EXPECT_EQ(cameraObject.GetTransform().Parent(), nullptr);
    EXPECT_EQ(CameraAt(), glm::vec3(0, 5, -10));
    EXPECT_FLOAT_EQ(r.DesiredDistance, 3.0f) << "0 is clamped into the default 3..10";
    EXPECT_FLOAT_EQ(r.Distance, 3.0f);
}

TEST(CameraRig, SmoothDampModeWithIsChildBecomesAChildOfTheTargetKeepingItsPlace)
{
    rolvand::testing::TestWorld world;
    platform::SceneObject& target = platform::SceneObject::Create("target");
    target.GetTransform().SetPosition({2, 0, 0});
    platform::SceneObject& cam = platform::SceneObject::Create("camera");
    cam.GetTransform().SetPosition({2, 3, -4});
    cam.AddComponent<platform::Camera>();
    Cameraman& r = cam.AddComponent<Cameraman>();
    r.Target = &target;
    r.FollowMode = Mode::SmoothDampFollow;
    r.IsChild = true;
    // The camera is already 5 away, the length of (0, 3, -4), so the damping has nothing to move
    // and a shift could come from the reparenting alone.
    r.DesiredDistance = 5;
    world.Step();
    EXPECT_EQ(cam.GetTransform().Parent(), &target.GetTransform());
    EXPECT_NEAR(glm::distance(cam.GetTransform().Position(), glm::vec3(2, 3, -4)), 0.0f, 1e-4f);
}

TEST_F(RigTest, SmoothDampConvergesOnTheOffsetDirectionAtTheDesiredDistanceWithoutOvershoot)
{
    Cameraman& r = Make(Mode::SmoothDampFollow, {0, 3, -4});
    r.DesiredDistance = 8;
    r.Smooth = 0.2f;
    r.LookAtTarget = true;
    // The start direction (0, 3, -4) / 5 = (0, 0.6, -0.8), times the desired distance 8.
    const glm::vec3 goal(0, 4.8f, -6.4f);
    float lastY = 3;
    // 120 frames are 2 s, ten times Smooth. The checks inside the loop catch a camera that passes
    // the goal and swings back, which the end position would not show.
    for (int i = 0; i < 120; ++i) {
        world.Step();
        const glm::vec3 p = CameraAt();
        ASSERT_GE(p.y, lastY - 1e-5f) << "frame " << i;
        ASSERT_LE(p.y, goal.y + 1e-4f) << "overshot at frame " << i;
        ASSERT_GE(p.z, goal.z - 1e-4f) << "overshot at frame " << i;
        lastY = p.y;
    }
    EXPECT_NEAR(glm::distance(CameraAt(), goal), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::dot(cameraObject.GetTransform().Forward(), glm::normalize(-goal)), 1.0f, 1e-4f);
}

TEST_F(RigTest, ZoomInputOfSmoothDampModeBringsTheCameraCloser)
{
    Cameraman& r = Make(Mode::SmoothDampFollow, {0, 0, -6});
    r.DesiredDistance = 6;
    world.Step();
    r.SetZoomRange(0.2f);
    world.Step();
    EXPECT_FLOAT_EQ(r.DesiredDistance, 4.0f);
    // The dead band applies to the change from the input before: 0.205 - 0.2 = 0.005, whereas
    // 0.205 by itself is well above 0.01.
    r.SetZoomRange(0.205f);  // below the 0.01 dead band
    world.Step();
    EXPECT_FLOAT_EQ(r.DesiredDistance, 4.0f);
}

struct ZoomTest : RigTest {
    ZoomTest() : RigTest(0.3f) {}
};

// Zooming from 10 to 5 in 1 s gives a length of 10 - 5t, with t read before the frame's 0.3 s is
// added. The step at t = 0.9 leaves 5.5 and takes the timer to 1.2, past the end, so the zoom
// stops without reaching 5.
TEST_F(ZoomTest, ZoomStepsAreTakenBeforeTheTimerGrowsAndEndAtTheLastStep)
{
    Cameraman& r = Make(Mode::StandartFollow, {0, 0, -10});
    world.Step();
    r.StartZoom(5, 1);
    const float lengths[] = {10, 8.5f, 7, 5.5f};  // t = 0, 0.3, 0.6, 0.9
    for (float expected : lengths) {
        SCOPED_TRACE("expected offset length " + std::to_string(expected));
        EXPECT_TRUE(r.IsZooming());
        world.Step();
        EXPECT_NEAR(glm::length(CameraAt()), expected, 1e-4f);
        EXPECT_NEAR(glm::length(r.Offset), expected, 1e-4f);
    }
    EXPECT_FALSE(r.IsZooming());
    MoveTarget({1, 0, 0});
    world.Step();
    EXPECT_NEAR(glm::distance(CameraAt(), glm::vec3(1, 0, -5.5f)), 0.0f, 1e-4f) << "standard follow at the new offset";
}

// Dead zone: inner band 40..60 %, outer band 25..75 % of the screen on both axes.
struct DeadZoneTest : RigTest {
    // On the 1080 × 1920 screen the outer band is x 270..810 and y 480..1440, the inner one x
    // 432..648 and y 768..1152.
    Cameraman& MakeDeadZone(glm::vec3 cameraAt, glm::vec3 targetAt)
    {
        Cameraman& r = Make(Mode::DeadZoneFollow, cameraAt, targetAt);
        r.DeadZoneBoundaries.OuterHorizontal = {0.25f, 0.75f};
        r.DeadZoneBoundaries.OuterVertical = {0.25f, 0.75f};
        r.DeadZoneBoundaries.InnerHorizontal = {0.4f, 0.6f};
        r.DeadZoneBoundaries.InnerVertical = {0.4f, 0.6f};
        return r;
    }
};

// The speed is the target's movement since the last frame, which on the first frame is measured
// from the origin: (2, 0, 0) gives 2. A still target then gets the floor of 1.5 times the frame
// time, 0.025 at 1/60 s.
TEST_F(DeadZoneTest, FirstFrameSpeedIsTheTargetsDistanceFromTheOriginOrTheFloor)
{
    Cameraman& r = MakeDeadZone({2, 0, -10}, {2, 0, 0});
    world.Step();
    EXPECT_FLOAT_EQ(r.Speed, 2.0f);
    EXPECT_NEAR(r.ScreenPointObject().x, 540.0f, 1e-2f);
    world.Step();
    EXPECT_FLOAT_EQ(r.Speed, 1.5f * world.FrameTime()) << "a still target";
    EXPECT_EQ(CameraAt(), glm::vec3(2, 0, -10));
}

TEST_F(DeadZoneTest, SidewaysExitWithinTheInnerHeightStartsAndStopsFollowingInOneFrame)
{
    Cameraman& r = MakeDeadZone({0, 0, -10}, {0, 0, 0});
    world.Step();
    MoveTarget({2.5f, 0, 0});
    world.Step();
    // Guards the checks below: if 2.5 units were too few to leave the outer rectangle, a camera
    // that stays put would prove nothing.
    ASSERT_GT(r.ScreenPointObject().x, r.Outer().RightEdge) << "the target left the outer rectangle";
    EXPECT_FALSE(r.IsFollowing());
    EXPECT_EQ(CameraAt(), glm::vec3(0, 0, -10));
}

TEST_F(DeadZoneTest, OutsideTheInnerBandOnBothAxesTheCameraStepsByTheTargetsDisplacement)
{
    Cameraman& r = MakeDeadZone({2, 0, -10}, {2, 0, 0});
    world.Step();
    // This makes the way to the desired place (2.5, 4, 4), about 6.18 long, longer than the
    // target's displacement of about 4.72. Otherwise the two would be equal, and a jump straight
    // to the goal would look like a step of the right length.
    cameraObject.GetTransform().SetPosition({2, 0, -14});  // knocked back by something else
    MoveTarget({4.5f, 4, 0});
    world.Step();
    EXPECT_TRUE(r.IsFollowing());
    const glm::vec3 from(2, 0, -14);
    const glm::vec3 desired(4.5f, 4, -10);
    const float displacement = glm::length(glm::vec3(2.5f, 4, 0));
    EXPECT_FLOAT_EQ(r.Speed, displacement);
    EXPECT_NEAR(glm::distance(CameraAt(), from), displacement, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(CameraAt() - from), glm::normalize(desired - from)), 1.0f, 1e-5f);
}

}  // namespace

// Framed follow over a target with a sphere pushed in front of it, as a character with its ball: the sphere's
// diameter is the framing size, its centre sits a quarter unit plus its radius ahead (twice that for a target
// grown to twice its size), and the point to keep in sight is the target's head.
struct FramedTest : RigTest {
    struct Pushed {
        float size;      // the sphere's diameter
        float grown;     // the target's scale
        glm::vec3 heading;
    };

    Cameraman& MakeFramed()
    {
        Cameraman& r = Make(Mode::FramedFollow, {0, 9, -8});
        world.Step();
        return r;
    }
    // The sphere's lowest point is level with the target's position, hence the radius added to y.
    // The gap of 0.25 grows with the target but the radius does not: size 3 and grown 2 put the
    // centre 0.5 + 1.5 = 2 ahead.
    glm::vec3 Centre(const Pushed& p) const
    {
        const glm::vec3 at = target.GetTransform().Position();
        return at + glm::normalize(p.heading) * (p.grown * 0.25f + p.size * 0.5f) + glm::vec3(0, p.size * 0.5f, 0);
    }
    glm::vec3 Head(const Pushed& p) const { return target.GetTransform().Position() + glm::vec3(0, 1.45f * p.grown, 0); }
    // Gives the rig the sphere's size and the point to keep in sight anew before each step. It
    // needs the rig made by MakeFramed and a heading that is not zero, which could not be
    // normalised.
    void Hold(const Pushed& p, int frames)
    {
        target.GetTransform().SetForward(glm::normalize(p.heading));
        for (int i = 0; i < frames; ++i) {
            rig->SetFraming(p.size);
            rig->KeepVisible(Head(p), Centre(p), p.size * 0.5f);
            world.Step();
        }
    }
    bool OnScreen(glm::vec3 world) const
    {
        const glm::vec3 s = cameraObject.GetComponent<platform::Camera>()->WorldToScreenPoint(world);
        // The depth test is needed because a point behind the camera can still project to x and y
        // inside the screen.
        return s.z > 0 && s.x >= 0 && s.x <= 1080 && s.y >= 0 && s.y <= 1920;
    }
    // How far the line of sight from the camera to `point` passes from the sphere's surface (negative: through it).
    float SightClearance(glm::vec3 point, glm::vec3 centre, float radius) const
    {
        const glm::vec3 eye = CameraAt();
        const glm::vec3 way = point - eye;
        // The place on the line of sight nearest the sphere's centre, as a fraction of the way.
        // The clamp keeps it between the ends: a sphere at 12 behind a point at 10 would give 1.2
        // and counts as 1. The point must not coincide with the camera, or this divides by zero.
        const float t = std::clamp(glm::dot(centre - eye, way) / glm::dot(way, way), 0.0f, 1.0f);
        return glm::distance(eye + way * t, centre) - radius;
    }
};

// The rig is not reset between cases: each starts from the view the last one left and gets 120
// frames, 2 s, to settle before it is judged. Ten pairs of size and scale with five headings make
// 50 cases.
TEST_F(FramedTest, TheTargetAndTheSphereInFrontOfItStayInViewAndTheSphereNeverHidesTheTarget)
{
    MakeFramed();
    const glm::vec3 headings[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, -1}, {1, 0, -0.3f}};
    for (const float grown : {1.0f, 2.0f}) {
        for (const float size : {0.6f, 1.2f, 2.0f, 3.0f, 4.5f, 6.0f}) {
            if (grown == 1.0f && size > 3.0f)
                continue;  // only a grown target pushes the biggest spheres
            for (const glm::vec3 heading : headings) {
                const Pushed p{size, grown, heading};
                SCOPED_TRACE(testing::Message() << "size " << size << ", grown " << grown << ", heading "
                                                << heading.x << "," << heading.z);
                Hold(p, 120);
                EXPECT_GT(SightClearance(Head(p), Centre(p), size * 0.5f), 0.0f) << "the sphere hides the head";
                for (const glm::vec3 point : {target.GetTransform().Position(), Head(p), Centre(p),
                         Centre(p) + glm::vec3(0, size * 0.5f, 0)})
                    EXPECT_TRUE(OnScreen(point)) << point.x << "," << point.y << "," << point.z;
            }
        }
    }
}

TEST_F(FramedTest, ABiggerSpherePullsTheCameraBackSmoothly)
{
    Cameraman& r = MakeFramed();
    Hold({0.6f, 1.0f, {0, 0, 1}}, 60);
    const float nearDistance = glm::distance(CameraAt(), target.GetTransform().Position());
    glm::vec3 last = CameraAt();
    float largestStep = 0.0f;
    for (int i = 0; i < 120; ++i) {
        Hold({3.0f, 1.0f, {0, 0, 1}}, 1);
        largestStep = std::max(largestStep, glm::distance(CameraAt(), last));
        last = CameraAt();
    }
    EXPECT_GT(glm::distance(CameraAt(), target.GetTransform().Position()), nearDistance + 5.0f);
    EXPECT_LT(largestStep, 0.6f) << "no jump from one frame to the next";
    // 2.4 / 3.4 ≈ 0.71, so the distance should have settled about 71 % of the way from
    // FramingDistance.x to FramingDistance.y.
    EXPECT_NEAR(r.FramedDistance(), r.FramingDistance.x + (r.FramingDistance.y - r.FramingDistance.x) * (2.4f / 3.4f), 0.05f);
}

// Screen y grows upwards and 960 is mid-height. The camera starts at z = -8, so heading +z leads
// away from it and puts the target in the lower half; turning round must raise it by more than 100
// pixels.
TEST_F(FramedTest, TheViewLooksAheadTheWayTheTargetFaces)
{
    MakeFramed();
    const platform::Camera& cam = *cameraObject.GetComponent<platform::Camera>();
    Hold({0.6f, 1.0f, {0, 0, 1}}, 120);
    const float facingAway = cam.WorldToScreenPoint(target.GetTransform().Position()).y;
    Hold({0.6f, 1.0f, {0, 0, -1}}, 120);
    const float facingTheCamera = cam.WorldToScreenPoint(target.GetTransform().Position()).y;
    // Walking towards the camera, more of the way behind (where chasers come from) is in view below the target.
    EXPECT_GT(facingTheCamera, facingAway + 100.0f);
    EXPECT_LT(facingAway, 960.0f) << "walking on, the road ahead fills the upper screen";
}

TEST_F(RigTest, AShakeDiesAwayAndLeavesTheFollowWhereItWas)
{
    Cameraman& r = Make(Mode::StandartFollow, {0, 5, -10});
    r.DesiredDistance = glm::length(glm::vec3(0, 5, -10));
    world.Step();
    // The smooth-damp mode starts from where the camera is: a shake must not stay in its position.
    for (const Mode mode : {Mode::StandartFollow, Mode::SmoothDampFollow}) {
        SCOPED_TRACE(static_cast<int>(mode));
        r.FollowMode = mode;
        // Lets the mode settle first, or its own movement would be measured as shake.
        world.Step(120);
        const glm::vec3 rest = CameraAt();
        r.Shake(0.3f, 0.25f);
        r.Shake(0.1f, 1.0f);  // a weaker one while the first runs changes nothing
        float largest = 0.0f;
        // 30 frames are 0.5 s, past the first shake's 0.25 s but short of the weaker one's 1 s, so
        // zero amplitude afterwards shows that the second call was dropped, not kept for later.
        for (int i = 0; i < 30; ++i) {
            world.Step();
            largest = std::max(largest, glm::distance(CameraAt(), rest));
            EXPECT_LE(glm::distance(CameraAt(), rest), 0.3f * 1.42f + 1e-3f);
        }
        EXPECT_GT(largest, 0.05f);
        EXPECT_FLOAT_EQ(r.ShakeAmplitude(), 0.0f);
        world.Step();
        EXPECT_LT(glm::distance(CameraAt(), rest), 1e-3f);
    }
}
