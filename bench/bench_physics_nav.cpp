// Physics and navigation in a level-sized scene: a 60 x 250 level with walls, one character body, one growing
// ball and N agents whose capsules are triggers. Every frame: the crowd update, one physics step with contact
// dispatch, and one visibility ray per agent toward the character. The same work is done directly on Bullet
// (and the crowd library) in the same run, for the overhead ratio.
//
// Prints `name: value` lines at the end (a comparison is refused when the two crowds did not do the same):
//   frame_ms_400          our frame with 400 agents (goal <= 4)
//   overhead_ratio_400    ours / raw at 400 agents, frame by frame in turn (goal <= 1.15)
//   our_share_N           (ours - raw) / ours at 100, 400 and 800 agents, in percent (goal <= 10 at each)
//                         (both: the median of three rounds, each with fresh scenes; one in a short run)
//   scaling_400_over_100  our 400-agent frame / our 100-agent frame, the median of alternated runs (raw Detour
//                         scales alike: its crowd's neighbour queries grow faster than the count)
//   navmesh_build_ms      our build of the level's navigation mesh from its colliders (goal <= 100)
//
// Run: cmake --preset release && cmake --build --preset release --target bench_physics_nav &&
//      build/release/bench/bench_physics_nav

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "bench/bench_level.h"
#include "bench/bench_report.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_data.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_types.h"
#include "platform/base/log.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"

namespace {

using namespace bench;

constexpr float STEP = 0.02f;  // one frame is one physics step
constexpr int WARMUP_FRAMES = 60;
int MeasuredFrames() { return bench::Scaled(400, 40); }
constexpr int BALL_LAYER = 9;
constexpr float AGENT_SPEED = 3.5f;
constexpr int MAX_AGENTS = 1024;  // room for the 800 of the largest run

// --- The level, shared by both runs ----------------------------------------------------------------------

glm::vec3 CharacterTarget(int frame) { return bench::CharacterTarget(frame, STEP, 1.0f); }

float BallScale(int frame) { return 1.0f + std::fmod(frame * 0.004f, 2.0f); }

// --- Crowd ------------------------------------------------------------------------------------------------
//
// The navigation half. Ours: a NavMeshAgent on every agent object, told each frame to go to the character
// (as an enemy does), moved by the NavigationWorld in its frame stage. Raw: one dtCrowd on a mesh of the same
// level, driven as ours drives its crowd (see RawCrowd::Update), then dtCrowd::update, then the positions
// copied to the bodies.
// BuildCrowd makes the agents' start points (some fall inside walls; both runs put them on the nearest mesh
// point). NavmeshBuildMs is the median time our NavigationWorld takes to build the level's mesh from its
// colliders.

struct Crowd {
    std::vector<glm::vec3> positions;
};

Crowd BuildCrowd(int agents)
{
    Crowd crowd;
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < agents; ++i)
        crowd.positions.push_back({(next() - 0.5f) * (LEVEL_WIDTH - 4.0f), 0.0f, 2 + next() * (LEVEL_LENGTH - 4)});
    return crowd;
}

platform::NavigationSettings CrowdSettings()
{
    platform::NavigationSettings settings;
    settings.AgentRadius = AGENT_RADIUS;
    settings.AgentHeight = AGENT_HEIGHT;
    settings.MaxAgents = MAX_AGENTS;
    return settings;
}

// Ours: the agents' objects get their agent; the navigation world builds its mesh in the first frame.
void AddOurAgent(platform::SceneObject& object)
{
    auto& agent = object.AddComponent<platform::NavMeshAgent>();
    agent.Radius = AGENT_RADIUS;
    agent.Height = AGENT_HEIGHT;
    agent.Speed = AGENT_SPEED;
}

void UpdateOurCrowd(const std::vector<platform::NavMeshAgent*>& agents, glm::vec3 target)
{
    for (platform::NavMeshAgent* agent : agents)
        agent->SetDestination(target);
}

class RawCrowd {
public:
    explicit RawCrowd(const Crowd& start)
    {
        platform::nav::NavGeometry geometry;
        geometry.AddBox(glm::mat4(1.0f), {0, -0.5f, LEVEL_LENGTH / 2}, {LEVEL_WIDTH / 2, 0.5f, LEVEL_LENGTH / 2}, true, 45.0f);
        for (const Box& w : Walls())
            geometry.AddBox(glm::mat4(1.0f), w.center, w.size * 0.5f, false, 45.0f);
        std::string error;
        _data = platform::nav::NavMeshData::Build(geometry, CrowdSettings(), error);
        if (!_data) {
            std::fprintf(stderr, "raw mesh: %s\n", error.c_str());
            std::abort();
        }
        _crowd = dtAllocCrowd();
        _crowd->init(MAX_AGENTS, 1.0f, _data->Mesh());
        dtObstacleAvoidanceParams avoidance = *_crowd->getObstacleAvoidanceParams(0);
        avoidance.velBias = 0.5f;
        avoidance.adaptiveDivs = 5;
        avoidance.adaptiveRings = 2;
        avoidance.adaptiveDepth = 2;
        _crowd->setObstacleAvoidanceParams(0, &avoidance);
        _filter.setIncludeFlags(platform::nav::POLY_WALK);
        *_crowd->getEditableFilter(0) = _filter;

        dtCrowdAgentParams params{};
        params.radius = AGENT_RADIUS;
        params.height = AGENT_HEIGHT;
        params.maxAcceleration = 8.0f;
        params.maxSpeed = AGENT_SPEED;
        params.collisionQueryRange = AGENT_RADIUS * 8.0f;
        params.pathOptimizationRange = AGENT_RADIUS * 30.0f;
        params.separationWeight = 1.0f;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                             DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        _walking = params;
        _standing = params;
        _standing.separationWeight = 0.0f;
        _standing.updateFlags = params.updateFlags & ~DT_CROWD_SEPARATION;
        const float extents[3] = {3, 5, 3};
        _driverOf.assign(MAX_AGENTS, -1);
        for (const glm::vec3& p : start.positions) {
            dtPolyRef ref = 0;
            float nearest[3];
            _data->Query()->findNearestPoly(&p.x, extents, &_filter, &ref, nearest);
            const int index = ref ? _crowd->addAgent(nearest, &params) : -1;
            if (index >= 0)
                _driverOf[static_cast<std::size_t>(index)] = static_cast<int>(_drivers.size());
            _indices.push_back(index);
            _drivers.emplace_back();
        }
    }
    ~RawCrowd() { dtFreeCrowd(_crowd); }

    // Driven as our NavigationWorld drives its crowd: a new path only when the target has moved far compared
    // to how far away it is, otherwise the corridor's end follows the target; one request in flight per agent;
    // an agent within braking distance of its target stops and stays until the target moves on, as does one
    // that touches an agent standing at the same target, or that circles such agents without getting closer
    // over a second; a standing agent keeps out of the separation (so a cluster stands still).
    void Update(glm::vec3 target, float dt)
    {
        const float extents[3] = {2, 4, 2};
        dtPolyRef ref = 0;
        float t[3];
        _data->Query()->findNearestPoly(&target.x, extents, &_filter, &ref, t);
        const glm::vec3 at(t[0], t[1], t[2]);
        for (std::size_t i = 0; i < _indices.size(); ++i) {
            if (_indices[i] < 0)
                continue;
            Driver& d = _drivers[i];
            if (d.arrived != d.sentArrived) {
                _crowd->updateAgentParameters(_indices[i], d.arrived ? &_standing : &_walking);
                d.sentArrived = d.arrived;
            }
        }
        for (std::size_t i = 0; ref && i < _indices.size(); ++i) {
            if (_indices[i] < 0)
                continue;
            dtCrowdAgent& ag = *_crowd->getEditableAgent(_indices[i]);
            Driver& d = _drivers[i];
            if (d.arrived) {
                if (glm::distance(at, d.arrivedFor) <= ARRIVED_SLACK)
                    continue;
                d.arrived = false;
                d.noProgressTime = -1.0f;
            }
            if (ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
                continue;
            if (ag.targetState == DT_CROWDAGENT_TARGET_VALID &&
                glm::distance(at, d.plannedFor) <= REPLAN_FRACTION * dtVdist(ag.npos, t) + REPLAN_MIN &&
                ag.corridor.getPathCount() > 0 && ag.corridor.moveTargetPosition(t, _data->Query(), &_filter) &&
                dtVdist2DSqr(ag.corridor.getTarget(), t) <= TARGET_TOLERANCE * TARGET_TOLERANCE) {
                ag.targetRef = ag.corridor.getLastPoly();
                dtVcopy(ag.targetPos, ag.corridor.getTarget());
                continue;
            }
            _crowd->requestMoveTarget(_indices[i], ref, t);
            d.plannedFor = at;
            d.noProgressTime = -1.0f;
        }
        _crowd->update(dt, nullptr);
        for (std::size_t i = 0; i < _indices.size(); ++i) {
            if (_indices[i] < 0 || _drivers[i].arrived)
                continue;
            const dtCrowdAgent& ag = *_crowd->getAgent(_indices[i]);
            if (ag.targetState != DT_CROWDAGENT_TARGET_VALID || ag.ncorners == 0)
                continue;
            float remaining = 0.0f;
            const float* from = ag.npos;
            for (int c = 0; c < ag.ncorners; ++c) {
                remaining += dtVdist(from, &ag.cornerVerts[c * 3]);
                from = &ag.cornerVerts[c * 3];
            }
            if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
                remaining += dtVdist(from, ag.targetPos);
            const float speed = dtVlen(ag.vel);
            const float braking = speed * speed / (2.0f * ag.params.maxAcceleration);
            const glm::vec3 goal(ag.targetPos[0], ag.targetPos[1], ag.targetPos[2]);
            if (remaining <= braking || Blocked(i, ag, remaining, goal, dt)) {
                _crowd->requestMoveVelocity(_indices[i], ZERO);
                _drivers[i].arrived = true;
                _drivers[i].arrivedFor = goal;
            }
        }
    }

    int Count() const { return static_cast<int>(std::count_if(_indices.begin(), _indices.end(), [](int i) { return i >= 0; })); }

    // Agents that wait for a path this frame, for the report.
    int Waiting() const
    {
        int waiting = 0;
        for (int index : _indices)
            if (index >= 0) {
                const unsigned char state = _crowd->getAgent(index)->targetState;
                waiting += state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE || state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
            }
        return waiting;
    }

    glm::vec3 Position(std::size_t i) const
    {
        if (_indices[i] < 0)
            return glm::vec3(0.0f);
        const float* p = _crowd->getAgent(_indices[i])->npos;
        return {p[0], p[1], p[2]};
    }

private:
    struct Driver {
        glm::vec3 plannedFor{1e9f};
        glm::vec3 arrivedFor{0.0f};
        bool arrived = false;
        bool sentArrived = false;  // as the crowd's parameters have it
        float closest = 0.0f;
        float noProgressTime = -1.0f;
    };

    // Whether agent i, still `remaining` from `goal`, stands in the way of agents standing at it: touching one,
    // or circling them with little progress over the last second.
    bool Blocked(std::size_t i, const dtCrowdAgent& ag, float remaining, glm::vec3 goal, float dt)
    {
        Driver& d = _drivers[i];
        bool circling = false;
        if (d.noProgressTime < 0.0f) {
            d.closest = remaining;
            d.noProgressTime = 0.0f;
        } else if ((d.noProgressTime += dt) >= PROGRESS_WINDOW) {
            circling = d.closest - remaining < PROGRESS_STEP;
            d.closest = remaining;
            d.noProgressTime = 0.0f;
        }
        for (int n = 0; n < ag.nneis; ++n) {
            const dtCrowdAgent& o = *_crowd->getAgent(ag.neis[n].idx);
            if (!circling && dtVdist(ag.npos, o.npos) > (ag.params.radius + o.params.radius) * TOUCH)
                continue;
            const int other = _driverOf[static_cast<std::size_t>(ag.neis[n].idx)];
            if (other >= 0 && _drivers[static_cast<std::size_t>(other)].arrived &&
                glm::distance(_drivers[static_cast<std::size_t>(other)].arrivedFor, goal) <= ARRIVED_SLACK)
                return true;
        }
        return false;
    }
    static constexpr float TARGET_TOLERANCE = 0.1f;
    static constexpr float REPLAN_FRACTION = 0.25f;
    static constexpr float REPLAN_MIN = 1.0f;
    static constexpr float ARRIVED_SLACK = 0.5f;
    static constexpr float PROGRESS_STEP = 0.5f;
    static constexpr float PROGRESS_WINDOW = 1.0f;
    static constexpr float TOUCH = 1.2f;
    static constexpr float ZERO[3] = {0, 0, 0};

    std::unique_ptr<platform::nav::NavMeshData> _data;
    dtCrowd* _crowd = nullptr;
    dtQueryFilter _filter;
    std::vector<int> _indices;
    std::vector<int> _driverOf;  // by crowd index
    std::vector<Driver> _drivers;
    dtCrowdAgentParams _walking{};
    dtCrowdAgentParams _standing{};
};

double NavmeshBuildMs()
{
    platform::RuntimeSettings settings;
    platform::Runtime runtime(settings);
    auto box = [](const Box& b, int layer) {
        platform::SceneObject& o = platform::SceneObject::Create("Box");
        o.SetLayer(layer);
        o.GetTransform().SetPosition(b.center);
        o.AddComponent<platform::BoxCollider>().Size = b.size;
    };
    box({{0, -0.5f, LEVEL_LENGTH / 2}, {LEVEL_WIDTH, 1, LEVEL_LENGTH}}, GROUND_LAYER);
    for (const Box& w : Walls())
        box(w, WALL_LAYER);
    platform::NavigationWorld& navigation = platform::NavigationWorld::Current();
    navigation.SetSettings(CrowdSettings());
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        navigation.Build();
        times.push_back(navigation.LastBuildMilliseconds());
    }
    std::sort(times.begin(), times.end());
    std::printf("# navmesh: %d tiles, %d polygons; fastest build %.3f ms, slowest %.3f ms\n", navigation.TileCount(),
        navigation.PolygonCount(), times.front(), times.back());
    return times[times.size() / 2];
}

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
    std::vector<platform::NavMeshAgent*> navAgents;
    Crowd crowd;
    int visible = 0;

    int InCrowd() const
    {
        int count = 0;
        for (const platform::NavMeshAgent* a : navAgents)
            count += a->IsOnNavMesh() ? 1 : 0;
        return count;
    }

    explicit OurScene(int agentCount)
    {
        platform::RuntimeSettings settings;
        settings.fixedDeltaTime = STEP;
        runtime = std::make_unique<platform::Runtime>(settings);
        runtime->Service<platform::NavigationWorld>().SetSettings(CrowdSettings());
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
            cap.Center = {0, AGENT_HEIGHT / 2, 0};  // the agent's position is its feet
            cap.IsTrigger = true;
            a.AddComponent<TriggerCounter>();
            AddOurAgent(a);
            navAgents.push_back(a.GetComponent<platform::NavMeshAgent>());
            agents.push_back(&a.GetTransform());
        }
        runtime->Frame(STEP);
    }

    void Frame(int frame)
    {
        const glm::vec3 at = character->Position();
        UpdateOurCrowd(navAgents, at);
        glm::vec3 toTarget = CharacterTarget(frame) - at;
        toTarget.y = 0;
        const glm::vec3 v = character->Velocity();
        character->SetVelocity(glm::vec3(toTarget.x, 0, toTarget.z) * 2.0f + glm::vec3(0, v.y, 0));
        ball->SetPosition(at + glm::vec3(0, 0, 1.6f));
        ball->GetTransform().SetLocalScale(glm::vec3(BallScale(frame)));

        runtime->Frame(STEP);

        for (platform::Transform* a : agents) {
            const glm::vec3 from = a->Position() + glm::vec3(0, AGENT_HEIGHT / 2 + 0.5f, 0);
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
    std::unique_ptr<RawCrowd> rawCrowd;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> pairs, previous;
    int enters = 0;
    int exits = 0;
    int visible = 0;

    int InCrowd() const { return rawCrowd->Count(); }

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
        rawCrowd = std::make_unique<RawCrowd>(crowd);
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
        rawCrowd->Update(atG, STEP);
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const glm::vec3 p = rawCrowd->Position(i) + glm::vec3(0, AGENT_HEIGHT / 2, 0);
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

struct Timing {
    double median = 0.0;
    int visible = 0;
    int inCrowd = 0;
};

template <class Scene>
Timing AloneMs(const char* name, int agents)
{
    Scene scene(agents);
    std::vector<double> times;
    for (int f = 0; f < WARMUP_FRAMES + MeasuredFrames(); ++f)
        if (const double t = TimedFrame(scene, f); f >= WARMUP_FRAMES)
            times.push_back(t);
    return {Median(times, name, agents, scene.visible), scene.visible, scene.InCrowd()};
}

// Ours and raw frame by frame in turn, so that a busy machine weighs on both alike.
std::pair<Timing, Timing> OursAndRawMs(int agents)
{
    OurScene ours(agents);
    RawScene raw(agents);
    std::vector<double> oursTimes, rawTimes;
    long waiting = 0;
    for (int f = 0; f < WARMUP_FRAMES + MeasuredFrames(); ++f) {
        const double o = TimedFrame(ours, f);
        const double r = TimedFrame(raw, f);
        if (f >= WARMUP_FRAMES) {
            oursTimes.push_back(o);
            rawTimes.push_back(r);
            waiting += raw.rawCrowd->Waiting();
        }
    }
    std::printf("# raw, %d agents: %.1f agents waiting for a path in an average frame\n", agents,
        static_cast<double>(waiting) / static_cast<double>(oursTimes.size()));
    return {{Median(oursTimes, "ours", agents, ours.visible), ours.visible, ours.InCrowd()},
        {Median(rawTimes, "raw", agents, raw.visible), raw.visible, raw.InCrowd()}};
}

// Why a comparison of ours and raw at `agents` would not be like for like; empty when it is.
std::string Unlike(int agents, const Timing& ours, const Timing& raw)
{
    if (ours.inCrowd != agents || raw.inCrowd != agents)
        return "not every agent is in the crowd (ours " + std::to_string(ours.inCrowd) + ", raw " +
               std::to_string(raw.inCrowd) + " of " + std::to_string(agents) + ")";
    // Agents driven alike stand in the same places, so they see the character about as often.
    if (std::abs(ours.visible - raw.visible) > std::max(ours.visible, raw.visible) / 20)
        return "the two crowds went different ways (visible rays " + std::to_string(ours.visible) + " against " +
               std::to_string(raw.visible) + ")";
    return {};
}

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    platform::Log::SetEcho(false);
    platform::RegisterPlatformTypes();
    // The scaling: 100 and 400 agents alone, alternated a few times, the median of the ratios, so that a
    // moment of load on the machine does not decide it.
    std::vector<double> scalings;
    Timing ours400Alone;
    for (int round = 0; round < bench::Scaled(5, 1); ++round) {
        const Timing ours100 = AloneMs<OurScene>("ours", 100);
        ours400Alone = AloneMs<OurScene>("ours", 400);
        scalings.push_back(ours400Alone.median / ours100.median);
    }
    // Side by side with raw for the ratio and our share (two worlds in turn share the caches, which slows
    // both alike). A share is a small difference of two large times, so a few rounds are made and each figure
    // is the median of the rounds' own: a round that the machine's load caught unevenly does not decide it.
    std::string why400;
    double ratio400 = 0.0;
    const int rounds = bench::Scaled(3, 1);
    for (int agents : {100, 400, 800}) {
        std::vector<double> shares, ratios;
        std::string why;
        for (int round = 0; round < rounds && why.empty(); ++round) {
            const auto [ours, raw] = OursAndRawMs(agents);
            why = Unlike(agents, ours, raw);
            shares.push_back(100.0 * (ours.median - raw.median) / ours.median);
            ratios.push_back(ours.median / raw.median);
            std::printf("# round %d, %d agents: our share %.1f %%, ours / raw %.3f\n", round + 1, agents,
                shares.back(), ratios.back());
        }
        const std::string name = "our_share_" + std::to_string(agents);
        bench::Figure(name.c_str(), MedianOf(shares), "%.1f", why);
        if (agents == 400) {
            why400 = why;
            ratio400 = MedianOf(ratios);
        }
    }
    bench::Figure("frame_ms_400", ours400Alone.median, "%.3f",
        ours400Alone.inCrowd == 400 ? "" : "not every agent is in the crowd");
    bench::Figure("overhead_ratio_400", ratio400, "%.3f", why400);
    bench::Figure("scaling_400_over_100", MedianOf(scalings));
    bench::Figure("navmesh_build_ms", NavmeshBuildMs());
    return bench::ExitCode();
}
