/*
 * Turns scene colliders into world-space triangles for the navigation mesh. CollectSceneGeometry
 * walks the live objects and picks the colliders that count, AddCollider reduces each to a local
 * box, and AddBox appends its corners and faces and grows the bounds. The triangle and walkable
 * arrays must grow together, because TriangleCount() is the length of the latter.
 */
#include "platform/navigation/nav_geometry.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/trigonometric.hpp>

#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/nav_mesh_obstacle.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/world.h"

namespace platform::nav {

void NavGeometry::AddBox(const glm::mat4& toWorld, glm::vec3 center, glm::vec3 halfSize, bool ground,
    float maxSlopeDegrees)
{
    const int base = static_cast<int>(vertices.size() / 3);
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the side on x, y and z: i = 5 is the corner at +x, -y, +z. The face
        // loop below relies on this numbering.
        const glm::vec3 corner = center + halfSize * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const glm::vec3 p = glm::vec3(toWorld * glm::vec4(corner, 1.0f));
        vertices.insert(vertices.end(), {p.x, p.y, p.z});
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }

    // Rasterizing ignores winding, so each face only needs its outward normal to decide whether it is floor.
    const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(toWorld));
    // Comparing cosines saves an acos per face: a limit of 45 degrees asks for an upward part of
    // at least about 0.707.
    const float minUp = std::cos(glm::radians(maxSlopeDegrees));
    bool anyWalkable = false;
    for (int axis = 0; axis < 3; ++axis) {
        // Walks round a face by setting the bits of its two free axes in turn. For axis 0, side 1
        // this gives corners 1, 3, 7, 5, all with the x bit set, split into triangles 1-3-7 and
        // 1-7-5.
        const int u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3), a = 1 << axis;
        for (int side = 0; side < 2; ++side) {
            const int fixed = side ? a : 0;
            const int q[4] = {fixed, fixed | u, fixed | u | v, fixed | v};
            glm::vec3 local(0.0f);
            local[axis] = side ? 1.0f : -1.0f;
            const glm::vec3 n = normalMatrix * local;
            const float len = glm::length(n);
            const bool floor = ground && len > 0.0f && n.y / len >= minUp;
            anyWalkable = anyWalkable || floor;
            triangles.insert(triangles.end(), {base + q[0], base + q[1], base + q[2], base + q[0], base + q[2], base + q[3]});
            walkable.insert(walkable.end(), 2, floor ? 1 : 0);
        }
    }

    // 24 floats are the 8 corners of the first box, which must set the bounds; merging it would
    // pull in the zero defaults.
    if (vertices.size() == 24) {
        allMin = lo;
        allMax = hi;
    } else {
        allMin = glm::min(allMin, lo);
        allMax = glm::max(allMax, hi);
    }
    if (anyWalkable) {
        // The whole box counts here, not just its walkable faces. hasWalkable is read before it is
        // set, so the first walkable box replaces the defaults.
        walkableMin = hasWalkable ? glm::min(walkableMin, lo) : lo;
        walkableMax = hasWalkable ? glm::max(walkableMax, hi) : hi;
        hasWalkable = true;
    }
}

namespace {

void AddCollider(NavGeometry& geometry, const Collider& collider, bool ground, float maxSlope)
{
    const glm::mat4& toWorld = collider.GetTransform().LocalToWorldMatrix();
    glm::vec3 half(0.5f);
    switch (collider.Shape()) {
    case ColliderShape::Box:
        half = glm::abs(static_cast<const BoxCollider&>(collider).Size) * 0.5f;
        break;
    case ColliderShape::Sphere:
        half = glm::vec3(std::abs(static_cast<const SphereCollider&>(collider).Radius));
        break;
    case ColliderShape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        const float r = std::abs(capsule.Radius);
        half = glm::vec3(r);
        // Height includes the round ends, so half of it is never taken below the radius: radius
        // 0.5 with height 2 reaches 1.0 along the axis, with height 0.6 still 0.5.
        half[std::clamp(capsule.Direction, 0, 2)] = std::max(r, std::abs(capsule.Height) * 0.5f);
        break;
    }
    }
    geometry.AddBox(toWorld, collider.Center, half, ground, maxSlope);
}

}  // namespace

NavGeometry CollectSceneGeometry(const NavigationSettings& settings)
{
    NavGeometry geometry;
    World::Current().ForEachLiveObject([&](const SceneObject& object) {
        if (!object.ActiveInHierarchy())
            return;
        int moves = -1;  // looked up only once a solid collider is seen: most objects have none
        for (const auto& component : object.Components()) {
            const auto* collider = dynamic_cast<const Collider*>(component.get());
            if (!collider || !collider->Enabled() || collider->IsTrigger || collider->AttachedRigidbody())
                continue;
            if (moves < 0)
                moves = object.GetComponentInParent<NavMeshAgent>() || object.GetComponentInParent<NavMeshObstacle>();
            // Leaves this object only, and the loop goes on with the next. The answer is settled
            // at the first solid collider, so nothing of a moving object has been added yet.
            if (moves)
                return;
            AddCollider(geometry, *collider, object.Layer() == settings.WalkableLayer, settings.AgentMaxSlope);
        }
    });
    return geometry;
}

}  // namespace platform::nav
