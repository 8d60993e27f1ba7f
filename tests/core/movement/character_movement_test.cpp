/*
 * Checks a character mover through its states Staying, Moving and OnAir, both when it moves the
 * transform itself and when it works through a physics body. The tests give a command, step the
 * world for a known time and compare position, velocity or facing with values worked out from
 * speed and time. Turning is switched off by default so that movement tests are not disturbed by
 * it. With physics, the body and the settings have to be in place before the mover is added,
 * because its creation step reads them. The last test builds its own world for each ground tag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "core/movement/character_movement.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

namespace {

using Pelmora::Core::CharacterMovement;
using Pelmora::Core::CharacterStates;
using Pelmora::Core::RotatingType;
using platform::Space;

// The world is declared before the character because members are initialized in that order, and
// the character is created inside that world.
struct MoverTest : ::testing::Test {
    rolvand::testing::TestWorld world;
    platform::SceneObject& character = platform::SceneObject::Create("character");

    CharacterMovement& Mover(float speed = 5.0f)
    {
        auto& m = character.AddComponent<CharacterMovement>();
        m.SetMoveSpeed(speed);
        // The value matches none of the turning modes, so the facing stays as a test left it.
        m.RotateType = static_cast<RotatingType>(-1);  // no turning unless a test asks for it
        return m;
    }
    // Made with a physics body, which the mover takes in its creation step.
    CharacterMovement& PhysicsMover(float mass = 1.0f, bool gravity = false)
    {
        auto& body = character.AddComponent<platform::Rigidbody>();
        body.SetMass(mass);
        body.SetUseGravity(gravity);
        character.AddComponent<platform::SphereCollider>();
        // Setting the physics flag after adding the component would come too late for the creation
        // step, so it travels in a prototype that the new component is made from.
        CharacterMovement prototype;
        prototype.SetUsePhysics(true);
        auto& m = character.AddComponent<CharacterMovement>(prototype);
        m.RotateType = static_cast<RotatingType>(-1);
        return m;
    }
    glm::vec3 At() const { return character.GetTransform().Position(); }
};

TEST_F(MoverTest, MoveToReachesTheTargetInTimeAndSnapsOntoItAtRest)
{
    CharacterMovement& m = Mover(5);
    EXPECT_EQ(m.CharacterState(), CharacterStates::Staying);
    m.MoveTo({10, 0, 0});
    EXPECT_EQ(m.CharacterState(), CharacterStates::Moving);
    // 10 units at speed 5 take 2 seconds. After 1.9 the character is near 9.5 and still under way;
    // 0.15 more carries it past the arrival time.
    world.StepSeconds(1.9f);
    EXPECT_EQ(m.CharacterState(), CharacterStates::Moving);
    EXPECT_LT(At().x, 10.0f);
    world.StepSeconds(0.15f);
    EXPECT_EQ(m.CharacterState(), CharacterStates::Staying);
    EXPECT_EQ(At(), glm::vec3(10, 0, 0)) << "snapped exactly";
    EXPECT_EQ(m.Velocity(), glm::vec3(0.0f));
}

TEST_F(MoverTest, MoveToKeepsTheHeightOnlyWhileMoving)
{
    CharacterMovement& m = Mover();
    m.MoveTo({0, 3, 10});
    EXPECT_EQ(m.TargetPosition(), glm::vec3(0, 3, 10)) << "from Staying the given height counts";
    // No frame has run since the first command, so the character still stands at height 0, and
    // that replaces the given 3.
    m.MoveTo({5, 3, 0});
    EXPECT_EQ(m.TargetPosition(), glm::vec3(5, 0, 0)) << "while Moving the character's height counts";
}

TEST_F(MoverTest, MoveByInOwnAxesFollowsTheCharactersFacing)
{
    character.GetTransform().SetEulerAngles({0, 90, 0});
    CharacterMovement& m = Mover(1);
    m.MoveBy({0, 0, 1}, Space::Self);
    // A yaw of 90 degrees turns the character's own +z into world +x, so one step forward ends at
    // (1, 0, 0).
    EXPECT_NEAR(glm::distance(m.TargetPosition(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    world.StepSeconds(1.1f);
    EXPECT_EQ(m.CharacterState(), CharacterStates::Staying);
    EXPECT_NEAR(glm::distance(At(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
}

TEST_F(MoverTest, RotationRulesWhileMoving)
{
    CharacterMovement& m = Mover(1);
    // At speed 1 this target is 100 seconds away, which keeps the mover in Moving for the whole
    // test; the turning checked below happens in moving frames.
    m.MoveTo({0, 0, 100});

    m.RotateBy(5, {0, 0, 1});  // z is dropped: a zero axis
    world.Step(3);
    EXPECT_NEAR(glm::dot(character.GetTransform().Forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-6f);

    m.RotateBy(5, {0, 1, 0});
    world.Step(3);
    // Three frames of 5 degrees make 15. The earlier command with the zero axis has added nothing.
    EXPECT_NEAR(character.GetTransform().EulerAngles().y, 15.0f, 1e-3f) << "5 degrees a moving frame";

    platform::SceneObject& look = platform::SceneObject::Create("look");
    look.GetTransform().SetPosition(At() + glm::vec3(-1, 0, 1));
    m.TargetObject = &look;
    m.RotateType = RotatingType::LookAt;
    world.Step();
    const glm::vec3 towards = glm::normalize(look.GetTransform().Position() - At());
    // LookAt faces the object within one frame instead of turning gradually. The tolerance is
    // wider than above because the character also moves a little in that frame.
    EXPECT_NEAR(glm::dot(character.GetTransform().Forward(), towards), 1.0f, 1e-3f);
}

TEST_F(MoverTest, RotateTurnsTowardsTheTargetAtMostRotationSpeed)
{
    // The speed is so low that the character hardly leaves its place, so the direction to the
    // target stays practically constant while it turns.
    CharacterMovement& m = Mover(0.001f);
    m.SetRotationSpeed(3.14159f);
    m.RotateType = RotatingType::Rotate;
    m.MoveTo({10, 0, -0.01f});  // almost square to the right of a character facing +z
    world.StepSeconds(0.25f);
    const float yaw = character.GetTransform().EulerAngles().y;
    // The rotation speed is in radians: 3.14159 a second is 180 degrees a second, and a quarter of
    // a second gives 45 of the roughly 90 degrees needed.
    EXPECT_NEAR(yaw, 45.0f, 0.2f) << "180 degrees a second, towards the target";
    world.StepSeconds(1.0f);
    const glm::vec3 f = character.GetTransform().Forward();
    EXPECT_GT(f.x, 0.99f) << "it settles facing the target";
}

TEST_F(MoverTest, ResetMovementStopsWhereItStandsAlsoWithoutABody)
{
    CharacterMovement& m = Mover(5);
    m.MoveTo({10, 0, 0});
    world.Step(10);
    // Ten frames at speed 5 leave it at about 0.83 of the 10 units, well short of the target, so a
    // reset that did not stop it would show in the position.
    const glm::vec3 stopped = At();
    m.ResetMovement();
    EXPECT_EQ(m.CharacterState(), CharacterStates::Staying);
    world.Step(5);
    EXPECT_EQ(At(), stopped);
    EXPECT_EQ(m.Velocity(), glm::vec3(0.0f));
}

TEST_F(MoverTest, WithPhysicsAMoverAwayFromItsTargetHoldsTheBodyStillHorizontallyUntilReset)
{
    CharacterMovement& m = PhysicsMover();
    auto& body = *character.GetComponent<platform::Rigidbody>();
    world.Step();
    body.SetPosition({3, 0, 0});  // moved by something else; the mover's target stays behind
    for (int i = 0; i < 5; ++i) {
        // The velocity is set anew before each step, so the zero read afterwards shows that the
        // mover removes the horizontal part every frame, not just once.
        body.SetVelocity({4, 1, 0});
        world.Step();
        ASSERT_EQ(m.CharacterState(), CharacterStates::Moving);
        EXPECT_FLOAT_EQ(body.Velocity().x, 0.0f) << "frame " << i;
        EXPECT_FLOAT_EQ(body.Velocity().y, 1.0f) << "the vertical motion is the simulation's";
    }
    m.ResetMovement();
    // Unlike the per-frame hold, the reset clears the vertical speed as well.
    EXPECT_EQ(body.Velocity(), glm::vec3(0.0f));
    world.Step();
    // The mover stays at rest after another frame, so the reset has also dropped the old target
    // that kept it in Moving.
    EXPECT_EQ(m.CharacterState(), CharacterStates::Staying);
}

TEST_F(MoverTest, SecondJumpInARowAppliesNoSecondImpulse)
{
    CharacterMovement& m = PhysicsMover(2.0f);
    m.SetJumpSpeed(4.0f);
    world.Step();
    m.Jump();
    EXPECT_EQ(m.CharacterState(), CharacterStates::OnAir);
    m.Jump();
    world.Step(5);
    // 4 divided by the mass of 2 gives 2; a second impulse would give 4. Gravity is off in this
    // mover, so five frames do not change the value.
    EXPECT_NEAR(character.GetComponent<platform::Rigidbody>()->Velocity().y, 2.0f, 1e-4f) << "impulse / mass, once";
}

TEST(CharacterMovementPhysics, GroundContactEndsTheFallAndOnlyGroundCounts)
{
    for (const char* groundTag : {"Ground", "Wall"}) {
        SCOPED_TRACE(std::string("ground tagged ") + groundTag);
        // A new world for each tag keeps the ground and character of the first run out of the
        // second.
        rolvand::testing::TestWorld local;
        platform::SceneObject& ground = platform::SceneObject::Create("ground");
        ground.SetTag(groundTag);
        ground.AddComponent<platform::BoxCollider>().Size = {20, 1, 20};
        platform::SceneObject& c = platform::SceneObject::Create("character");
        c.GetTransform().SetPosition({0, 3, 0});
        c.AddComponent<platform::Rigidbody>();
        c.AddComponent<platform::SphereCollider>();
        CharacterMovement prototype;
        prototype.SetUsePhysics(true);
        prototype.GroundTag = "Ground";
        CharacterMovement& m = c.AddComponent<CharacterMovement>(prototype);

        // The height bound matters because the character starts at 3: a Staying state up there
        // must not count as a landing. The box top is at 0.5, and 180 frames are 3 seconds at 60 a
        // second.
        const bool landed = local.StepUntil([&] { return m.CharacterState() == CharacterStates::Staying &&
            c.GetTransform().Position().y < 1.5f; }, 180);
        EXPECT_EQ(landed, std::string(groundTag) == "Ground");
        if (landed) {
            // The target takes over the landing height, so the mover is not left aiming at the
            // height it fell from.
            EXPECT_NEAR(m.TargetPosition().y, c.GetTransform().Position().y, 1e-4f);
        }
    }
}

}  // namespace
