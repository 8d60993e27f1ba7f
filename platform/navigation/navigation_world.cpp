#include "platform/navigation/navigation_world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_data.h"
#include "platform/navigation/nav_mesh_obstacle.h"
#include "platform/base/log.h"
#include "platform/base/time.h"
#include "platform/scene/scene_object.h"

namespace platform {

// Requirements:
// - Agents reach the crowd only through their _crowdIndex, which this file alone writes: set when the crowd
//   takes them, -1 the moment they leave. Obstacles' stand-ins the same way, through their slot.
// - A moving target is followed by moving the end of the agent's corridor (cheap) whenever the corridor can
//   reach it; a new path is asked for only when it cannot, and never while one is still being looked for, so
//   300 agents chasing one point do not flood the crowd's path queue.
// - Agents steer around each other with a moderate separation weight. The player is not in the crowd, so
//   nothing here pushes it; agents' colliders are triggers or kinematic and do not push it either.

namespace {

constexpr float JOIN_EXTENTS[3] = {3.0f, 5.0f, 3.0f};         // how far from the mesh an agent still joins
constexpr float DESTINATION_EXTENTS[3] = {2.0f, 4.0f, 2.0f};  // how far from the mesh a destination may be
constexpr float SEPARATION_WEIGHT = 1.0f;
constexpr float TARGET_TOLERANCE = 0.1f;
constexpr float REPLAN_FRACTION = 0.25f;
constexpr float REPLAN_MIN = 1.0f;
constexpr float ARRIVED_SLACK = 0.5f;  // a destination that moves less than this keeps arrived agents standing
constexpr float PROGRESS_STEP = 0.5f;     // units an agent must gain on its destination per window
constexpr float PROGRESS_WINDOW = 1.0f;   // seconds
constexpr float TOUCH = 1.2f;          // radii sums apart that count as touching
constexpr float TURN_MIN_SPEED = 0.05f;
constexpr float ZERO[3] = {0.0f, 0.0f, 0.0f};

struct CrowdDeleter {
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};

void ToFloats(glm::vec3 v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

glm::vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

std::string Describe(const SceneObject& object) { return "'" + object.Name() + "'"; }

std::string Describe(glm::vec3 p)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return text;
}

float YawOf(glm::quat rotation)
{
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    return std::atan2(forward.x, forward.z);
}

// The obstacle's world shape this frame.
struct ObstacleShape {
    glm::vec3 center{0.0f};
    glm::vec3 half{0.0f};   // a capsule keeps its radius in x and z
    float yaw = 0.0f;
    bool box = true;
    float FootprintRadius() const { return std::max(half.x, half.z); }
};

ObstacleShape ShapeOf(const NavMeshObstacle& obstacle)
{
    const Transform& t = obstacle.GetTransform();
    const glm::vec3 scale = glm::abs(t.LossyScale());
    ObstacleShape shape;
    shape.center = t.TransformPoint(obstacle.Center);
    if (obstacle.Shape == NavMeshObstacleShape::Box) {
        shape.half = glm::abs(obstacle.Size) * scale * 0.5f;
        shape.yaw = YawOf(t.Rotation());
    } else {
        const float r = std::abs(obstacle.Radius) * std::max(scale.x, scale.z);
        shape.half = {r, std::max(r, std::abs(obstacle.Height) * scale.y * 0.5f), r};
        shape.box = false;
    }
    return shape;
}

struct ObstacleSlot {
    NavMeshObstacle* obstacle = nullptr;
    dtObstacleRef carveRef = 0;
    int crowdIndex = -1;
    glm::vec3 anchor{0.0f};  // where it was when it last started standing still
    glm::vec3 lastCenter{0.0f};
    bool tracked = false;
    float stillTime = 0.0f;
    ObstacleShape carved;
    bool limitLogged = false;
};

}  // namespace

struct NavigationWorld::Impl {
    std::unique_ptr<nav::NavMeshData> data;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    dtQueryFilter filter;
    std::vector<NavMeshAgent*> agents;  // enabled agents, in the order they were enabled
    std::vector<NavMeshAgent*> byIndex;  // crowd index to agent; null for free slots and obstacles' stand-ins
    std::vector<ObstacleSlot> obstacles;
    std::vector<int> freeObstacleSlots;
    int carving = 0;
    int waitingForRoom = 0;
    bool roomFreed = false;
    float largestStandIn = 0.0f;
    bool tileCacheDirty = false;

    dtCrowdAgent* Agent(int index) { return crowd->getEditableAgent(index); }
    const dtCrowdAgent* Agent(int index) const { return const_cast<dtCrowd&>(*crowd).getAgent(index); }

    bool Nearest(glm::vec3 point, const float* extents, dtPolyRef& ref, glm::vec3& nearest) const
    {
        if (!data)
            return false;
        float p[3], out[3];
        ToFloats(point, p);
        ref = 0;
        const dtStatus status = data->Query()->findNearestPoly(p, extents, &filter, &ref, out);
        if (dtStatusFailed(status) || !ref)
            return false;
        nearest = ToVec(out);
        return true;
    }

    // Every chaser asks for the same point in a frame; one lookup serves them all until the mesh changes.
    struct CachedDestination {
        glm::vec3 point{0.0f};
        glm::vec3 nearest{0.0f};
        dtPolyRef ref = 0;
        bool found = false;
        bool valid = false;
    } destinationCache;

    bool NearestDestination(glm::vec3 point, dtPolyRef& ref, glm::vec3& nearest)
    {
        CachedDestination& c = destinationCache;
        if (!c.valid || c.point != point) {
            c.point = point;
            c.found = Nearest(point, DESTINATION_EXTENTS, c.ref, c.nearest);
            c.valid = true;
        }
        ref = c.ref;
        nearest = c.nearest;
        return c.found;
    }

    void MeshChanged() { destinationCache.valid = false; }

    void LeaveCrowd(int& index)
    {
        if (index < 0)
            return;
        crowd->removeAgent(index);
        byIndex[static_cast<std::size_t>(index)] = nullptr;
        index = -1;
        roomFreed = true;
    }
};

NavigationWorld::NavigationWorld(Runtime& runtime) : _runtime(runtime), _impl(std::make_unique<Impl>())
{
    _impl->filter.setIncludeFlags(nav::POLY_WALK);
    _impl->filter.setExcludeFlags(0);
    _runtime.GetWorld().AddListener(*this);
    _runtime.Attach(FrameStage::Navigation, *this);
}

NavigationWorld::~NavigationWorld()
{
    _runtime.GetWorld().RemoveListener(*this);
    _runtime.Detach(*this);
    // Every component is gone by now (the runtime ends its objects first), but a component that outlives
    // the world must not reach back into it.
    for (NavMeshAgent* agent : _impl->agents) {
        agent->_registered = false;
        agent->_crowdIndex = -1;
    }
    for (ObstacleSlot& slot : _impl->obstacles)
        if (slot.obstacle)
            slot.obstacle->_slot = -1;
}

NavigationWorld& NavigationWorld::Current() { return Runtime::Current().Service<NavigationWorld>(); }

// --- The mesh ----------------------------------------------------------------------------------------------

bool NavigationWorld::Build()
{
    _needsBuild = false;
    const auto start = std::chrono::steady_clock::now();
    const nav::NavGeometry geometry = nav::CollectSceneGeometry(_settings);
    std::string error;
    std::unique_ptr<nav::NavMeshData> data = nav::NavMeshData::Build(geometry, _settings, error);
    _lastBuildMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();

    // The old crowd and tile cache go with the old mesh: nobody may keep an index into them.
    Impl& impl = *_impl;
    for (NavMeshAgent* agent : impl.agents)
        agent->_crowdIndex = -1;
    for (ObstacleSlot& slot : impl.obstacles) {
        slot.carveRef = 0;
        slot.crowdIndex = -1;
        if (slot.obstacle)
            slot.obstacle->_carving = false;
    }
    impl.carving = 0;
    impl.crowd.reset();
    impl.data = std::move(data);
    impl.tileCacheDirty = false;
    impl.MeshChanged();

    if (!impl.data) {
        if (!geometry.hasWalkable && impl.agents.empty() && impl.obstacles.size() == impl.freeObstacleSlots.size())
            return false;  // a scene without ground or agents (a menu) needs no mesh and no complaint
        Log::Warning("Navigation: no mesh was built: " + error);
        return false;
    }

    impl.crowd.reset(dtAllocCrowd());
    if (!impl.crowd || !impl.crowd->init(std::max(1, _settings.MaxAgents), std::max(_settings.AgentRadius, 1.0f),
                           impl.data->Mesh())) {
        Log::Error("Navigation: the crowd could not be made (out of memory)");
        impl.crowd.reset();
        impl.data.reset();
        return false;
    }
    impl.byIndex.assign(static_cast<std::size_t>(impl.crowd->getAgentCount()), nullptr);
    dtObstacleAvoidanceParams avoidance = *impl.crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    impl.crowd->setObstacleAvoidanceParams(0, &avoidance);
    *impl.crowd->getEditableFilter(0) = impl.filter;

    Log::Info("Navigation: mesh built in " + std::to_string(static_cast<int>(std::lround(_lastBuildMs))) + " ms (" +
              std::to_string(impl.data->TileCount()) + " tiles, " + std::to_string(impl.data->PolygonCount()) +
              " polygons)");

    for (NavMeshAgent* agent : impl.agents) {
        agent->_waitingForRoom = false;
        agent->_offMeshLogged = false;
    }
    impl.waitingForRoom = 0;
    for (NavMeshAgent* agent : std::vector<NavMeshAgent*>(impl.agents))
        AddAgent(*agent);
    return true;
}

void NavigationWorld::EnsureMesh()
{
    if (_needsBuild)
        Build();
    // An obstacle that left since the last frame has queued its removal; queries see the mesh without it.
    if (_impl->tileCacheDirty && _impl->data) {
        _impl->tileCacheDirty = false;
        _impl->MeshChanged();
        std::string error;
        if (!_impl->data->Flush(error))
            Log::Error("Navigation: " + error);
    }
}

bool NavigationWorld::HasMesh() const { return _impl->data != nullptr; }
int NavigationWorld::TileCount() const { return _impl->data ? _impl->data->TileCount() : 0; }
int NavigationWorld::PolygonCount() const { return _impl->data ? _impl->data->PolygonCount() : 0; }
int NavigationWorld::CarvingCount() const { return _impl->carving; }

int NavigationWorld::CrowdCount() const
{
    if (!_impl->crowd)
        return 0;
    int count = 0;
    for (int i = 0; i < _impl->crowd->getAgentCount(); ++i)
        count += _impl->Agent(i)->active ? 1 : 0;
    return count;
}

void NavigationWorld::OnSceneLoaded(Scene&) { Build(); }

void NavigationWorld::OnSceneUnloaded()
{
    // The old scene's agents and obstacles have already left; persistent ones wait for the next mesh.
    for (NavMeshAgent* agent : _impl->agents)
        agent->_crowdIndex = -1;
    for (ObstacleSlot& slot : _impl->obstacles) {
        slot.carveRef = 0;
        slot.crowdIndex = -1;
        if (slot.obstacle)
            slot.obstacle->_carving = false;
    }
    _impl->carving = 0;
    _impl->crowd.reset();
    _impl->data.reset();
    _impl->MeshChanged();
    _needsBuild = true;
}

// --- Agents ------------------------------------------------------------------------------------------------

namespace {

// An agent standing at its destination keeps out of the separation, so a cluster stands still.
dtCrowdAgentParams ParamsOf(const NavMeshAgent& agent, float largestStandIn, bool arrived)
{
    dtCrowdAgentParams params{};
    params.radius = std::max(0.01f, agent.Radius);
    params.height = std::max(0.01f, agent.Height);
    params.maxAcceleration = std::max(0.0f, agent.Acceleration);
    params.maxSpeed = std::max(0.0f, agent.Speed);
    // Wide enough to see a large moving obstacle's stand-in before touching it.
    params.collisionQueryRange = params.radius * 8.0f + largestStandIn;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = arrived ? 0.0f : SEPARATION_WEIGHT;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS |
                         DT_CROWD_OPTIMIZE_TOPO | (arrived ? 0 : DT_CROWD_SEPARATION);
    params.obstacleAvoidanceType = 0;
    params.queryFilterType = 0;
    return params;
}

void RememberParams(NavMeshAgent& agent, float* sent, float largestStandIn, bool arrived)
{
    sent[0] = agent.Speed;
    sent[1] = agent.Acceleration;
    sent[2] = agent.Radius;
    sent[3] = agent.Height;
    sent[4] = largestStandIn;
    sent[5] = arrived ? 1.0f : 0.0f;
}

// How far the agent slides while it brakes from its speed now.
float BrakingDistance(const dtCrowdAgent& ag)
{
    const float speed = dtVlen(ag.vel);
    return ag.params.maxAcceleration > 0.0f ? speed * speed / (2.0f * ag.params.maxAcceleration) : 0.0f;
}

void Halt(dtCrowdAgent& ag)
{
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
}

}  // namespace

void NavigationWorld::AddAgent(NavMeshAgent& agent)
{
    Impl& impl = *_impl;
    if (!agent._registered) {
        agent._registered = true;
        impl.agents.push_back(&agent);
    }
    if (agent._crowdIndex >= 0 || !impl.crowd)
        return;

    const glm::vec3 position = agent.GetTransform().Position();
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    if (!impl.Nearest(position, JOIN_EXTENTS, ref, nearest)) {
        if (!agent._offMeshLogged)
            Log::Warning("NavMeshAgent on " + Describe(agent.Owner()) + ": no navigation mesh near " +
                         Describe(position) + "; it stays where it is");
        agent._offMeshLogged = true;
        return;
    }
    float p[3];
    ToFloats(nearest, p);
    const dtCrowdAgentParams params = ParamsOf(agent, impl.largestStandIn, false);
    const int index = impl.crowd->addAgent(p, &params);
    if (index < 0) {
        if (!agent._waitingForRoom) {
            Log::Warning("NavMeshAgent on " + Describe(agent.Owner()) + ": the crowd is full (" +
                         std::to_string(_settings.MaxAgents) + " agents); it waits for room");
            agent._waitingForRoom = true;
            ++impl.waitingForRoom;
        }
        return;
    }
    if (agent._waitingForRoom) {
        agent._waitingForRoom = false;
        --impl.waitingForRoom;
    }
    agent._offMeshLogged = false;
    agent._crowdIndex = index;
    impl.byIndex[static_cast<std::size_t>(index)] = &agent;
    agent._arrived = false;
    agent._destinationSent = false;
    RememberParams(agent, agent._sentParams, impl.largestStandIn, false);
    agent.GetTransform().SetPosition(nearest);
    if (agent._hasDestination && !agent._stopped)
        AgentDestinationChanged(agent);
}

void NavigationWorld::RemoveAgent(NavMeshAgent& agent)
{
    Impl& impl = *_impl;
    if (!agent._registered)
        return;
    if (impl.crowd)
        impl.LeaveCrowd(agent._crowdIndex);
    agent._crowdIndex = -1;
    if (agent._waitingForRoom) {
        agent._waitingForRoom = false;
        --impl.waitingForRoom;
    }
    agent._registered = false;
    std::erase(impl.agents, &agent);
}

bool NavigationWorld::SetAgentDestination(NavMeshAgent& agent, glm::vec3 destination)
{
    if (agent._crowdIndex >= 0) {
        dtPolyRef ref = 0;
        glm::vec3 nearest;
        if (!_impl->NearestDestination(destination, ref, nearest))
            return false;
    }
    agent._destination = destination;
    agent._hasDestination = true;
    AgentDestinationChanged(agent);
    return true;
}

void NavigationWorld::AgentDestinationChanged(NavMeshAgent& agent)
{
    Impl& impl = *_impl;
    agent._destinationSent = false;
    if (agent._crowdIndex < 0 || agent._stopped || !agent._hasDestination)
        return;
    dtPolyRef ref = 0;
    glm::vec3 target;
    if (!impl.NearestDestination(agent._destination, ref, target))
        return;  // kept unsent: tried again next frame
    dtCrowdAgent& ag = *impl.Agent(agent._crowdIndex);
    float t[3];
    ToFloats(target, t);

    if (agent._arrived) {
        const bool stays = glm::distance(target, agent._arrivedFor) <= ARRIVED_SLACK ||
                           (agent.StoppingDistance > 0.0f && dtVdist(ag.npos, t) <= agent.StoppingDistance);
        if (stays) {
            agent._destinationSent = true;
            return;
        }
        agent._arrived = false;
        agent._noProgressTime = -1.0f;
    } else if (agent.StoppingDistance > 0.0f && dtVdist(ag.npos, t) <= agent.StoppingDistance) {
        Arrive(agent, target);
        return;
    }

    switch (ag.targetState) {
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        return;  // one path at a time; sent once the crowd has answered
    case DT_CROWDAGENT_TARGET_VALID:
        // The corridor's end follows the target over the surface, which stays short only while the target
        // has moved little compared to how far away it is; beyond that a new path is planned.
        if (glm::distance(target, agent._plannedFor) <= REPLAN_FRACTION * dtVdist(ag.npos, t) + REPLAN_MIN &&
            ag.corridor.getPathCount() > 0 && ag.corridor.moveTargetPosition(t, impl.data->Query(), &impl.filter) &&
            dtVdist2DSqr(ag.corridor.getTarget(), t) <= TARGET_TOLERANCE * TARGET_TOLERANCE) {
            ag.targetRef = ag.corridor.getLastPoly();
            dtVcopy(ag.targetPos, ag.corridor.getTarget());
            agent._destinationSent = true;
            return;
        }
        break;
    default:
        break;
    }
    agent._destinationSent = impl.crowd->requestMoveTarget(agent._crowdIndex, ref, t);
    agent._plannedFor = target;
    agent._noProgressTime = -1.0f;
}

void NavigationWorld::Arrive(NavMeshAgent& agent, glm::vec3 target)
{
    _impl->crowd->requestMoveVelocity(agent._crowdIndex, ZERO);
    agent._arrived = true;
    agent._arrivedFor = target;
    agent._destinationSent = true;
}

void NavigationWorld::CheckArrival(NavMeshAgent& agent, float dt)
{
    const dtCrowdAgent& ag = *_impl->Agent(agent._crowdIndex);
    const float remaining = AgentRemainingDistance(agent);
    const glm::vec3 target = ToVec(ag.targetPos);
    if (remaining <= agent.StoppingDistance + BrakingDistance(ag)) {
        Arrive(agent, target);
        return;
    }
    // Progress is judged over windows of a second: an agent that circles a cluster gains little in one.
    bool circling = false;
    if (agent._noProgressTime < 0.0f) {
        agent._closest = remaining;
        agent._noProgressTime = 0.0f;
    } else if ((agent._noProgressTime += dt) >= PROGRESS_WINDOW) {
        circling = agent._closest - remaining < PROGRESS_STEP;
        agent._closest = remaining;
        agent._noProgressTime = 0.0f;
    }
    // Those that arrived first stand in the way: touching one, or circling them, ends the walk.
    const glm::vec3 position = ToVec(ag.npos);
    for (int i = 0; i < ag.nneis; ++i) {
        const NavMeshAgent* other = _impl->byIndex[static_cast<std::size_t>(ag.neis[i].idx)];
        if (!other || !other->_arrived || glm::distance(other->_arrivedFor, target) > ARRIVED_SLACK)
            continue;
        const dtCrowdAgent& o = *_impl->Agent(ag.neis[i].idx);
        if (circling ||
            glm::distance(position, ToVec(o.npos)) <= (ag.params.radius + o.params.radius) * TOUCH) {
            Arrive(agent, target);
            return;
        }
    }
}

void NavigationWorld::StopAgent(NavMeshAgent& agent)
{
    Impl& impl = *_impl;
    if (agent._crowdIndex < 0)
        return;
    impl.crowd->resetMoveTarget(agent._crowdIndex);
    Halt(*impl.Agent(agent._crowdIndex));
    agent._destinationSent = false;
    agent._arrived = false;
}

bool NavigationWorld::WarpAgent(NavMeshAgent& agent, glm::vec3 position)
{
    Impl& impl = *_impl;
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    if (!impl.Nearest(position, JOIN_EXTENTS, ref, nearest))
        return false;
    agent.GetTransform().SetPosition(nearest);
    if (agent._crowdIndex >= 0)
        impl.LeaveCrowd(agent._crowdIndex);
    if (agent._registered)
        AddAgent(agent);
    return true;
}

glm::vec3 NavigationWorld::AgentVelocity(const NavMeshAgent& agent) const
{
    if (agent._crowdIndex < 0)
        return glm::vec3(0.0f);
    return ToVec(_impl->Agent(agent._crowdIndex)->vel);
}

float NavigationWorld::AgentRemainingDistance(const NavMeshAgent& agent) const
{
    if (!agent._hasDestination)
        return 0.0f;
    const glm::vec3 position = agent.GetTransform().Position();
    if (agent._crowdIndex < 0)
        return glm::distance(position, agent._destination);
    const dtCrowdAgent& ag = *_impl->Agent(agent._crowdIndex);
    if (ag.targetState != DT_CROWDAGENT_TARGET_VALID || ag.ncorners == 0)
        return glm::distance(ToVec(ag.npos), agent._arrived ? agent._arrivedFor : ToVec(ag.targetPos));
    float distance = 0.0f;
    const float* from = ag.npos;
    for (int i = 0; i < ag.ncorners; ++i) {
        distance += dtVdist(from, &ag.cornerVerts[i * 3]);
        from = &ag.cornerVerts[i * 3];
    }
    // Beyond the corners the crowd looks ahead to, the straight line is the best that is known.
    if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
        distance += dtVdist(from, ag.targetPos);
    return distance;
}

bool NavigationWorld::AgentHasPath(const NavMeshAgent& agent) const
{
    return agent._crowdIndex >= 0 && !agent._arrived &&
           _impl->Agent(agent._crowdIndex)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavigationWorld::AgentPathPending(const NavMeshAgent& agent) const
{
    if (!agent._hasDestination || agent._stopped)
        return false;
    if (agent._crowdIndex < 0 || !agent._destinationSent)
        return true;
    const unsigned char state = _impl->Agent(agent._crowdIndex)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// --- Obstacles ---------------------------------------------------------------------------------------------

void NavigationWorld::AddObstacle(NavMeshObstacle& obstacle)
{
    Impl& impl = *_impl;
    if (obstacle._slot >= 0)
        return;
    int slot;
    if (!impl.freeObstacleSlots.empty()) {
        slot = impl.freeObstacleSlots.back();
        impl.freeObstacleSlots.pop_back();
    } else {
        slot = static_cast<int>(impl.obstacles.size());
        impl.obstacles.emplace_back();
    }
    impl.obstacles[static_cast<std::size_t>(slot)] = ObstacleSlot{};
    impl.obstacles[static_cast<std::size_t>(slot)].obstacle = &obstacle;
    obstacle._slot = slot;
}

namespace {

// Tile cache calls that find its request queue full finish the queued work and try once more.
template <class F>
dtStatus WithRoomInQueue(NavigationWorld::Impl& impl, F&& call)
{
    nav::NavMeshData& data = *impl.data;
    dtStatus status = call();
    if (dtStatusFailed(status) && dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
        impl.MeshChanged();
        std::string error;
        if (!data.Flush(error))
            Log::Error("Navigation: " + error);
        status = call();
    }
    return status;
}

}  // namespace

void NavigationWorld::RemoveObstacle(NavMeshObstacle& obstacle)
{
    Impl& impl = *_impl;
    if (obstacle._slot < 0)
        return;
    ObstacleSlot& slot = impl.obstacles[static_cast<std::size_t>(obstacle._slot)];
    if (slot.carveRef && impl.data) {
        const dtObstacleRef ref = slot.carveRef;
        const dtStatus status = WithRoomInQueue(impl, [&] { return impl.data->Cache()->removeObstacle(ref); });
        if (dtStatusFailed(status))
            Log::Error("Navigation: taking the cut of " + Describe(obstacle.Owner()) + " out failed: " +
                       nav::DescribeStatus(status));
        impl.tileCacheDirty = true;
        --impl.carving;
    }
    if (impl.crowd)
        impl.LeaveCrowd(slot.crowdIndex);
    slot = ObstacleSlot{};
    impl.freeObstacleSlots.push_back(obstacle._slot);
    obstacle._slot = -1;
    obstacle._carving = false;
}

namespace {

bool SameShape(const ObstacleShape& a, const ObstacleShape& b, float threshold)
{
    return glm::distance(a.center, b.center) <= threshold && glm::all(glm::lessThanEqual(glm::abs(a.half - b.half), glm::vec3(threshold))) &&
           std::abs(std::remainder(a.yaw - b.yaw, 6.2831853f)) <= 0.035f;
}

}  // namespace

void NavigationWorld::RunStage(FrameStage stage)
{
    if (stage != FrameStage::Navigation)
        return;
    EnsureMesh();
    Impl& impl = *_impl;
    if (!impl.crowd)
        return;
    const float dt = Time::DeltaTime();
    dtTileCache& cache = *impl.data->Cache();

    // Obstacles: carve what stands still, steer around the rest.
    for (ObstacleSlot& slot : impl.obstacles) {
        NavMeshObstacle* obstacle = slot.obstacle;
        if (!obstacle)
            continue;
        const ObstacleShape shape = ShapeOf(*obstacle);
        const float threshold = std::max(0.0f, obstacle->MoveThreshold);
        glm::vec3 velocity(0.0f);
        if (slot.tracked && dt > 0.0f)
            velocity = (shape.center - slot.lastCenter) / dt;
        if (!slot.tracked || glm::distance(shape.center, slot.anchor) > threshold) {
            slot.anchor = shape.center;
            slot.stillTime = 0.0f;
        } else {
            slot.stillTime += dt;
        }
        slot.tracked = true;
        slot.lastCenter = shape.center;

        if (slot.carveRef && (!obstacle->Carve || !SameShape(slot.carved, shape, threshold))) {
            const dtObstacleRef ref = slot.carveRef;
            const dtStatus status = WithRoomInQueue(impl, [&] { return cache.removeObstacle(ref); });
            if (dtStatusFailed(status))
                Log::Error("Navigation: taking the cut of " + Describe(obstacle->Owner()) + " out failed: " +
                           nav::DescribeStatus(status));
            slot.carveRef = 0;
            obstacle->_carving = false;
            --impl.carving;
            impl.tileCacheDirty = true;
        }

        const bool wantCarve = obstacle->Carve && (!obstacle->CarveOnlyStationary ||
                                                      slot.stillTime >= std::max(0.0f, obstacle->TimeToStationary));
        if (wantCarve && !slot.carveRef) {
            const float grow = _settings.AgentRadius;
            const float bottom = shape.center.y - shape.half.y - std::max(_settings.AgentMaxClimb, 2.0f * _settings.CellHeight);
            const float top = shape.center.y + shape.half.y;
            // The cut covers every cell the box's corners can reach, so a turned box is bounded by its circle.
            const float reach = shape.box ? std::hypot(shape.half.x, shape.half.z) + grow : shape.half.x + grow;
            const float bmin[3] = {shape.center.x - reach, bottom, shape.center.z - reach};
            const float bmax[3] = {shape.center.x + reach, top, shape.center.z + reach};
            dtCompressedTileRef touched[DT_MAX_TOUCHED_TILES];
            int touchedCount = 0;
            cache.queryTiles(bmin, bmax, touched, &touchedCount, DT_MAX_TOUCHED_TILES);
            // An obstacle that touches no tile would hold its cache slot for ever (Detour never frees it).
            if (touchedCount > 0) {
                dtObstacleRef ref = 0;
                const dtStatus status = WithRoomInQueue(impl, [&] {
                    if (!shape.box) {
                        const float base[3] = {shape.center.x, bottom, shape.center.z};
                        return cache.addObstacle(base, shape.half.x + grow, top - bottom, &ref);
                    }
                    const float center[3] = {shape.center.x, (bottom + top) * 0.5f, shape.center.z};
                    const float half[3] = {shape.half.x + grow, (top - bottom) * 0.5f, shape.half.z + grow};
                    return cache.addBoxObstacle(center, half, shape.yaw, &ref);
                });
                if (dtStatusSucceed(status) && ref) {
                    slot.carveRef = ref;
                    slot.carved = shape;
                    obstacle->_carving = true;
                    ++impl.carving;
                    impl.tileCacheDirty = true;
                } else if (!slot.limitLogged) {
                    slot.limitLogged = true;
                    Log::Warning("NavMeshObstacle on " + Describe(obstacle->Owner()) + " cannot carve (" +
                                 nav::DescribeStatus(status) + "; at most " +
                                 std::to_string(_settings.MaxCarvingObstacles) + " carving obstacles); agents steer around it");
                }
            }
        }

        // A stand-in in the crowd makes agents steer around an obstacle that is not cut out of the mesh.
        bool placed = false;
        if (!slot.carveRef) {
            dtPolyRef ref = 0;
            glm::vec3 base;
            const float extents[3] = {shape.FootprintRadius() + 1.0f, shape.half.y + _settings.AgentHeight, shape.FootprintRadius() + 1.0f};
            if (impl.Nearest(shape.center, extents, ref, base)) {
                impl.largestStandIn = std::max(impl.largestStandIn, shape.FootprintRadius());
                dtCrowdAgentParams params{};
                params.radius = std::max(0.01f, shape.FootprintRadius());
                params.height = std::max(0.01f, shape.half.y * 2.0f);
                params.collisionQueryRange = params.radius;
                params.pathOptimizationRange = params.radius;
                float p[3];
                ToFloats(base, p);
                if (slot.crowdIndex < 0)
                    slot.crowdIndex = impl.crowd->addAgent(p, &params);
                else
                    impl.crowd->updateAgentParameters(slot.crowdIndex, &params);
                if (slot.crowdIndex >= 0) {
                    dtCrowdAgent& ag = *impl.Agent(slot.crowdIndex);
                    ag.corridor.reset(ref, p);
                    dtVcopy(ag.npos, p);
                    float v[3];
                    ToFloats({velocity.x, 0.0f, velocity.z}, v);
                    dtVcopy(ag.vel, v);
                    dtVcopy(ag.dvel, v);
                    dtVcopy(ag.nvel, v);
                    ag.state = DT_CROWDAGENT_STATE_WALKING;
                    placed = true;
                }
            }
        }
        if (!placed)
            impl.LeaveCrowd(slot.crowdIndex);
    }
    EnsureMesh();

    // Agents: room made since last frame goes to those that found the crowd full.
    if (impl.waitingForRoom > 0 && impl.roomFreed)
        for (NavMeshAgent* agent : std::vector<NavMeshAgent*>(impl.agents))
            if (agent->_waitingForRoom)
                AddAgent(*agent);
    impl.roomFreed = false;

    for (NavMeshAgent* agent : impl.agents) {
        if (agent->_crowdIndex < 0)
            continue;
        float now[6];
        RememberParams(*agent, now, impl.largestStandIn, agent->_arrived);
        if (!std::equal(now, now + 6, agent->_sentParams)) {
            const dtCrowdAgentParams params = ParamsOf(*agent, impl.largestStandIn, agent->_arrived);
            impl.crowd->updateAgentParameters(agent->_crowdIndex, &params);
            std::copy(now, now + 6, agent->_sentParams);
        }
        if (agent->_hasDestination && !agent->_destinationSent && !agent->_stopped)
            AgentDestinationChanged(*agent);
    }

    if (dt > 0.0f)
        impl.crowd->update(dt, nullptr);

    // Objects follow their agents and turn toward their motion.
    for (NavMeshAgent* agent : impl.agents) {
        if (agent->_crowdIndex < 0)
            continue;
        const dtCrowdAgent& ag = *impl.Agent(agent->_crowdIndex);
        Transform& transform = agent->GetTransform();
        const glm::vec3 velocity = ToVec(ag.vel);
        const float speed = std::hypot(velocity.x, velocity.z);
        if (speed > TURN_MIN_SPEED && agent->AngularSpeed > 0.0f && dt > 0.0f) {
            const float current = YawOf(transform.Rotation());
            const float wanted = std::atan2(velocity.x, velocity.z);
            const float step = glm::radians(agent->AngularSpeed) * dt;
            const float delta = std::clamp(std::remainder(wanted - current, 6.2831853f), -step, step);
            transform.SetPositionAndRotation(ToVec(ag.npos), glm::angleAxis(current + delta, glm::vec3(0, 1, 0)));
        } else {
            transform.SetPosition(ToVec(ag.npos));
        }

        if (agent->_hasDestination && !agent->_arrived && ag.targetState == DT_CROWDAGENT_TARGET_VALID)
            CheckArrival(*agent, dt);
    }
}

// --- Queries -----------------------------------------------------------------------------------------------

bool NavigationWorld::SamplePosition(glm::vec3 point, float maxDistance, NavMeshHit& hit)
{
    EnsureMesh();
    const float d = std::max(0.0f, maxDistance);
    const float extents[3] = {d, d, d};
    dtPolyRef ref = 0;
    glm::vec3 nearest;
    if (!_impl->Nearest(point, extents, ref, nearest))
        return false;
    const float distance = glm::distance(point, nearest);
    if (distance > d)
        return false;
    hit.position = nearest;
    hit.distance = distance;
    return true;
}

bool NavigationWorld::Raycast(glm::vec3 from, glm::vec3 to, NavMeshHit& hit)
{
    EnsureMesh();
    dtPolyRef start = 0;
    glm::vec3 origin;
    constexpr float EXTENTS[3] = {1.0f, 2.0f, 1.0f};
    if (!_impl->Nearest(from, EXTENTS, start, origin))
        return false;
    float a[3], b[3], normal[3], t = 0.0f;
    ToFloats(origin, a);
    ToFloats(to, b);
    dtPolyRef path[256];
    int count = 0;
    const dtStatus status = _impl->data->Query()->raycast(start, a, b, &_impl->filter, &t, normal, path, &count, 256);
    if (dtStatusFailed(status))
        return false;
    const bool blocked = t <= 1.0f;
    const glm::vec3 end = blocked ? origin + (to - origin) * t : to;
    hit.position = {end.x, origin.y, end.z};
    float height = 0.0f, e[3];
    ToFloats(end, e);
    if (count > 0 && dtStatusSucceed(_impl->data->Query()->getPolyHeight(path[count - 1], e, &height)))
        hit.position.y = height;
    hit.distance = glm::distance(origin, hit.position);
    return blocked;
}

bool NavigationWorld::CalculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath& path, float maxDistance)
{
    path.corners.clear();
    path.status = NavMeshPathStatus::Invalid;
    NavMeshHit a, b;
    if (!SamplePosition(from, maxDistance, a) || !SamplePosition(to, maxDistance, b))
        return false;
    const float tiny[3] = {0.01f, 0.01f, 0.01f};
    dtPolyRef startRef = 0, endRef = 0;
    glm::vec3 unused;
    if (!_impl->Nearest(a.position, tiny, startRef, unused) || !_impl->Nearest(b.position, tiny, endRef, unused))
        return false;

    dtNavMeshQuery& query = *_impl->data->Query();
    constexpr int MAX_POLYS = 2048;
    std::vector<dtPolyRef> polys(MAX_POLYS);
    int polyCount = 0;
    float s[3], e[3];
    ToFloats(a.position, s);
    ToFloats(b.position, e);
    const dtStatus status = query.findPath(startRef, endRef, s, e, &_impl->filter, polys.data(), &polyCount, MAX_POLYS);
    if (dtStatusFailed(status) || polyCount == 0)
        return false;
    const bool complete = polys[static_cast<std::size_t>(polyCount - 1)] == endRef && !dtStatusDetail(status, DT_PARTIAL_RESULT);
    float end[3];
    dtVcopy(end, e);
    if (!complete) {
        bool overPoly = false;
        query.closestPointOnPoly(polys[static_cast<std::size_t>(polyCount - 1)], e, end, &overPoly);
    }
    std::vector<float> corners(MAX_POLYS * 3);
    int cornerCount = 0;
    const dtStatus straight = query.findStraightPath(s, end, polys.data(), polyCount, corners.data(), nullptr,
        nullptr, &cornerCount, MAX_POLYS);
    if (dtStatusFailed(straight) || cornerCount == 0)
        return false;
    for (int i = 0; i < cornerCount; ++i)
        path.corners.push_back(ToVec(&corners[static_cast<std::size_t>(i) * 3]));
    path.status = complete ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
    return true;
}

NavMeshDebugGeometry NavigationWorld::DebugGeometry()
{
    EnsureMesh();
    NavMeshDebugGeometry out;
    if (!_impl->data)
        return out;
    const dtNavMesh& mesh = *_impl->data->Mesh();
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND)
                continue;
            auto vertex = [&](int i) { return ToVec(&tile->verts[poly.verts[i] * 3]); };
            for (int i = 2; i < poly.vertCount; ++i) {
                out.triangles.push_back(vertex(0));
                out.triangles.push_back(vertex(i - 1));
                out.triangles.push_back(vertex(i));
            }
            for (int i = 0; i < poly.vertCount; ++i) {
                bool boundary = poly.neis[i] == 0;
                if (poly.neis[i] & DT_EXT_LINK) {
                    // A tile edge is a boundary only where no neighbouring tile links across it.
                    boundary = true;
                    for (unsigned int l = poly.firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
                        if (tile->links[l].edge == i) {
                            boundary = false;
                            break;
                        }
                }
                if (boundary) {
                    out.boundaryEdges.push_back(vertex(i));
                    out.boundaryEdges.push_back(vertex((i + 1) % poly.vertCount));
                }
            }
        }
    }
    return out;
}

}  // namespace platform
