#pragma once

// The inside of NavigationWorld, shared by its .cpp files: the world, its mesh and its frame
// (navigation_world.cpp), the agents in the crowd (navigation_agents.cpp), the obstacles
// (navigation_obstacles.cpp) and the queries (navigation_queries.cpp). Only they include it: it brings Detour.
//
// Requirements:
// - Agents reach the crowd only through their _crowdIndex, which these files alone write: set when the crowd
//   takes them, -1 the moment they leave. Obstacles' stand-ins the same way, through their slot.
// - A moving target is followed by moving the end of the agent's corridor (cheap) whenever the corridor can
//   reach it; a new path is asked for only when it cannot, and never while one is still being looked for, so
//   300 agents chasing one point do not flood the crowd's path queue.
// - Agents steer around each other with a moderate separation weight. The player is not in the crowd, so
//   nothing here pushes it; agents' colliders are triggers or kinematic and do not push it either.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <DetourCrowd.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/base/log.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_data.h"
#include "platform/navigation/nav_mesh_obstacle.h"
#include "platform/navigation/navigation_world.h"
#include "platform/scene/scene_object.h"

namespace platform {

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

inline void ToFloats(glm::vec3 v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

inline glm::vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

inline std::string Describe(const SceneObject& object) { return "'" + object.Name() + "'"; }

inline std::string Describe(glm::vec3 p)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return text;
}

inline float YawOf(glm::quat rotation)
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

inline ObstacleShape ShapeOf(const NavMeshObstacle& obstacle)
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

// The crowd's settings for an agent (navigation_agents.cpp), and what of them was last sent, to notice changes.
dtCrowdAgentParams ParamsOf(const NavMeshAgent& agent, float largestStandIn, bool arrived);
void RememberParams(NavMeshAgent& agent, float* sent, float largestStandIn, bool arrived);

// Tile cache calls that find its request queue full finish the queued work and try once more.
template <class F>
inline dtStatus WithRoomInQueue(NavigationWorld::Impl& impl, F&& call)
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

}  // namespace platform
