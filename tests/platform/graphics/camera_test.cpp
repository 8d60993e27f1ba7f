/*
 * Checks the camera's mapping between world and screen, and the choice of the main camera. The
 * tests fix the screen size first, since the expected pixels derive from it, then project known
 * points and compare side, edge, depth or the way back. Screen points count from the bottom-left
 * in pixels, with z as the depth in front of the camera.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/graphics/camera.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"
#include "tests/support/test_world.h"

using platform::Camera;
using platform::SceneObject;

namespace {

// The default tag is the one Camera::Main looks for. Each test makes its TestWorld before calling
// this.
Camera& MakeCamera(glm::vec3 position, glm::vec3 euler, const char* tag = "MainCamera")
{
    SceneObject& o = SceneObject::Create("Camera");
    o.SetTag(tag);
    o.GetTransform().SetPosition(position);
    o.GetTransform().SetEulerAngles(euler);
    return o.AddComponent<Camera>();
}

}  // namespace

TEST(Camera, WorldToScreenPointPlacesPointsWhereTheViewerSeesThem)
{
    rolvand::testing::TestWorld world;
    platform::Input::SetScreenSize(540, 960);
    struct Case {
        const char* what;
        glm::vec3 cameraEuler;
        glm::vec3 point;
        int side;      // -1 left of centre, 0 centre, +1 right
        int height;    // -1 below, 0 centre, +1 above
    };
    // In the last case the point lies about 3 degrees below the horizontal while the view is
    // pitched 30 degrees down, so it shows above the centre.
    const Case cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 0, 10}, 0, 0},
        {"+x looking along +z", {0, 0, 0}, {2, 0, 10}, +1, 0},
        {"-x looking along +z", {0, 0, 0}, {-2, 0, 10}, -1, 0},
        {"+y looking along +z", {0, 0, 0}, {0, 2, 10}, 0, +1},
        {"turned to +x, +z is on the left", {0, 90, 0}, {10, 0, 2}, -1, 0},
        {"pitched down, the ground ahead is below centre", {30, 0, 0}, {0, -1, 20}, 0, +1},
    };
    Camera& camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.GetTransform().SetEulerAngles(c.cameraEuler);
        const glm::vec3 s = camera.WorldToScreenPoint(c.point);
        // Less than half a pixel from the centre (270, 480) counts as centred, so rounding noise
        // does not pick a side.
        auto sign = [](float v) { return std::abs(v) < 0.5f ? 0 : (v > 0 ? 1 : -1); };
        EXPECT_EQ(sign(s.x - 270.0f), c.side);
        EXPECT_EQ(sign(s.y - 480.0f), c.height);
        EXPECT_GT(s.z, 0.0f);
    }
}

TEST(Camera, ProjectionMatchesFieldOfViewAndDepthIsDistanceAlongForward)
{
    rolvand::testing::TestWorld world;
    platform::Input::SetScreenSize(500, 1000);
    Camera& camera = MakeCamera({1, 2, 3}, {0, 0, 0});
    camera.FieldOfView = 90.0f;
    // With a 90 degree vertical view, a point as high above the axis as it is far away touches the top edge.
    const glm::vec3 top = camera.WorldToScreenPoint({1, 2 + 10, 3 + 10});
    EXPECT_NEAR(top.x, 250.0f, 1e-3f);
    EXPECT_NEAR(top.y, 1000.0f, 1e-2f);
    // The straight-line distance is about 14.14, so 10 shows that z is measured along the view
    // axis.
    EXPECT_NEAR(top.z, 10.0f, 1e-4f);
}

TEST(Camera, ScreenPointToRayPassesThroughTheProjectedPoint)
{
    rolvand::testing::TestWorld world;
    platform::Input::SetScreenSize(540, 960);
    Camera& camera = MakeCamera({0, 12, -9}, {50, 20, 0});
    for (const glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(3, 1, 4), glm::vec3(-6, 0, 15)}) {
        const glm::vec3 screen = camera.WorldToScreenPoint(p);
        const platform::Ray ray = camera.ScreenPointToRay(glm::vec2(screen));
        const glm::vec3 toPoint = p - ray.origin;
        // The dot product is the distance along the ray to the point nearest p, which holds for a
        // direction of unit length. If the ray passes through p, that nearest point is p itself.
        const glm::vec3 closest = ray.GetPoint(glm::dot(toPoint, ray.direction));
        EXPECT_LT(glm::length(closest - p), 1e-3f);
        EXPECT_NEAR(glm::length(camera.ScreenToWorldPoint(screen) - p), 0.0f, 1e-3f);
    }
}

TEST(Camera, MainIsTheEnabledCameraTaggedMainCamera)
{
    rolvand::testing::TestWorld world;
    Camera& other = MakeCamera({0, 0, 0}, {0, 0, 0}, "Untagged");
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& main = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::Main(), &main);
    main.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    main.SetEnabled(true);
    // The component is enabled again first, so the inactive owner alone is what hides this camera.
    main.Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    // The tag changes after the camera was made, so the lookup has to follow the current tag.
    other.Owner().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &other);
}
