/*
 * Hangs a dynamic bob from a kinematic pivot and checks what the joint between them allows.
 * Pendulum builds the pair with wide limits; the tests push the bob, narrow the limits, or take
 * one of the parts away, and then step the world. Whether the joint holds is read from IsFormed
 * and from the distance between the two bodies.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/physics/joint.h"
#include "platform/scene/world.h"
#include "tests/platform/physics/physics_scene.h"
#include "tests/support/test_world.h"

namespace rolvand::testing {
namespace {

using platform::SceneObject;

// A bob hanging 1 unit below a fixed kinematic pivot, joined at the pivot's centre.
struct Pendulum {
    // Must stay the first member: members are initialised in order, and Placed creates its objects
    // in this world.
    TestWorld world{0.02f};
    SceneObject& pivot = Placed("Pivot", {0, 5, 0}, 0);
    SceneObject& bob = Placed("Bob", {0, 4, 0}, 0);
    platform::Joint* joint = nullptr;

    explicit Pendulum(platform::JointKind kind)
    {
        AddBody(pivot, true);
        AddSphere(pivot, 0.2f);
        AddBody(bob);
        AddSphere(bob, 0.2f);
        joint = &bob.AddComponent<platform::Joint>();
        joint->Kind = kind;
        joint->ConnectedBody = pivot.GetComponent<platform::Rigidbody>();
        // In the bob's own space: (0, 4, 0) plus this offset is the pivot's centre at (0, 5, 0).
        joint->Anchor = {0, 1, 0};
        // With z as the axis the bob swings in the xy plane, which is why the tests push it along
        // x.
        joint->Axis = {0, 0, 1};
        joint->LowLimit = -180;
        joint->HighLimit = 180;
        joint->SwingLimit = 170;
    }
    // Stays at 1 for as long as the joint holds, wherever the bob is on its circle.
    float Reach() const { return glm::distance(bob.GetTransform().Position(), pivot.GetTransform().Position()); }
};

}  // namespace

TEST(Joint, HoldsTheBodyAtItsAnchorAsItSwingsAndLetsGoWhenDisabled)
{
    for (auto kind : {platform::JointKind::ConeTwist, platform::JointKind::Hinge}) {
        SCOPED_TRACE(kind == platform::JointKind::Hinge ? "hinge" : "cone twist");
        Pendulum p(kind);
        p.bob.GetComponent<platform::Rigidbody>()->SetVelocity({3, 0, 0});  // swing it about the hinge's axis
        p.world.StepSeconds(2.0f);
        EXPECT_TRUE(p.joint->IsFormed());
        EXPECT_NEAR(p.Reach(), 1.0f, 0.05f) << "swinging, it stays on its circle";
        EXPECT_LT(p.bob.GetTransform().Position().y, 5.05f);

        p.joint->SetEnabled(false);
        // Checked without a step in between: disabling takes effect at once.
        EXPECT_FALSE(p.joint->IsFormed());
        p.world.StepSeconds(1.0f);
        EXPECT_GT(p.Reach(), 2.0f) << "let go, it falls";
    }
}

TEST(Joint, HingeKeepsToItsLimits)
{
    Pendulum p(platform::JointKind::Hinge);
    p.joint->LowLimit = -10;
    p.joint->HighLimit = 10;
    p.bob.GetComponent<platform::Rigidbody>()->SetVelocity({5, 0, 0});
    float highest = 0;
    for (int i = 0; i < 100; ++i) {
        p.world.Step();
        // Looks at the highest point over the whole run, since the final position could miss an
        // overshoot.
        highest = std::max(highest, p.bob.GetTransform().Position().y);
    }
    // Ten degrees from hanging is 1 - cos(10°) = 0.015 above the bottom.
    EXPECT_LT(highest, 4.0f + 0.05f);
}

TEST(Joint, FormsAgainWithItsRestPoseWhenItsBodiesComeBackAndOutlivesNeither)
{
    Pendulum p(platform::JointKind::ConeTwist);
    p.world.Step();
    ASSERT_TRUE(p.joint->IsFormed());
    p.bob.SetActive(false);
    EXPECT_FALSE(p.joint->IsFormed());
    p.world.Step();
    // Back at the starting place before it is activated, so the joint forms again in the pose it
    // first had.
    p.bob.GetTransform().SetPosition({0, 4, 0});
    p.bob.SetActive(true);
    p.world.Step();
    EXPECT_TRUE(p.joint->IsFormed());

    // Destroying the other body in the middle of things: the joint lets go, nothing dangles.
    platform::DestroyImmediate(p.pivot);
    p.world.StepSeconds(0.5f);
    EXPECT_FALSE(p.joint->IsFormed());
    // The bob started at 4 and now falls freely.
    EXPECT_LT(p.bob.GetTransform().Position().y, 3.5f);
}

}  // namespace rolvand::testing
