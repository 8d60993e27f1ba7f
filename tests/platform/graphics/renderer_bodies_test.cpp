#include <gtest/gtest.h>

#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/renderer_bodies.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using namespace platform;
using rolvand::testing::TestWorld;

// A renderer is drawn with the nearest body above it; the renderer keeps that body between frames, and must
// find it again when the hierarchy or the bodies change.
TEST(BodyPoses, ARendererIsDrawnWithTheNearestBodyAboveItAsTheHierarchyChanges)
{
    TestWorld world(0.02f);
    SceneObject& moving = SceneObject::Create("Moving");
    Rigidbody& body = moving.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetVelocity({10, 0, 0});
    SceneObject& still = SceneObject::Create("Still");
    SceneObject& part = SceneObject::Create("Part", &moving.GetTransform());
    const MeshRenderer& renderer = part.AddComponent<MeshRenderer>();
    world.Step();  // one step of 0.2 units: drawn halfway between the steps, the part is 0.1 units back

    BodyPoses poses;
    const auto drawnX = [&] {
        poses.BeginFrame(0.5f);
        glm::mat4 world = part.GetTransform().LocalToWorldMatrix();
        poses.Apply(renderer, world);
        return world[3].x;
    };
    const float steppedX = part.GetTransform().Position().x;
    ASSERT_NEAR(steppedX, 0.2f, 1e-3f);
    EXPECT_NEAR(drawnX(), 0.1f, 1e-3f);

    part.GetTransform().SetParent(&still.GetTransform());
    EXPECT_NEAR(drawnX(), steppedX, 1e-4f) << "no body above it any more";

    part.GetTransform().SetParent(&moving.GetTransform());
    EXPECT_NEAR(drawnX(), 0.1f, 1e-3f) << "under the moving body again";

    DestroyImmediate(body);
    EXPECT_NEAR(drawnX(), steppedX, 1e-4f) << "its body removed";
}
