// Physics and navigation in a level-sized scene: a 60 x 250 level with walls, one character body, one growing
// ball and N agents whose capsules are triggers. Every frame: the crowd update, one physics step with contact
// dispatch, and one visibility ray per agent toward the character. The same work is done directly on Bullet
// (and the crowd library) in the same run, for the overhead ratio.
//
// Prints `name: value` lines at the end:
//   frame_ms_400          our frame with 400 agents (goal <= 4)
//   overhead_ratio_400    ours / raw at 400 agents (goal <= 1.3)
//   scaling_400_over_100  our 400-agent frame / our 100-agent frame (goal <= 4.5)
//   navmesh_build_ms      from the crowd half (see the Crowd section)
//
// Run: cmake --preset release && cmake --build --preset release --target bench_physics_nav &&
//      build/release/bench/bench_physics_nav

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_types.h"
#include "platform/runtime/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"

namespace {

constexpr float STEP = 0.02f;  // one frame is one physics step
constexpr int WARMUP_FRAMES = 60;
constexpr int MEASURED_FRAMES = 400;
constexpr float LEVEL_WIDTH = 60.0f;
constexpr float LEVEL_LENGTH = 250.0f;
constexpr int GROUND_LAYER = 13;
constexpr int WALL_LAYER = 0;
constexpr int CHARACTER_LAYER = 8;
constexpr int AGENT_LAYER = 10;
constexpr int BALL_LAYER = 9;
constexpr float AGENT_RADIUS = 0.4f;
constexpr float AGENT_HEIGHT = 1.8f;
constexpr float AGENT_SPEED = 3.5f;
constexpr float CHARACTER_SPEED = 4.0f;

// --- The level, shared by both runs ----------------------------------------------------------------------

struct Box {
    glm::vec3 center;
    glm::vec3 size;
};

// The border and rows of walls that leave a lane down the middle, alternating sides.
std::vector<Box> Walls()
{
    std::vector<Box> walls;
    walls.push_back({{-LEVEL_WIDTH / 2, 1, LEVEL_LENGTH / 2}, {1, 2, LEVEL_LENGTH}});
    walls.push_back({{LEVEL_WIDTH / 2, 1, LEVEL_LENGTH / 2}, {1, 2, LEVEL_LENGTH}});
    walls.push_back({{0, 1, 0}, {LEVEL_WIDTH, 2, 1}});
    walls.push_back({{0, 1, LEVEL_LENGTH}, {LEVEL_WIDTH, 2, 1}});
    for (int i = 1; i < 25; ++i) {
        const float side = i % 2 ? -1.0f : 1.0f;
        walls.push_back({{side * 17.0f, 1, i * 10.0f}, {22, 2, 0.6f}});
    }
    return walls;
}

// Where the character walks: up and down the middle lane.
glm::vec3 CharacterTarget(int frame)
{
    const float period = 2.0f * (LEVEL_LENGTH - 20.0f) / CHARACTER_SPEED;
    const float t = std::fmod(frame * STEP, period) / period;
    const float z = 10.0f + (LEVEL_LENGTH - 20.0f) * (t < 0.5f ? 2.0f * t : 2.0f - 2.0f * t);
    return {std::sin(frame * STEP * 0.7f) * 3.0f, 1.0f, z};
}

float BallScale(int frame) { return 1.0f + std::fmod(frame * 0.004f, 2.0f); }

// --- Crowd ------------------------------------------------------------------------------------------------
//
// The navigation half. Until the crowd of platform/navigation (and dtCrowd directly, for the raw run) is wired
// in here, the agents are walked straight toward their slot around the character by code, the same way in
// both runs, so that the physics figures stand on their own. BuildCrowd makes the agents' start points;
// UpdateCrowd moves them one frame; NavmeshBuildMs is what the navigation mesh build of the level took, or a
// negative number when there is none yet.

struct Crowd {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> slots;  // where around the target each agent heads, so they do not pile up
};

Crowd BuildCrowd(int agents)
{
    Crowd crowd;
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < agents; ++i) {
        crowd.positions.push_back({(next() - 0.5f) * (LEVEL_WIDTH - 4.0f), AGENT_HEIGHT / 2, 2 + next() * (LEVEL_LENGTH - 4)});
        const float angle = i * 2.39996f;  // a sunflower spiral: evenly spread, about 1.1 units apart
        const float radius = 1.5f + 0.6f * std::sqrt(static_cast<float>(i));
        crowd.slots.push_back({std::cos(angle) * radius, 0, std::sin(angle) * radius});
    }
    return crowd;
}

void UpdateCrowd(Crowd& crowd, glm::vec3 target)
{
    for (std::size_t i = 0; i < crowd.positions.size(); ++i) {
        glm::vec3& p = crowd.positions[i];
        glm::vec3 to = target + crowd.slots[i] - p;
        to.y = 0;
        const float d = glm::length(to);
        const float move = AGENT_SPEED * STEP;
        if (d > 1e-4f)
            p += to * (std::min(d, move) / d);
    }
}

double NavmeshBuildMs() { return -1.0; }

// --- Ours -------------------------------------------------------------------------------------------------

class TriggerCounter final : public platform::Behaviour {
public:
    int enters = 0;
    int exits = 0;

protected:
    void OnTriggerEnter(platform::Collider&) override { ++enters; }
    void OnTriggerExit(platform::Collider&) override { ++exits; }
};

struct OurScene {
    std::unique_ptr<platform::Runtime> runtime;
    platform::Rigidbody* character = nullptr;
    platform::Rigidbody* ball = nullptr;
    std::vector<platform::Transform*> agents;
    Crowd crowd;
    int visible = 0;

    explicit OurScene(int agentCount)
    {
        platform::RuntimeSettings settings;
        settings.fixedDeltaTime = STEP;
        runtime = std::make_unique<platform::Runtime>(settings);
        using platform::SceneObject;
        auto box = [](const char* name, const Box& b, int layer) {
            SceneObject& o = SceneObject::Create(name);
            o.SetLayer(layer);
            o.GetTransform().SetPosition(b.center);
            o.AddComponent<platform::BoxCollider>().Size = b.size;
        };
        box("Ground", {{0, -0.5f, LEVEL_LENGTH / 2}, {LEVEL_WIDTH, 1, LEVEL_LENGTH}}, GROUND_LAYER);
        for (const Box& w : Walls())
            box("Wall", w, WALL_LAYER);

        SceneObject& c = SceneObject::Create("Character");
        c.SetLayer(CHARACTER_LAYER);
        c.GetTransform().SetPosition(CharacterTarget(0));
        character = &c.AddComponent<platform::Rigidbody>();
        character->SetConstraints(platform::FreezeRotation);
        auto& capsule = c.AddComponent<platform::CapsuleCollider>();
        capsule.Radius = 0.4f;
        capsule.Height = 1.8f;
        c.AddComponent<TriggerCounter>();

        SceneObject& b = SceneObject::Create("Ball");
        b.SetLayer(BALL_LAYER);
        ball = &b.AddComponent<platform::Rigidbody>();
        ball->SetUseGravity(false);
        b.AddComponent<platform::SphereCollider>().Radius = 0.5f;

        crowd = BuildCrowd(agentCount);
        for (const glm::vec3& p : crowd.positions) {
            SceneObject& a = SceneObject::Create("Agent");
            a.SetLayer(AGENT_LAYER);
            a.GetTransform().SetPosition(p);
            a.AddComponent<platform::Rigidbody>().SetKinematic(true);
            auto& cap = a.AddComponent<platform::CapsuleCollider>();
            cap.Radius = AGENT_RADIUS;
            cap.Height = AGENT_HEIGHT;
            cap.IsTrigger = true;
            a.AddComponent<TriggerCounter>();
            agents.push_back(&a.GetTransform());
        }
        runtime->Frame(STEP);
    }

    void Frame(int frame)
    {
        const glm::vec3 at = character->Position();
        UpdateCrowd(crowd, at);
        for (std::size_t i = 0; i < agents.size(); ++i)
            agents[i]->SetPosition(crowd.positions[i]);
        glm::vec3 toTarget = CharacterTarget(frame) - at;
        toTarget.y = 0;
        const glm::vec3 v = character->Velocity();
        character->SetVelocity(glm::vec3(toTarget.x, 0, toTarget.z) * 2.0f + glm::vec3(0, v.y, 0));
        ball->SetPosition(at + glm::vec3(0, 0, 1.6f));
        ball->GetTransform().SetLocalScale(glm::vec3(BallScale(frame)));

        runtime->Frame(STEP);

        for (platform::Transform* a : agents) {
            const glm::vec3 from = a->Position() + glm::vec3(0, 0.5f, 0);
            const glm::vec3 to = character->Position() - from;
            if (!platform::Physics::Raycast(from, to, glm::length(to), 1 << WALL_LAYER))
                ++visible;
        }
    }
};

// --- Raw Bullet -------------------------------------------------------------------------------------------

struct RawScene {
    static constexpr int WALL_GROUP = 64;

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> agents;
    std::unique_ptr<btRigidBody> character;
    std::unique_ptr<btRigidBody> ball;
    btSphereShape* ballShape = nullptr;
    Crowd crowd;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> pairs, previous;
    int enters = 0;
    int exits = 0;
    int visible = 0;

    explicit RawScene(int agentCount)
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        const int staticMask = btBroadphaseProxy::AllFilter ^ (btBroadphaseProxy::StaticFilter | WALL_GROUP);
        auto box = [&](const Box& b, int group) {
            auto& shape = shapes.emplace_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
            auto& o = statics.emplace_back(std::make_unique<btCollisionObject>());
            o->setCollisionShape(shape.get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.center.x, b.center.y, b.center.z)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            world.addCollisionObject(o.get(), group, staticMask);
            o->forceActivationState(ISLAND_SLEEPING);
        };
        box({{0, -0.5f, LEVEL_LENGTH / 2}, {LEVEL_WIDTH, 1, LEVEL_LENGTH}}, btBroadphaseProxy::StaticFilter);
        for (const Box& w : Walls())
            box(w, btBroadphaseProxy::StaticFilter | WALL_GROUP);

        auto& capsule = shapes.emplace_back(std::make_unique<btCapsuleShape>(0.4f, 1.0f));
        btVector3 inertia;
        capsule->calculateLocalInertia(1.0f, inertia);
        character = std::make_unique<btRigidBody>(1.0f, nullptr, capsule.get(), inertia);
        const glm::vec3 start = CharacterTarget(0);
        character->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(start.x, start.y, start.z)));
        character->setAngularFactor(btVector3(0, 0, 0));
        world.addRigidBody(character.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);

        auto sphere = std::make_unique<btSphereShape>(0.5f);
        ballShape = sphere.get();
        ballShape->calculateLocalInertia(1.0f, inertia);
        ball = std::make_unique<btRigidBody>(1.0f, nullptr, ballShape, inertia);
        ball->setFlags(ball->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        world.addRigidBody(ball.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        ball->setGravity(btVector3(0, 0, 0));
        shapes.push_back(std::move(sphere));

        auto& agentShape = shapes.emplace_back(std::make_unique<btCapsuleShape>(AGENT_RADIUS, AGENT_HEIGHT - 2 * AGENT_RADIUS));
        crowd = BuildCrowd(agentCount);
        for (const glm::vec3& p : crowd.positions) {
            auto& a = agents.emplace_back(std::make_unique<btRigidBody>(0.0f, nullptr, agentShape.get()));
            a->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            a->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addRigidBody(a.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            a->forceActivationState(DISABLE_DEACTIVATION);
        }
    }

    ~RawScene()
    {
        for (auto& a : agents)
            world.removeRigidBody(a.get());
        world.removeRigidBody(ball.get());
        world.removeRigidBody(character.get());
        for (auto& o : statics)
            world.removeCollisionObject(o.get());
    }

    void Frame(int frame)
    {
        const btVector3 at = character->getWorldTransform().getOrigin();
        const glm::vec3 atG(at.x(), at.y(), at.z());
        UpdateCrowd(crowd, atG);
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const glm::vec3& p = crowd.positions[i];
            agents[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        }
        glm::vec3 toTarget = CharacterTarget(frame) - atG;
        character->activate(true);
        character->setLinearVelocity(btVector3(toTarget.x * 2.0f, character->getLinearVelocity().y(), toTarget.z * 2.0f));
        ball->setWorldTransform(btTransform(btQuaternion::getIdentity(), at + btVector3(0, 0, 1.6f)));
        ball->activate(true);
        ballShape->setUnscaledRadius(0.5f * BallScale(frame));
        world.updateSingleAabb(ball.get());

        world.stepSimulation(STEP, 0);

        // Contacts: pairs from the manifolds, sorted and diffed against the last step's.
        pairs.clear();
        const int n = dispatcher.getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < m->getNumContacts(); ++j)
                if (m->getContactPoint(j).getDistance() <= 1e-3f) {
                    auto a = m->getBody0(), b = m->getBody1();
                    pairs.emplace_back(std::min(a, b), std::max(a, b));
                    break;
                }
        }
        std::sort(pairs.begin(), pairs.end());
        std::size_t i = 0, j = 0;
        while (i < previous.size() || j < pairs.size()) {
            if (j == pairs.size() || (i < previous.size() && previous[i] < pairs[j])) {
                ++exits;
                ++i;
            } else if (i == previous.size() || pairs[j] < previous[i]) {
                ++enters;
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
        previous.swap(pairs);

        const btVector3 target = character->getWorldTransform().getOrigin();
        for (auto& a : agents) {
            const btVector3 from = a->getWorldTransform().getOrigin() + btVector3(0, 0.5f, 0);
            btCollisionWorld::ClosestRayResultCallback cb(from, target);
            cb.m_collisionFilterMask = WALL_GROUP;
            world.rayTest(from, target, cb);
            if (!cb.hasHit())
                ++visible;
        }
    }
};

// --- Timing -----------------------------------------------------------------------------------------------

template <class Scene>
double TimedFrame(Scene& scene, int frame)
{
    const auto start = std::chrono::steady_clock::now();
    scene.Frame(frame);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median: the machine's other work shows up as a few slow frames, not as the cost of ours.
double Median(std::vector<double> times, const char* name, int agents, int visible)
{
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("# %s, %d agents: median %.3f ms, slowest %.3f ms, visible rays %d\n", name, agents, median,
        times.back(), visible);
    return median;
}

template <class Scene>
double AloneMs(const char* name, int agents)
{
    Scene scene(agents);
    std::vector<double> times;
    for (int f = 0; f < WARMUP_FRAMES + MEASURED_FRAMES; ++f)
        if (const double t = TimedFrame(scene, f); f >= WARMUP_FRAMES)
            times.push_back(t);
    return Median(times, name, agents, scene.visible);
}

// Ours and raw frame by frame in turn, so that a busy machine weighs on both alike.
std::pair<double, double> OursAndRawMs(int agents)
{
    OurScene ours(agents);
    RawScene raw(agents);
    std::vector<double> oursTimes, rawTimes;
    for (int f = 0; f < WARMUP_FRAMES + MEASURED_FRAMES; ++f) {
        const double o = TimedFrame(ours, f);
        const double r = TimedFrame(raw, f);
        if (f >= WARMUP_FRAMES) {
            oursTimes.push_back(o);
            rawTimes.push_back(r);
        }
    }
    return {Median(oursTimes, "ours", agents, ours.visible), Median(rawTimes, "raw", agents, raw.visible)};
}

}  // namespace

int main()
{
    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    // Alone for the frame time and the scaling; side by side with raw for the ratio (two worlds in turn share
    // the caches, which slows both alike).
    const double ours100 = AloneMs<OurScene>("ours", 100);
    const double ours400 = AloneMs<OurScene>("ours", 400);
    const double raw100 = AloneMs<RawScene>("raw", 100);
    const double raw400 = AloneMs<RawScene>("raw", 400);
    std::printf("# raw scaling 400 over 100: %.3f\n", raw400 / raw100);
    const auto [oursPaired, rawPaired] = OursAndRawMs(400);
    std::printf("frame_ms_400: %.3f\n", ours400);
    std::printf("overhead_ratio_400: %.3f\n", oursPaired / rawPaired);
    std::printf("scaling_400_over_100: %.3f\n", ours400 / ours100);
    if (const double build = NavmeshBuildMs(); build >= 0.0)
        std::printf("navmesh_build_ms: %.3f\n", build);
    else
        std::printf("# navmesh_build_ms: not measured here yet (the crowd half is not wired in)\n");
    return 0;
}
