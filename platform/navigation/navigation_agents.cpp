// The agents in the crowd: joining and leaving it, destinations, arrival, and moving their objects each frame.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/navigation/navigation_world_impl.h"
#include "platform/base/log.h"
#include "platform/base/time.h"

namespace platform {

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

namespace {

// The turn about the vertical from `rotation` toward the ground direction `motion` (a unit vector in x and z),
// by at most the angle whose cosine and sine are given (below a half turn; `anyTurn` when the limit is a half
// turn or more). Yaw is read as the forward axis's direction on the ground and made back into a quaternion by
// half angles, so a frame's turns take square roots rather than arc tangents and sines.
glm::quat TurnedToward(glm::quat rotation, glm::vec2 motion, bool anyTurn, float cosLimit, float sinLimit)
{
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    glm::vec2 facing(forward.x, forward.z);
    const float length = glm::length(facing);
    facing = length > 1e-6f ? facing / length : glm::vec2(0, 1);  // looking straight up or down: yaw 0
    // Yaw a faces (sin a, cos a); the turn from a to the motion's yaw b has cosine `dot`, sine `cross`.
    const float dot = glm::dot(facing, motion);
    const float cross = motion.x * facing.y - motion.y * facing.x;
    glm::vec2 to = motion;
    if (!anyTurn && dot < cosLimit) {
        const float s = cross >= 0.0f ? sinLimit : -sinLimit;
        to = glm::normalize(glm::vec2(facing.x * cosLimit + facing.y * s, facing.y * cosLimit - facing.x * s));
    }
    // A yaw of b is the quaternion (cos b/2, 0, sin b/2, 0), with cos b = to.y.
    const float w = std::sqrt(std::max(0.0f, 0.5f * (1.0f + to.y)));
    const float y = std::copysign(std::sqrt(std::max(0.0f, 0.5f * (1.0f - to.y))), to.x);
    return glm::quat(w, 0.0f, y, 0.0f);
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
    // The crowd's own record says whether a neighbour touches; the neighbour's component is read only then.
    for (int i = 0; i < ag.nneis; ++i) {
        const dtCrowdAgent& o = *_impl->Agent(ag.neis[i].idx);
        if (!circling && glm::distance(position, ToVec(o.npos)) > (ag.params.radius + o.params.radius) * TOUCH)
            continue;
        const NavMeshAgent* other = _impl->byIndex[static_cast<std::size_t>(ag.neis[i].idx)];
        if (other && other->_arrived && glm::distance(other->_arrivedFor, target) <= ARRIVED_SLACK) {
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

void NavigationWorld::MoveAgents(float dt)
{
    Impl& impl = *_impl;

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

    // Objects follow their agents and turn toward their motion. Agents mostly share one turning speed, so the
    // limit's cosine and sine are kept from one agent to the next.
    float limitFor = -1.0f;
    bool anyTurn = false;
    float cosLimit = 1.0f, sinLimit = 0.0f;
    for (NavMeshAgent* agent : impl.agents) {
        if (agent->_crowdIndex < 0)
            continue;
        const dtCrowdAgent& ag = *impl.Agent(agent->_crowdIndex);
        Transform& transform = agent->GetTransform();
        const glm::vec2 velocity(ag.vel[0], ag.vel[2]);
        const float speed = glm::length(velocity);
        if (speed > TURN_MIN_SPEED && agent->AngularSpeed > 0.0f && dt > 0.0f) {
            if (agent->AngularSpeed != limitFor) {
                limitFor = agent->AngularSpeed;
                const float step = glm::radians(agent->AngularSpeed) * dt;
                anyTurn = step >= glm::pi<float>();
                cosLimit = std::cos(step);
                sinLimit = std::sin(step);
            }
            transform.SetPositionAndRotation(
                ToVec(ag.npos), TurnedToward(transform.Rotation(), velocity / speed, anyTurn, cosLimit, sinLimit));
        } else {
            transform.SetPosition(ToVec(ag.npos));
        }

        if (agent->_hasDestination && !agent->_arrived && ag.targetState == DT_CROWDAGENT_TARGET_VALID)
            CheckArrival(*agent, dt);
    }
}

}  // namespace platform
