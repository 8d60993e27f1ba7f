/*
 * Forwards static calls to the current NavigationWorld and keeps no state of its own, so the
 * answers follow whichever runtime is current. HasMesh first makes a throwaway query, because
 * asking the world directly could miss a mesh that is due but not yet built.
 */
#include "platform/navigation/nav_mesh.h"

#include "platform/navigation/navigation_world.h"

namespace platform {

bool NavMesh::HasMesh()
{
    NavMeshHit unused;
    NavigationWorld& world = NavigationWorld::Current();
    world.SamplePosition({}, 0.0f, unused);  // builds a mesh that is due
    return world.HasMesh();
}

bool NavMesh::SamplePosition(glm::vec3 point, float maxDistance, NavMeshHit& hit)
{
    return NavigationWorld::Current().SamplePosition(point, maxDistance, hit);
}

bool NavMesh::Raycast(glm::vec3 from, glm::vec3 to, NavMeshHit& hit)
{
    return NavigationWorld::Current().Raycast(from, to, hit);
}

bool NavMesh::CalculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath& path, float maxDistance)
{
    return NavigationWorld::Current().CalculatePath(from, to, path, maxDistance);
}

bool NavMesh::IsReachable(glm::vec3 from, glm::vec3 to, float maxDistance)
{
    NavMeshPath path;
    // CalculatePath also succeeds for a Partial path, so the status has to be checked too.
    return CalculatePath(from, to, path, maxDistance) && path.status == NavMeshPathStatus::Complete;
}

NavMeshDebugGeometry NavMesh::DebugTriangles() { return NavigationWorld::Current().DebugGeometry(); }

}  // namespace platform
