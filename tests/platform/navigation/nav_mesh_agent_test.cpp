/*
 * Walks agents over small levels of ground and walls and checks their paths, their turning and
 * their places in the crowd. A test lays out the level, adds agents, sends them off and steps the
 * world, and NavigationWorld::Current() gives the mesh and the crowd count they share. Several
 * tests never call Build and still expect agents to walk, so the mesh must also come about without
 * it. Joining and leaving the crowd is often checked with no step in between, which makes that
 * timing part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/base/log.h"
#include "tests/platform/navigation/navigation_level.h"
#include "tests/support/test_world.h"

using namespace platform;
using namespace rolvand::testing;

namespace {

// A 20 x 20 floor split by a wall along z = 0 with a gap at x > 5.5.
void WallWithGap()
{
    AddGround({0, 0, 0}, 20, 20);
    // The wall is given by its centre line. Half a unit of thickness carries its end from x = 5 to
    // 5.5, which leaves a gap of 4.5 up to the floor's edge at 10.
    AddWall({-10, 0, 0}, {5, 0, 0});
}

// Runs a callback in its OnFrame, once, at the frame it is told.
class FrameAction : public Behaviour {
public:
    int AtFrame = 0;
    std::function<void()> Action;

protected:
    void OnFrame() override
    {
        // The count goes up before the comparison, so the first frame is 1 and the default AtFrame
        // of 0 does not fire. An empty Action is skipped, since calling an empty std::function
        // throws.
        if (++_frames == AtFrame && Action)
            Action();
    }

private:
    int _frames = 0;
};

}  // namespace

TEST(NavMeshAgent, ReachesAPointBehindAWallByWalkingAroundItFacingItsMotion)
{
    TestWorld world;
    WallWithGap();
    NavMeshAgent& agent = AddAgent({0, 0, -5});
    ASSERT_TRUE(NavigationWorld::Current().Build());
    ASSERT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({0, 0, 5}));

    Transform& t = agent.GetTransform();
    bool facedMotion = false;
    // The condition doubles as the check along the way: it looks at the position and the facing
    // each time it is asked, and a failed EXPECT does not end the walk.
    const bool reached = world.StepUntil([&] {
        const glm::vec3 p = t.Position();
        // The wall spans x < 5.5 at |z| < 0.5; the agent's edge keeps out of it.
        EXPECT_FALSE(p.x < 5.5f && std::abs(p.z) < 0.9f) << "in the wall at " << p.x << ", " << p.z;
        const glm::vec3 v = agent.Velocity();
        // Facing counts only above a speed of 2, where the direction of motion is well defined and
        // normalizing is no problem. A dot product of 0.95 allows about 18 degrees.
        if (std::hypot(v.x, v.z) > 2.0f && glm::dot(glm::normalize(glm::vec3(v.x, 0, v.z)), t.Forward()) > 0.95f)
            facedMotion = true;
        return Flat(p, {0, 0, 5}) < 0.3f;
    }, 60 * 20);
    EXPECT_TRUE(reached) << "at " << t.Position().x << ", " << t.Position().z;
    EXPECT_TRUE(facedMotion);
    EXPECT_NEAR(t.Position().y, 0.0f, 0.25f);
    EXPECT_LT(agent.RemainingDistance(), 0.3f);
}

// Set off facing away from its path and tipped forward, an agent turns upright about the vertical, the
// shorter way, no faster than its angular speed, until it faces its motion.
TEST(NavMeshAgent, TurnsTowardItsMotionNoFasterThanItsAngularSpeed)
{
    TestWorld world;
    AddGround({0, 0, 0}, 20, 20);
    NavMeshAgent& agent = AddAgent({0, 0, -8});
    agent.AngularSpeed = 90.0f;
    Transform& t = agent.GetTransform();
    // The right-hand rotation applies first: the agent is tipped 0.3 rad forward, then turned to a
    // yaw of -100 degrees. The shorter way to yaw 0 is therefore through rising angles.
    t.SetRotation(glm::angleAxis(glm::radians(-100.0f), glm::vec3(0, 1, 0)) * glm::angleAxis(0.3f, glm::vec3(1, 0, 0)));
    ASSERT_TRUE(NavigationWorld::Current().Build());
    ASSERT_TRUE(agent.SetDestination({0, 0, 8}));  // straight along +z: yaw 0
    const auto yaw = [&] { return glm::degrees(std::atan2(t.Forward().x, t.Forward().z)); };
    float last = yaw();
    // The largest turn allowed in one frame, with a little room for rounding. At 90 degrees a
    // second the whole turn takes about 1.1 s, inside the 180 frames allowed.
    const float most = 90.0f * world.FrameTime() + 0.01f;
    const bool faced = world.StepUntil([&] {
        const float now = yaw();
        // Wraps the difference into -180 to 180, so that going from 179 to -179 counts as 2
        // degrees and not as -358.
        const float turned = std::remainder(now - last, 360.0f);
        EXPECT_GE(turned, -0.01f) << "turned the long way at " << now;
        EXPECT_LE(turned, most) << "too fast at " << now;
        last = now;
        // The speed is asked for as well, so that turning on the spot does not count as facing its
        // motion.
        return std::abs(now) < 0.5f && agent.Velocity().z > 1.0f;
    }, 60 * 3);
    EXPECT_TRUE(faced) << "yaw " << yaw();
    EXPECT_NEAR(t.Up().y, 1.0f, 1e-4f);
    // Ten more frames show that it holds the heading and does not swing past it.
    world.Step(10);
    EXPECT_NEAR(yaw(), 0.0f, 0.5f);
}

TEST(NavMeshAgent, RemainingDistanceFollowsThePathAroundTheWall)
{
    TestWorld world;
    WallWithGap();
    NavMeshAgent& agent = AddAgent({0, 0, -5});
    agent.SetDestination({0, 0, 5});
    world.Step(3);
    ASSERT_TRUE(agent.HasPath());
    // The path bends round the wall's end near x = 6: two legs of hypot(6, 5) = 7.8 make 15.6,
    // less 1 for corners cut. The straight line is only 10, so a distance measured through the
    // wall fails.
    EXPECT_GT(agent.RemainingDistance(), 2.0f * std::hypot(6.0f, 5.0f) - 1.0f);
}

TEST(NavMeshAgent, ThreeHundredAgentsChasingAMovingTargetStayOnTheMeshAndCloseIn)
{
    TestWorld world;
    AddGround({0, 0, 0}, 60, 60);
    AddWall({-15, 0, 10}, {15, 0, 10});
    AddWall({-15, 0, -10}, {15, 0, -10});
    AddWall({0, 0, -25}, {0, 0, -15});
    std::vector<NavMeshAgent*> agents;
    // Rows of 28 put the agents at odd coordinates, x from -27 to 27 and z from -27 to -7. The
    // walls lie along x = 0 and z = -10 or 10, so no agent starts inside one.
    for (int i = 0; i < 300; ++i)
        agents.push_back(&AddAgent({-27.0f + 2.0f * static_cast<float>(i % 28), 0, -27.0f + 2.0f * static_cast<float>(i / 28)}));
    ASSERT_TRUE(NavigationWorld::Current().Build());
    ASSERT_EQ(NavigationWorld::Current().CrowdCount(), 300);

    auto meanDistance = [&](glm::vec3 target) {
        float sum = 0.0f;
        for (NavMeshAgent* a : agents)
            sum += Flat(a->GetTransform().Position(), target);
        return sum / static_cast<float>(agents.size());
    };
    float startDistance = 0.0f;
    // The target runs round an ellipse centred on z = 20 at half a radian a second, a little more
    // than one lap in 15 s. Every agent gets a new destination in every frame, so a new order must
    // not throw away the progress made on the last one.
    for (int frame = 0; frame < 60 * 15; ++frame) {
        const float angle = static_cast<float>(frame) / 60.0f * 0.5f;
        const glm::vec3 target{15.0f * std::cos(angle), 0.0f, 20.0f + 5.0f * std::sin(angle)};
        if (frame == 0)
            startDistance = meanDistance(target);
        for (NavMeshAgent* a : agents)
            a->SetDestination(target);
        world.Step();
        // Looked at every 30 frames, which keeps 300 mesh queries out of the other frames. The
        // limit of 29.6 keeps agents just inside the ground's edge at 30.
        if (frame % 30 == 29)
            for (NavMeshAgent* a : agents) {
                const glm::vec3 p = a->GetTransform().Position();
                ASSERT_TRUE(OnMesh(p)) << "off the mesh at " << p.x << ", " << p.y << ", " << p.z;
                ASSERT_LT(std::abs(p.x), 29.6f);
                ASSERT_LT(std::abs(p.z), 29.6f);
            }
        if (frame == 60 * 15 - 1) {
            EXPECT_LT(meanDistance(target), startDistance * 0.5f);
        }
    }
    EXPECT_EQ(NavigationWorld::Current().CrowdCount(), 300);
}

TEST(NavMeshAgent, HaltsAtOnceAndWalksOnWhenToldAgain)
{
    // A way to halt an agent, the way to undo it, and whether the agent gives up its crowd place
    // meanwhile. The lambdas capture nothing, so they convert to plain function pointers.
    struct Case {
        const char* name;
        void (*halt)(NavMeshAgent&);
        void (*restore)(NavMeshAgent&);
        bool leavesCrowd;
    };
    const Case cases[] = {
        {"disabled", [](NavMeshAgent& a) { a.SetEnabled(false); }, [](NavMeshAgent& a) { a.SetEnabled(true); }, true},
        {"deactivated", [](NavMeshAgent& a) { a.Owner().SetActive(false); }, [](NavMeshAgent& a) { a.Owner().SetActive(true); }, true},
        {"stopped", [](NavMeshAgent& a) { a.Stop(); }, [](NavMeshAgent& a) { a.Resume(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld world;
        AddGround({0, 0, 0}, 40, 10);
        NavMeshAgent& agent = AddAgent({-15, 0, 0});
        agent.SetDestination({15, 0, 0});
        world.Step(60);
        ASSERT_GT(agent.Velocity().x, 3.0f);

        c.halt(agent);
        const glm::vec3 haltedAt = agent.GetTransform().Position();
        world.Step(30);
        // Compared exactly: a halted agent may not coast or be pushed at all.
        EXPECT_EQ(agent.GetTransform().Position(), haltedAt);
        EXPECT_EQ(agent.Velocity(), glm::vec3(0.0f));
        EXPECT_EQ(agent.IsOnNavMesh(), !c.leavesCrowd);
        EXPECT_EQ(NavigationWorld::Current().CrowdCount(), c.leavesCrowd ? 0 : 1);

        // A stopped agent gets no new destination below, so Resume has to pick up the one it had.
        c.restore(agent);
        if (c.leavesCrowd)  // a disabled agent forgets where it was going
            agent.SetDestination({15, 0, 0});
        EXPECT_TRUE(world.StepUntil([&] { return Flat(agent.GetTransform().Position(), {15, 0, 0}) < 0.3f; }, 60 * 15));
    }
}

TEST(NavMeshAgent, JoinsAtTheNearestPointOfTheMeshWhenEnabled)
{
    TestWorld world;
    AddGround({0, 0, 0}, 10, 10);
    NavMeshAgent& agent = AddAgent({2, 1.5f, 7});  // above and beyond the ground's edge
    // Kept off during the build, so that joining happens in SetEnabled(true) below, and the checks
    // after it run without a step.
    agent.SetEnabled(false);
    ASSERT_TRUE(NavigationWorld::Current().Build());
    agent.SetEnabled(true);
    ASSERT_TRUE(agent.IsOnNavMesh());
    const glm::vec3 p = agent.GetTransform().Position();
    EXPECT_NEAR(p.x, 2.0f, 0.1f);
    EXPECT_NEAR(p.y, 0.0f, 0.25f);
    // The ground ends at z = 5, and the mesh stops short of that edge by about the agent's radius,
    // so the agent is moved from 7 to about 4.5.
    EXPECT_NEAR(p.z, 4.5f, 0.35f);

    // This one is 35 units from the ground: it must stay where it is, off the mesh, and log a
    // message that names its object. Warp then puts it on the mesh without enabling it again.
    NavMeshAgent& lost = AddAgent({40, 0, 0}, "lost");
    EXPECT_FALSE(lost.IsOnNavMesh());
    EXPECT_TRUE(world.Log().Contains("NavMeshAgent on 'lost': no navigation mesh near"));
    world.Step(10);
    EXPECT_EQ(lost.GetTransform().Position(), glm::vec3(40, 0, 0));
    EXPECT_TRUE(lost.Warp({3, 0, 3}));
    EXPECT_TRUE(lost.IsOnNavMesh());
}

TEST(NavMeshAgent, AnAgentsObjectGoingAwayMidFrameIsSafeForTheRest)
{
    enum class Way { Destroy, DestroyImmediate, Deactivate, RemoveComponent };
    const std::pair<const char*, Way> cases[] = {
        {"Destroy in OnFrame", Way::Destroy},
        {"DestroyImmediate in OnFrame", Way::DestroyImmediate},
        {"deactivated in OnFrame", Way::Deactivate},
        {"component destroyed in OnFrame", Way::RemoveComponent},
    };
    for (const auto& [name, way] : cases) {
        SCOPED_TRACE(name);
        TestWorld world;
        AddGround({0, 0, 0}, 30, 30);
        // Held by Ref, since half of these agents are destroyed while the list still names them.
        std::vector<Ref<NavMeshAgent>> agents;
        for (int i = 0; i < 20; ++i)
            agents.emplace_back(AddAgent({-10.0f + static_cast<float>(i), 0, -10}));
        for (auto& a : agents)
            a->SetDestination({0, 0, 10});
        world.Step(10);

        // Every other agent goes away at frame 5, from another object's OnFrame.
        FrameAction& action = SceneObject::Create("killer").AddComponent<FrameAction>();
        action.AtFrame = 5;
        // C++17 does not let a lambda capture a structured binding, so way is copied in by name.
        action.Action = [&, way = way] {
            // The even indices go, 10 of the 20, while the crowd still has all of them under way.
            for (std::size_t i = 0; i < agents.size(); i += 2) {
                SceneObject& o = agents[i]->Owner();
                switch (way) {
                case Way::Destroy: Destroy(o); break;
                case Way::DestroyImmediate: DestroyImmediate(o); break;
                case Way::Deactivate: o.SetActive(false); break;
                case Way::RemoveComponent: Destroy(*agents[i]); break;
                }
            }
        };
        world.Step(10);
        EXPECT_EQ(NavigationWorld::Current().CrowdCount(), 10);

        // New agents take the freed slots; the survivors walk on.
        for (int i = 0; i < 10; ++i)
            AddAgent({-10.0f + static_cast<float>(i), 0, 5}).SetDestination({0, 0, 10});
        // Checked before any step: each new agent takes its place as it is added.
        EXPECT_EQ(NavigationWorld::Current().CrowdCount(), 20);
        std::vector<float> before;
        for (std::size_t i = 1; i < agents.size(); i += 2)
            before.push_back(Flat(agents[i]->GetTransform().Position(), {0, 0, 10}));
        world.StepSeconds(3);
        for (std::size_t i = 1; i < agents.size(); i += 2) {
            ASSERT_TRUE(agents[i]);
            // Odd index i was stored at i / 2: 1 goes to 0, 3 to 1, 5 to 2. Each survivor has to
            // come at least 5 units closer in the 3 s.
            EXPECT_LT(Flat(agents[i]->GetTransform().Position(), {0, 0, 10}), before[i / 2] - 5.0f);
        }
        // Only in this case does agents[0] still exist. It joins the 20 already there, which makes
        // 21.
        if (way == Way::Deactivate) {
            agents[0]->Owner().SetActive(true);
            EXPECT_TRUE(agents[0]->IsOnNavMesh());
            EXPECT_EQ(NavigationWorld::Current().CrowdCount(), 21);
        }
    }
}

TEST(NavMeshAgent, AFullCrowdLogsAndAdmitsWaitingAgentsWhenRoomIsMade)
{
    TestWorld world;
    NavigationSettings settings;
    settings.MaxAgents = 4;
    // Set before the build and before the first agent, so the limit already holds when they join.
    NavigationWorld::Current().SetSettings(settings);
    AddGround({0, 0, 0}, 20, 20);
    ASSERT_TRUE(NavigationWorld::Current().Build());
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i)
        agents.push_back(&AddAgent({-5.0f + 2.0f * static_cast<float>(i), 0, 0}));
    EXPECT_EQ(NavigationWorld::Current().CrowdCount(), 4);
    // Six agents ask for four places, so the fifth and sixth are refused with one message each.
    EXPECT_EQ(world.Log().Count("the crowd is full (4 agents)"), 2);
    EXPECT_FALSE(agents[5]->IsOnNavMesh());

    agents[0]->SetEnabled(false);
    // The free place is handed out during the step, to the agent that has waited longest:
    // agents[4] gets it and agents[5] goes on waiting.
    world.Step();
    EXPECT_TRUE(agents[4]->IsOnNavMesh());
    EXPECT_FALSE(agents[5]->IsOnNavMesh());
    EXPECT_EQ(NavigationWorld::Current().CrowdCount(), 4);
    EXPECT_EQ(world.Log().Count("the crowd is full"), 2);  // said once per agent
}

TEST(NavMeshAgent, StoppingDistanceStopsShortAndARebuildKeepsAgentsWalking)
{
    TestWorld world;
    AddGround({0, 0, 0}, 40, 10);
    NavMeshAgent& agent = AddAgent({-15, 0, 0});
    agent.StoppingDistance = 3.0f;
    agent.SetDestination({15, 0, 0});
    world.Step(60);
    const float before = agent.GetTransform().Position().x;
    // Rebuilt in the middle of the walk. The agent must be on the new mesh at once, at the same
    // spot, and the walk below finishes without a second SetDestination.
    ASSERT_TRUE(NavigationWorld::Current().Build());
    ASSERT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(agent.GetTransform().Position().x, before, 0.05f);
    world.StepSeconds(12);
    // It stops 3 short of its destination: 15 - 3 = 12. Having arrived, it drops its path.
    EXPECT_NEAR(agent.GetTransform().Position().x, 12.0f, 0.6f);
    EXPECT_LT(glm::length(agent.Velocity()), 0.1f);
    EXPECT_FALSE(agent.HasPath());
}

TEST(NavMeshAgent, AgentsSentToOnePointStandInAClusterAndWalkOnWhenItMoves)
{
    TestWorld world;
    AddGround({0, 0, 0}, 30, 30);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i)
        agents.push_back(&AddAgent({-10.0f + static_cast<float>(i), 0, -10}));
    // The same destination is given again in every frame. Agents that cannot reach the point
    // because others stand on it must still come to rest, and not keep pushing.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        for (NavMeshAgent* a : agents)
            a->SetDestination({0, 0, 10});
        world.Step();
    }
    for (NavMeshAgent* a : agents) {
        EXPECT_LT(glm::length(a->Velocity()), 0.05f);
        EXPECT_LT(Flat(a->GetTransform().Position(), {0, 0, 10}), 5.5f);
    }
    // Standing still in the cluster must not be final: within 60 frames of the new destination
    // each agent is walking back toward -z.
    for (int frame = 0; frame < 60; ++frame) {
        for (NavMeshAgent* a : agents)
            a->SetDestination({0, 0, -5});
        world.Step();
    }
    for (NavMeshAgent* a : agents)
        EXPECT_LT(a->Velocity().z, -1.0f);
}

TEST(NavMeshAgent, AnInstantiatedCopyIsANewAgentWithTheOriginalsSettings)
{
    TestWorld world;
    AddGround({0, 0, 0}, 20, 20);
    NavMeshAgent& original = AddAgent({-5, 0, 0});
    original.Speed = 6.0f;
    original.StoppingDistance = 1.0f;
    original.SetDestination({5, 0, 0});
    world.Step();

    NavMeshAgent& copy = Instantiate(original, {-5, 0, 5}, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(copy.IsOnNavMesh());
    EXPECT_EQ(NavigationWorld::Current().CrowdCount(), 2);
    EXPECT_EQ(copy.Speed, 6.0f);
    EXPECT_EQ(copy.StoppingDistance, 1.0f);
    world.Step(30);
    // Exactly -5 after 30 frames: the settings are copied, but where the original was going is
    // not.
    EXPECT_EQ(copy.GetTransform().Position().x, -5.0f) << "the copy took the original's destination";
    EXPECT_GT(original.GetTransform().Position().x, -4.0f);

    // Content sets the same fields by name.
    const TypeInfo* type = TypeRegistry::Instance().Find("NavMeshAgent");
    ASSERT_NE(type, nullptr);
    // The field is found by name and written through its raw address within the component, so the
    // static_cast must match the field's real type, float.
    const FieldInfo* speed = type->FindField("Speed");
    ASSERT_NE(speed, nullptr);
    *static_cast<float*>(speed->address(type->componentAddress(copy))) = 2.0f;
    EXPECT_EQ(copy.Speed, 2.0f);
    ASSERT_NE(TypeRegistry::Instance().Find("NavMeshObstacle"), nullptr);
    EXPECT_NE(TypeRegistry::Instance().Find("NavMeshObstacle")->FindField("Carve"), nullptr);
}
