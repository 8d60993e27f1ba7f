/*
 * Supplies the scenery and the small measurements that navigation tests share. Ground and walls go
 * through AddBox and differ in layer, size and height; the mesh is not touched until a test builds
 * it.
 */
#pragma once

#include <glm/vec3.hpp>

#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_obstacle.h"
#include "platform/navigation/navigation_world.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace rolvand::testing {

constexpr int WALKABLE = 13;

// A static solid box centred at `center`.
inline platform::SceneObject& AddBox(const char* name, glm::vec3 center, glm::vec3 size, int layer = 0)
{
    platform::SceneObject& object = platform::SceneObject::Create(name);
    object.SetLayer(layer);
    object.GetTransform().SetPosition(center);
    object.AddComponent<platform::BoxCollider>().Size = size;
    return object;
}

// Flat ground whose top is at y = 0.
inline platform::SceneObject& AddGround(glm::vec3 center, float sizeX, float sizeZ)
{
    // The y of `center` is ignored: a box 1 high centred at -0.5 has its top at 0.
    return AddBox("ground", {center.x, -0.5f, center.z}, {sizeX, 1.0f, sizeZ}, WALKABLE);
}

// A wall standing on the ground from `from` to `to` along x or z, 1 thick and 3 high.
inline platform::SceneObject& AddWall(glm::vec3 from, glm::vec3 to)
{
    const glm::vec3 center = (from + to) * 0.5f;
    // The extra 1 gives the thickness across the wall and also lengthens it by 0.5 at both ends:
    // from x = -10 to 5 it covers -10.5 to 5.5.
    const glm::vec3 size = {std::abs(to.x - from.x) + 1.0f, 3.0f, std::abs(to.z - from.z) + 1.0f};
    return AddBox("wall", {center.x, 1.5f, center.z}, size, 0);
}

inline platform::NavMeshAgent& AddAgent(glm::vec3 position, const char* name = "agent")
{
    platform::SceneObject& object = platform::SceneObject::Create(name);
    object.GetTransform().SetPosition(position);
    return object.AddComponent<platform::NavMeshAgent>();
}

// The tolerance counts height as well as sideways distance, so a point floating above the mesh can
// fail.
inline bool OnMesh(glm::vec3 point, float tolerance = 0.3f)
{
    platform::NavMeshHit hit;
    return platform::NavMesh::SamplePosition(point, tolerance, hit);
}

// Distance in the ground plane; leaving out y keeps the mesh's height error from counting.
inline float Flat(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace rolvand::testing
