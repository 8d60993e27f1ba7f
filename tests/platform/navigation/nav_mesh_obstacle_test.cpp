/*
 * Puts obstacles in the way of agents and checks the two ways they act: a carving obstacle cuts a
 * hole in the mesh, one that does not carve is steered around and takes a place in the crowd.
 * Carving starts only after the obstacle has stood still for a while, so the tests step some time
 * before they look for the hole. Reachability, OnMesh and the carving and crowd counts show which
 * of the two is in force.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/platform/navigation/navigation_level.h"
#include "tests/support/test_world.h"

using namespace platform;
using namespace rolvand::testing;

namespace {

constexpr glm::vec3 ROOM_A{0, 0, -10};
constexpr glm::vec3 ROOM_B{0, 0, 10};

// Two rooms joined by a corridor 3 wide along z.
void TwoRoomsAndACorridor()
{
    // The rooms end at z = -5 and z = 5, just where the corridor begins and ends, so it is the
    // only way between them.
    AddGround(ROOM_A, 20, 10);
    AddGround(ROOM_B, 20, 10);
    AddGround({0, 0, 0}, 3, 10);
}

NavMeshObstacle& AddObstacle(glm::vec3 position, glm::vec3 size, bool carve)
{
    SceneObject& object = SceneObject::Create("obstacle");
    object.GetTransform().SetPosition(position);
    NavMeshObstacle& obstacle = object.AddComponent<NavMeshObstacle>();
    // Set after the component has been added, so an obstacle has to take up its size and carving
    // from later changes.
    obstacle.Size = size;
    obstacle.Carve = carve;
    return obstacle;
}

}  // namespace

TEST(NavMeshObstacle, ACarvingObstacleBlocksACorridorUntilItGoes)
{
    struct Case {
        const char* name;
        void (*remove)(NavMeshObstacle&);
        bool stillInTheWay;  // agents steer around it, and it leaves no room in the corridor
    };
    const Case cases[] = {
        {"disabled", [](NavMeshObstacle& o) { o.SetEnabled(false); }, false},
        {"deactivated", [](NavMeshObstacle& o) { o.Owner().SetActive(false); }, false},
        {"destroyed", [](NavMeshObstacle& o) { Destroy(o.Owner()); }, false},
        {"carving turned off", [](NavMeshObstacle& o) { o.Carve = false; }, true},
        {"moved into a room", [](NavMeshObstacle& o) { o.GetTransform().SetPosition({7, 1, -12}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world;
        TwoRoomsAndACorridor();
        ASSERT_TRUE(NavigationWorld::Current().Build());
        ASSERT_TRUE(NavMesh::IsReachable(ROOM_A, ROOM_B));

        // The box is 2 wide in a corridor of 3, which leaves half a unit on each side, too narrow
        // for an agent to pass.
        NavMeshObstacle& obstacle = AddObstacle({0, 1, 0}, {2, 2, 2}, true);
        NavMeshAgent& agent = AddAgent(ROOM_A + glm::vec3(-5, 0, 0));
        world.Step(10);
        EXPECT_FALSE(obstacle.IsCarving()) << "it carves only once it has stood still for a while";
        world.StepSeconds(0.5f);
        ASSERT_TRUE(obstacle.IsCarving());
        EXPECT_FALSE(NavMesh::IsReachable(ROOM_A, ROOM_B));
        agent.SetDestination(ROOM_B);
        world.StepSeconds(6);
        // It waits at the cut: the box's half size and the agent radius short of the corridor's middle.
        EXPECT_LT(agent.GetTransform().Position().z, -1.2f) << "the agent got past the cut";

        // Taken before the removal, because one case destroys the object and leaves the plain
        // reference dangling.
        Ref<NavMeshObstacle> ref(obstacle);
        c.remove(obstacle);
        // One step has to restore the way in every case. An obstacle that moves gives up its old
        // hole at once and waits to stand still before it cuts a new one.
        world.Step();
        EXPECT_TRUE(NavMesh::IsReachable(ROOM_A, ROOM_B));
        EXPECT_EQ(NavigationWorld::Current().CarvingCount(), 0);
        // With carving off the mesh is whole again, but the box still fills the corridor, so the
        // walk would not arrive.
        if (c.stillInTheWay)
            continue;
        agent.SetDestination(ROOM_B);
        EXPECT_TRUE(world.StepUntil([&] { return Flat(agent.GetTransform().Position(), ROOM_B) < 0.5f; }, 60 * 15));
        if (std::string(c.name) == "moved into a room") {
            // Gives the moved obstacle time to stand still again; its hole must then be at the new
            // place in the first room.
            world.StepSeconds(1);
            ASSERT_TRUE(ref->IsCarving());
            EXPECT_FALSE(OnMesh({7, 0, -12}, 0.5f));
        }
    }
}

TEST(NavMeshObstacle, ATurnedBoxCarvesAlongItsTurnedLength)
{
    TestWorld world;
    AddGround({0, 0, 0}, 30, 30);
    ASSERT_TRUE(NavigationWorld::Current().Build());
    NavMeshObstacle& obstacle = AddObstacle({0, 1, 0}, {8, 2, 1}, true);
    obstacle.GetTransform().SetEulerAngles({0, 45, 0});  // its length now runs from -x+z to +x-z
    world.StepSeconds(1);
    ASSERT_TRUE(obstacle.IsCarving());
    // All four points are 2.97 from the centre. The first two lie along the length, which reaches
    // 4; the other two lie across it, where the box reaches only 0.5. Ignoring the turn would
    // leave the first two on the mesh.
    EXPECT_FALSE(OnMesh({2.1f, 0, -2.1f}));
    EXPECT_FALSE(OnMesh({-2.1f, 0, 2.1f}));
    EXPECT_TRUE(OnMesh({2.1f, 0, 2.1f}));
    EXPECT_TRUE(OnMesh({-2.1f, 0, -2.1f}));
}

TEST(NavMeshObstacle, AHundredObstaclesCarvingAtOnceDoNotOverflowTheTileCache)
{
    TestWorld world;
    AddGround({0, 0, 0}, 60, 60);
    ASSERT_TRUE(NavigationWorld::Current().Build());
    std::vector<NavMeshObstacle*> obstacles;
    // Ten rows of ten, 5 apart, from -25 to 20 on both axes, so the holes stay separate and inside
    // the ground.
    for (int i = 0; i < 100; ++i)
        obstacles.push_back(&AddObstacle({-25.0f + 5.0f * static_cast<float>(i % 10), 1, -25.0f + 5.0f * static_cast<float>(i / 10)}, {1, 2, 1}, true));
    world.StepSeconds(1);
    EXPECT_EQ(NavigationWorld::Current().CarvingCount(), 100);
    // The boxes are centred 1 above the ground, so the point tested is the ground beneath each
    // centre.
    for (NavMeshObstacle* o : obstacles)
        EXPECT_FALSE(OnMesh(o->GetTransform().Position() - glm::vec3(0, 1, 0))) << "not cut out";

    // All at once out, and in again: the cache's slots and requests all come back.
    for (NavMeshObstacle* o : obstacles)
        o->SetEnabled(false);
    // A single step has to take out all 100 holes, however many requests that makes.
    world.Step();
    EXPECT_EQ(NavigationWorld::Current().CarvingCount(), 0);
    EXPECT_TRUE(OnMesh({-25, 0, -25}));
    for (NavMeshObstacle* o : obstacles)
        o->SetEnabled(true);
    world.StepSeconds(1);
    EXPECT_EQ(NavigationWorld::Current().CarvingCount(), 100);
    EXPECT_FALSE(world.Log().Contains("failed"));
    EXPECT_FALSE(world.Log().Contains("cannot carve"));
}

TEST(NavMeshObstacle, CarvingObstaclesBeyondTheLimitAreSteeredAroundAndCarveWhenASlotFrees)
{
    TestWorld world;
    NavigationSettings settings;
    settings.MaxCarvingObstacles = 2;
    NavigationWorld::Current().SetSettings(settings);
    AddGround({0, 0, 0}, 30, 30);
    ASSERT_TRUE(NavigationWorld::Current().Build());
    NavMeshObstacle& a = AddObstacle({-8, 1, 0}, {1, 2, 1}, true);
    NavMeshObstacle& b = AddObstacle({0, 1, 0}, {1, 2, 1}, true);
    NavMeshObstacle& c = AddObstacle({8, 1, 0}, {1, 2, 1}, true);
    world.StepSeconds(1);
    EXPECT_TRUE(a.IsCarving());
    EXPECT_TRUE(b.IsCarving());
    EXPECT_FALSE(c.IsCarving());
    EXPECT_EQ(world.Log().Count("cannot carve"), 1);
    // There are no agents in this test, so the one place taken in the crowd belongs to c.
    EXPECT_EQ(NavigationWorld::Current().CrowdCount(), 1) << "the one that cannot carve is steered around";

    a.SetEnabled(false);
    // c has stood still long enough already, so it carves as soon as the slot is free and gives up
    // its crowd place. The count of messages stays at 1.
    world.Step(2);
    EXPECT_TRUE(c.IsCarving());
    EXPECT_EQ(NavigationWorld::Current().CrowdCount(), 0);
    EXPECT_EQ(world.Log().Count("cannot carve"), 1);
}

TEST(NavMeshObstacle, AgentsSteerAroundObstaclesThatDoNotCarve)
{
    struct Case {
        const char* name;
        glm::vec3 start;
        glm::vec3 velocity;
    };
    const Case cases[] = {
        {"standing", {0, 1, 0}, {0, 0, 0}},
        {"crossing the agent's way", {-4, 1, 0}, {1.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world;
        AddGround({0, 0, 0}, 30, 30);
        SceneObject& object = SceneObject::Create("ball");
        object.GetTransform().SetPosition(c.start);
        // Carve is left at its default, and the check below expects that not to carve.
        NavMeshObstacle& obstacle = object.AddComponent<NavMeshObstacle>();
        obstacle.Shape = NavMeshObstacleShape::Capsule;
        obstacle.Radius = 1.0f;
        NavMeshAgent& agent = AddAgent({0, 0, -8});
        agent.SetDestination({0, 0, 8});

        float nearest = INFINITY;
        const bool reached = world.StepUntil([&] {
            // The obstacle moves by its own speed each time the condition is asked. From x = -4 at
            // 1.5 a second it crosses the agent's line after about 2.7 s.
            object.GetTransform().Translate(c.velocity * world.FrameTime(), Space::World);
            nearest = std::min(nearest, Flat(agent.GetTransform().Position(), object.GetTransform().Position()));
            return Flat(agent.GetTransform().Position(), {0, 0, 8}) < 0.5f;
        }, 60 * 20);
        EXPECT_TRUE(reached);
        // Measured between centres: the capsule's radius is 1, so 1.2 leaves the agent's centre
        // outside it.
        EXPECT_GT(nearest, 1.2f) << "the agent walked into the obstacle";
        EXPECT_FALSE(obstacle.IsCarving());

        obstacle.SetEnabled(false);
        world.Step();
        // Only the agent is left: a disabled obstacle gives its crowd place back.
        EXPECT_EQ(NavigationWorld::Current().CrowdCount(), 1);
    }
}
