/*
 * Builds small scenes in a TestWorld, bakes them with NavigationWorld::Build and questions the
 * result through NavMesh's static queries. Scene objects have to be in place and configured before
 * Build, since the queries answer from the mesh it made. Expected numbers come from the geometry
 * less an agent radius of 0.5, with slack for rounding to cells. The scene-load test at the end
 * calls no Build of its own: there the mesh has to appear from loading alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/rigidbody.h"
#include "tests/platform/navigation/navigation_level.h"
#include "tests/support/test_world.h"

using namespace platform;
using namespace rolvand::testing;

namespace {

// Half the length of the cross product of two edges. `i` is the index of a triangle's first
// corner, so i + 2 must still be inside `t`.
float TriangleArea(const std::vector<glm::vec3>& t, std::size_t i)
{
    return 0.5f * glm::length(glm::cross(t[i + 1] - t[i], t[i + 2] - t[i]));
}

}  // namespace

// The first case is accepted ground; the others change one property of it, so a failure points at
// that property. With nothing left to walk on, Build itself returns false.
TEST(NavMesh, OnlySolidStaticEnabledCollidersOnTheWalkableLayerAreGround)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*setup)(SceneObject&);
        bool ground;
    };
    const Case cases[] = {
        {"solid static box on layer 13", [](SceneObject&) {}, true},
        {"trigger", [](SceneObject& o) { o.GetComponent<BoxCollider>()->IsTrigger = true; }, false},
        {"disabled collider", [](SceneObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(false); }, false},
        {"other layer", [](SceneObject& o) { o.SetLayer(0); }, false},
        {"dynamic body", [](SceneObject& o) { o.AddComponent<Rigidbody>().SetUseGravity(false); }, false},
        {"kinematic body", [](SceneObject& o) { o.AddComponent<Rigidbody>().SetKinematic(true); }, false},
        {"inactive object", [](SceneObject& o) { o.SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world;
        // The change is made before Build, which decides what counts as ground.
        c.setup(AddGround({0, 0, 0}, 10, 10));
        EXPECT_EQ(NavigationWorld::Current().Build(), c.ground);
        EXPECT_EQ(OnMesh({0, 0, 0}), c.ground);
    }
}

TEST(NavMesh, StaticCollidersOnOtherLayersAreCutOutWithTheAgentRadius)
{
    struct Case {
        const char* name;
        void (*add)(SceneObject&);
    };
    const Case cases[] = {
        {"box", [](SceneObject& o) { o.AddComponent<BoxCollider>().Size = {2, 2, 2}; }},
        {"sphere", [](SceneObject& o) { o.AddComponent<SphereCollider>().Radius = 1.0f; }},
        {"capsule", [](SceneObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             c.Radius = 1.0f;
             c.Height = 2.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world;
        AddGround({0, 0, 0}, 20, 20);
        SceneObject& obstacle = SceneObject::Create("obstacle");
        // At height 1 with a half size of 1, all three shapes span y 0 to 2 and so stand on the
        // ground's top.
        obstacle.GetTransform().SetPosition({0, 1, 0});
        c.add(obstacle);
        ASSERT_TRUE(NavigationWorld::Current().Build());
        NavMeshHit hit;
        // Sampling from the obstacle's own centre lands on the rim of the hole, so the flat
        // distance to the hit measures how wide the cut is.
        ASSERT_TRUE(NavMesh::SamplePosition({0, 0, 0}, 5.0f, hit));
        // The obstacle's half size (1) plus the agent radius (0.5), less a cell of rounding.
        EXPECT_GT(Flat(hit.position, {0, 0, 0}), 1.2f);
        EXPECT_LT(Flat(hit.position, {0, 0, 0}), 2.0f);
        // Well outside the hole, to show that the cut stays local and the rest of the ground
        // survives.
        EXPECT_TRUE(OnMesh({4, 0, 4}));
    }
}

TEST(NavMesh, SamplePositionFindsTheNearestPointWithinTheDistanceOnly)
{
    TestWorld world;
    AddGround({0, 0, 0}, 10, 10);
    ASSERT_TRUE(NavigationWorld::Current().Build());
    NavMeshHit hit;
    // The point floats 1.5 above the ground, so the nearest mesh point is straight below it: a
    // reach of 2 finds it, and the reach of 1 further down falls short.
    ASSERT_TRUE(NavMesh::SamplePosition({1, 1.5f, 2}, 2.0f, hit));
    EXPECT_NEAR(hit.position.x, 1.0f, 0.05f);
    EXPECT_NEAR(hit.position.y, 0.0f, 0.25f);
    EXPECT_NEAR(hit.position.z, 2.0f, 0.05f);
    EXPECT_NEAR(hit.distance, 1.5f, 0.25f);
    EXPECT_FALSE(NavMesh::SamplePosition({1, 1.5f, 2}, 1.0f, hit));
    // Beyond the ground's edge the nearest point is on the eroded border.
    ASSERT_TRUE(NavMesh::SamplePosition({7, 0, 0}, 3.0f, hit));
    // The ground ends at x = 5 and the mesh 0.5 earlier, at 4.5. From x = 7 that is 2.5 away,
    // inside the reach of 3.
    EXPECT_NEAR(hit.position.x, 4.5f, 0.35f);
}

// The ground covers -10 to 10 in x and z. The wall spans x -10.5 to 5.5 and z -0.5 to 0.5, so the
// way between the halves lies between its end and the ground's edge, each narrowed by the agent
// radius.
TEST(NavMesh, ReachabilityFollowsWallsAndGaps)
{
    TestWorld world;
    AddGround({0, 0, 0}, 20, 20);
    AddGround({0, 0, 30}, 10, 10);  // an island beyond a gap
    AddWall({-10, 0, 0}, {5, 0, 0});  // a gap at x > 5.5
    ASSERT_TRUE(NavigationWorld::Current().Build());

    EXPECT_TRUE(NavMesh::IsReachable({0, 0, -5}, {0, 0, 5}));
    EXPECT_FALSE(NavMesh::IsReachable({0, 0, -5}, {0, 0, 30}));
    EXPECT_FALSE(NavMesh::IsReachable({0, 0, -5}, {0, 0, 15}));  // off the mesh
    EXPECT_FALSE(NavMesh::IsReachable({0, 0, -5}, {0, 1.5f, 0}));  // inside the wall

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 5}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // A straight path has two corners, start and end; a detour needs at least one more.
    ASSERT_GE(path.corners.size(), 3u);  // around the wall's end
    float length = 0.0f;
    for (std::size_t i = 1; i < path.corners.size(); ++i)
        length += glm::distance(path.corners[i - 1], path.corners[i]);
    // The detour passes near (6, 0, 0), 0.5 beyond the wall's end: two legs of hypot(6, 5) = 7.8
    // make about 15.6, where a line through the wall would be 10.
    EXPECT_GT(length, 2.0f * std::hypot(6.0f, 5.0f) - 0.5f);

    // An unreachable target on the island still counts as success; the status has to be read to
    // learn that the path stops short.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -5}, {0, 0, 30}, path, 1.0f));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);

    NavMeshHit hit;
    // Raycast returns true when something blocks the line, and false when the way is clear, as in
    // the last check.
    EXPECT_TRUE(NavMesh::Raycast({0, 0, -5}, {0, 0, 5}, hit));
    EXPECT_NEAR(hit.position.z, -1.0f, 0.35f);  // the wall's face less the agent radius
    EXPECT_FALSE(NavMesh::Raycast({0, 0, -5}, {-5, 0, -5}, hit));
}

TEST(NavMesh, DebugTrianglesCoverTheGroundAndOnlyItsOuterEdgesAreBoundaries)
{
    TestWorld world;
    AddGround({0, 0, 0}, 40, 40);  // several tiles, so their seams are inside the mesh
    ASSERT_TRUE(NavigationWorld::Current().Build());
    // With a single tile there would be no seams, and the boundary checks below would prove
    // nothing.
    ASSERT_GT(NavigationWorld::Current().TileCount(), 1);

    const NavMeshDebugGeometry debug = NavMesh::DebugTriangles();
    ASSERT_EQ(debug.triangles.size() % 3, 0u);
    float area = 0.0f;
    // The list is flat, three vertices to a triangle. Gaps would make the summed area too small
    // and overlaps too large.
    for (std::size_t i = 0; i < debug.triangles.size(); i += 3)
        area += TriangleArea(debug.triangles, i);
    // The 40-unit square less the agent radius (rounded up to cells) on every side: one square, no holes.
    const float side = std::sqrt(area);
    // 40 less 0.5 on both sides is 39; rounding the radius up to whole cells can only shrink that.
    EXPECT_GT(side, 38.0f);
    EXPECT_LT(side, 39.0f);

    ASSERT_EQ(debug.boundaryEdges.size() % 2, 0u);
    float perimeter = 0.0f;
    // Boundary edges come as pairs of end points. An outer edge has its middle near x or z =
    // ±19.5, while a seam between tiles would have a middle nearer the centre.
    for (std::size_t i = 0; i < debug.boundaryEdges.size(); i += 2) {
        const glm::vec3 mid = (debug.boundaryEdges[i] + debug.boundaryEdges[i + 1]) * 0.5f;
        EXPECT_GT(std::max(std::abs(mid.x), std::abs(mid.z)), 19.0f) << "an inner edge at " << mid.x << ", " << mid.z;
        perimeter += glm::distance(debug.boundaryEdges[i], debug.boundaryEdges[i + 1]);
    }
    // The position check alone would pass if outer edges were left out; the total length catches
    // that.
    EXPECT_NEAR(perimeter, 4 * side, 1.0f);
}

TEST(NavMesh, ASceneLoadBuildsTheMeshOfTheNewScene)
{
    TestWorld world;
    NavigationWorld& navigation = NavigationWorld::Current();
    // Stands in for a level file: the builder ignores the name it is given and fills the new scene
    // directly. It has to be set before the load is requested.
    world.World().SetSceneBuilder([](const std::string&, Scene& into) {
        SceneObject& ground = World::Current().CreateDormant("ground", into, nullptr);
        ground.SetLayer(WALKABLE);
        // Far from the origin, so that a mesh found at x = 100 and none at 0 must come from this
        // scene.
        ground.GetTransform().SetPosition({100, -0.5f, 0});
        ground.AddComponent<BoxCollider>().Size = {10, 1, 10};
        return true;
    });
    world.World().RequestLoadFile("level");
    // One step is enough for the requested load to happen and the mesh to be built.
    world.Step();
    EXPECT_TRUE(navigation.HasMesh());
    EXPECT_TRUE(OnMesh({100, 0, 0}));
    EXPECT_FALSE(OnMesh({0, 0, 0}));
}
