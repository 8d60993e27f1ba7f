/*
 * Runs rigid bodies through a small test world and compares speeds and positions with figures
 * worked out by hand. A test first creates its TestWorld, then places objects with a body and a
 * collider, steps the world and reads the body back. Where code must act inside the physics step,
 * a StepHook on the body's object carries a lambda that reads and pushes the body before that step
 * moves it. The expected values rest on velocity being updated before position, so a step moves
 * the body by its new speed times 0.02 s.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "platform/scene/type_registry.h"
#include "platform/physics/physics_world.h"
#include "platform/base/time.h"
#include "platform/scene/world.h"
#include "tests/platform/physics/physics_scene.h"
#include "tests/support/test_world.h"

namespace rolvand::testing {
namespace {

using platform::ForceMode;
using platform::Rigidbody;
using platform::SceneObject;

// Also the frame time given to each TestWorld, so one world.Step() is one physics step and step
// counts turn directly into seconds: 25 steps are 0.5 s.
constexpr float STEP = 0.02f;
constexpr int GROUND_MASK = 8192;  // layer 13 only

// Runs code in every physics step, before the world steps.
class StepHook final : public platform::Behaviour {
public:
    // May stay empty: the hook then does nothing, whereas calling an empty std::function would
    // throw. The lambdas put here capture test locals by reference, so those must outlive the last
    // step.
    std::function<void()> Run;

protected:
    void OnPhysicsStep() override
    {
        if (Run)
            Run();
    }
};

// The two false arguments make the body dynamic and free of gravity, so only the given velocity
// and later pushes move it.
Rigidbody& FreeBody(const char* name, glm::vec3 at, glm::vec3 velocity)
{
    SceneObject& o = Placed(name, at, 0);
    Rigidbody& body = AddBody(o, false, false);
    AddSphere(o, 0.5f);
    body.SetVelocity(velocity);
    return body;
}

TEST(Rigidbody, LaunchedBodyDeceleratedPerStepStopsAfterAboutFortyUnits)
{
    // Start speed 20 and a change of -0.1 along the motion every 0.02 s step: -step * v^2 / (2 d) with d = 40.
    TestWorld world(STEP);
    Rigidbody& body = FreeBody("Ball", {0, 0, 0}, {0, 0, 0});
    const glm::vec3 direction{1, 0, 0};
    bool stopped = false;
    int pushes = 0;
    auto& hook = body.Owner().AddComponent<StepHook>();
    world.Step();  // the hook has started: from here on it runs in every step
    body.SetVelocity(direction * 20.0f);
    // Set only after the start-up step and the launch speed. With the hook already active on a
    // resting body, the first reading would be 0 and count as stopped.
    hook.Run = [&] {
        if (stopped)
            return;
        const float speed = body.Speed();
        if (speed > 0.1f && speed >= 0.5f) {
            // The push lands before the world steps, so it already counts in this step's movement:
            // the first step moves at 19.9, not 20.
            body.AddForce(direction * -0.1f, ForceMode::VelocityChange);
            ++pushes;
        } else {
            stopped = true;
            // Zeroed before the step moves the body, so the stopping step adds no distance.
            body.SetVelocity({0, 0, 0});
        }
    };
    ASSERT_TRUE(world.StepUntil([&] { return stopped; }, 400));
    // The speed after k pushes is 20 - 0.1 k. After 195 it is 0.5, which still gets push 196, and
    // 0.4 then ends the run. Rounding near 0.5 can shift that by one push, hence the tolerance.
    EXPECT_NEAR(pushes, 196, 1);
    // Sum over the steps of (20 - 0.1 k) * 0.02 for k = 1..196.
    EXPECT_NEAR(body.Position().x, 39.79f, 0.05f);
    EXPECT_NEAR(body.Position().y, 0.0f, 1e-4f);
}

// Each step divides the speed by 1 + 3 * 0.02 = 1.06, so the first step goes from 10 to about
// 9.434 and moves the body about 0.189.
TEST(Rigidbody, DragSlowsByOnePlusDragTimesStepEveryStep)
{
    TestWorld world(STEP);
    Rigidbody& body = FreeBody("Ball", {0, 0, 0}, {10, 0, 0});
    body.SetDrag(3.0f);
    float expectedX = 0.0f;
    float speed = 10.0f;
    for (int i = 1; i <= 50; ++i) {
        world.Step();
        // The division comes before the distance is added, matching the order in which the body is
        // stepped; swapped, expectedX would come out too large.
        speed /= 1.0f + 3.0f * STEP;
        expectedX += speed * STEP;
        ASSERT_NEAR(body.Speed(), speed, 1e-3f) << "step " << i;
    }
    EXPECT_NEAR(body.Speed(), 10.0f / std::pow(1.06f, 50.0f), 1e-3f);
    EXPECT_NEAR(body.Position().x, expectedX, 1e-3f);
}

TEST(Rigidbody, ForceModesChangeVelocityByTheirRules)
{
    struct Case {
        ForceMode mode;
        float expected;  // speed after one step from rest, for 10 units of push on a mass of 2
    };
    // The expected speeds are 0.1, 0.2, 5 and 10: only Force and Impulse divide by the mass, only
    // Force and Acceleration scale with the step.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * STEP},
        {ForceMode::Acceleration, 10.0f * STEP},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // A new world and body for each mode, so no speed from the case before carries over.
        TestWorld world(STEP);
        Rigidbody& body = FreeBody("Body", {0, 0, 0}, {0, 0, 0});
        body.SetMass(2.0f);
        body.AddForce({0, 0, 10}, c.mode);
        world.Step();
        EXPECT_NEAR(body.Velocity().z, c.expected, 1e-4f);
        EXPECT_NEAR(body.Position().z, c.expected * STEP, 1e-4f);
        world.Step();
        EXPECT_NEAR(body.Velocity().z, c.expected, 1e-4f);  // applied once, not every step
    }
}

TEST(Rigidbody, BodyThatLeavesTheGroundRayKeepsItsMotionAndFalls)
{
    // The rolling ball's probe: a ray down against the walkable layer only; off the ground it lets go.
    TestWorld world(STEP);
    // The top face lies at y = 0 and the ball's lowest point at 0.1. Layer 13 is the one bit in
    // GROUND_MASK, 1 << 13 = 8192.
    SceneObject& ground = Placed("Ground", {0, -0.5f, 0}, 13);
    AddBox(ground, {10, 1, 4});  // ends at x = 5
    // Its top is at y = -2.5, while the probe reaches from 0.7 down to -4.3. Without the mask the
    // ray would hit this box and the ball would never be released.
    SceneObject& below = Placed("NotGround", {10, -3.0f, 0}, 0);
    AddBox(below, {10, 1, 4});  // within the probe's reach, but on another layer

    SceneObject& ball = Placed("Ball", {0, 0.6f, 0}, 0);  // just clear of the ground: nothing rubs
    Rigidbody& body = AddBody(ball, false, false);
    AddSphere(ball, 0.5f);
    body.SetConstraints(platform::FreezePositionY | platform::FreezeRotation);
    glm::vec3 previous = body.Position();
    bool onGround = true;
    float leftAt = 0.0f;
    auto& hook = ball.AddComponent<StepHook>();
    hook.Run = [&] {
        const glm::vec3 position = body.Position();
        const glm::vec3 delta = position - previous;
        // Updated before the early return and on each step, so delta spans exactly one step. A
        // skipped update would make the release speed too high.
        previous = position;
        if (!onGround)
            return;
        if (!platform::Physics::Raycast(position + glm::vec3(0, 0.1f, 0), {0, -1, 0}, 5.0f, GROUND_MASK)) {
            onGround = false;
            leftAt = position.x;
            // The frozen Y axis has to be let go as well, or gravity could not pull the ball down.
            body.SetConstraints(platform::FreezeNone);
            body.SetUseGravity(true);
            // Rebuilds the velocity from the last step's movement: about 0.1 units in 0.02 s gives
            // 5 units per second.
            body.SetVelocity(delta / platform::Time::FixedDeltaTime());
        }
    };
    world.Step();
    body.SetVelocity({5, 0, 0});
    // At 0.1 units a step the edge at x = 5 is some 50 steps away, so 200 is only a bound against
    // running forever.
    ASSERT_TRUE(world.StepUntil([&] { return !onGround; }, 200));
    EXPECT_NEAR(leftAt, 5.0f, 0.15f);
    const glm::vec3 released = body.Position();
    // Ten steps of 0.1 units each, which gives the 1.0 expected along x.
    world.StepSeconds(0.2f);
    // It went on at 5 units per second and dropped onto the other box below the ground's edge.
    EXPECT_NEAR(body.Position().x - released.x, 1.0f, 0.15f);
    EXPECT_LT(body.Position().y, released.y - 0.15f);
}

TEST(Rigidbody, FrozenAxesHoldUnderGravityAndTorque)
{
    TestWorld world(STEP);
    SceneObject& o = Placed("Body", {0, 3, 0}, 0);
    Rigidbody& body = AddBody(o);
    AddBox(o, {1, 1, 1});
    body.SetConstraints(platform::FreezePositionY | platform::FreezeRotationX | platform::FreezeRotationZ);
    // Pushes all three axes alike, so the zero checks on x and z show the freeze at work and not a
    // missing push.
    body.AddTorque({5, 5, 5}, ForceMode::VelocityChange);
    body.AddForce({1, 0, 0}, ForceMode::VelocityChange);
    world.Step(25);
    EXPECT_NEAR(body.Position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(body.Position().x, 0.5f, 1e-3f);
    const glm::vec3 w = body.AngularVelocity();
    EXPECT_NEAR(w.x, 0.0f, 1e-5f);
    EXPECT_NEAR(w.z, 0.0f, 1e-5f);
    // Only a lower bound, so the check does not depend on how much of the spin of 5 angular drag
    // takes away.
    EXPECT_GT(w.y, 1.0f);
}

TEST(Rigidbody, KinematicSwitchesAtRunTime)
{
    TestWorld world(STEP);
    SceneObject& o = Placed("Body", {0, 10, 0}, 0);
    Rigidbody& body = AddBody(o, true);
    AddSphere(o, 0.5f);
    world.Step(10);
    EXPECT_FLOAT_EQ(body.Position().y, 10.0f);  // kinematic: gravity does not move it

    body.SetKinematic(false);
    world.Step(10);
    EXPECT_LT(body.Position().y, 9.9f);
    EXPECT_LT(body.Velocity().y, -1.0f);

    body.SetKinematic(true);
    // Read after the switch back, while the body still had falling speed; ten more steps must not
    // carry it any further.
    const float heldAt = body.Position().y;
    world.Step(10);
    EXPECT_FLOAT_EQ(body.Position().y, heldAt);
    o.GetTransform().SetPosition({3, 2, 1});  // code moves it; it stays moved
    world.Step(2);
    EXPECT_EQ(body.Position(), glm::vec3(3, 2, 1));
}

TEST(Rigidbody, FieldsWrittenByNameTakeEffectOnTheLiveBody)
{
    // Content and the automation interface write the registered fields directly, not through the setters.
    TestWorld world(STEP);
    SceneObject& o = Placed("Body", {0, 10, 0}, 0);
    Rigidbody& body = AddBody(o);
    AddSphere(o, 0.5f);
    const platform::TypeInfo* type = platform::TypeRegistry::Instance().Find("Rigidbody");
    ASSERT_NE(type, nullptr);
    // Returns the raw address of the field inside this body. The static_cast at the call is
    // unchecked, so its type must match the field's: bool for the two switches, float for Drag.
    auto field = [&](const char* name) {
        const platform::FieldInfo* f = type->FindField(name);
        EXPECT_NE(f, nullptr) << name;
        return f->address(&body);
    };
    *static_cast<bool*>(field("IsKinematic")) = true;
    // Gravity is still on here, so the body would fall if the step did not pick up the written
    // flag.
    world.Step(10);
    EXPECT_FLOAT_EQ(body.Position().y, 10.0f);
    *static_cast<bool*>(field("IsKinematic")) = false;
    *static_cast<bool*>(field("UseGravity")) = false;
    *static_cast<float*>(field("Drag")) = 3.0f;
    body.SetVelocity({0, 0, 10});
    world.Step();
    // One step with the written drag of 3: 10 / (1 + 3 * 0.02) = 9.434. The unchanged height below
    // shows that the gravity flag arrived too.
    EXPECT_NEAR(body.Velocity().z, 10.0f / 1.06f, 1e-3f);
    EXPECT_FLOAT_EQ(body.Position().y, 10.0f);
    for (const char* name : {"Mass", "AngularDrag", "Constraints"})
        EXPECT_NE(type->FindField(name), nullptr) << name;
}

TEST(Rigidbody, TeleportKeepsVelocityAndInterpolatesBetweenSteps)
{
    TestWorld world(STEP);
    Rigidbody& body = FreeBody("Body", {0, 0, 0}, {10, 0, 0});
    world.Step();
    // The argument blends from the position before the last step, 0, to the one after it, 0.2.
    EXPECT_NEAR(body.InterpolatedPosition(0.0f).x, 0.0f, 1e-4f);
    EXPECT_NEAR(body.InterpolatedPosition(0.5f).x, 0.1f, 1e-4f);
    EXPECT_NEAR(body.InterpolatedPosition(1.0f).x, 0.2f, 1e-4f);

    // Moves both ends of the interpolation, so even factor 0 gives the new place. The velocity
    // stays, and the next step adds 10 * 0.02 = 0.2.
    body.SetPosition({100, 0, 0});
    EXPECT_EQ(body.InterpolatedPosition(0.0f), glm::vec3(100, 0, 0));  // no smear across the jump
    world.Step();
    EXPECT_NEAR(body.Position().x, 100.2f, 1e-3f);
    EXPECT_NEAR(body.Velocity().x, 10.0f, 1e-4f);
}

TEST(Rigidbody, CopiedBodyTakesSettingsAndMovesOnItsOwn)
{
    TestWorld world(STEP);
    Rigidbody& body = FreeBody("Body", {0, 0, 0}, {10, 0, 0});
    body.SetDrag(2.0f);
    world.Step();
    // Placed 5 units up so the two spheres cannot touch. The copy takes over the drag but not the
    // velocity, so it stays at x = 0 while the original moves on.
    SceneObject& copy = platform::Instantiate(body.Owner(), glm::vec3(0, 5, 0), glm::quat(1, 0, 0, 0));
    Rigidbody& copied = *copy.GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(copied.Drag(), 2.0f);
    EXPECT_NE(copied.GetInternal(), body.GetInternal());
    world.Step(5);
    EXPECT_NEAR(copied.Position().y, 5.0f, 1e-4f);
    EXPECT_NEAR(copied.Position().x, 0.0f, 1e-4f);
    EXPECT_GT(body.Position().x, 0.5f);
}

}  // namespace
}  // namespace rolvand::testing
