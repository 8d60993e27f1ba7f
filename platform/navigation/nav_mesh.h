#pragma once

#include <vector>

#include <glm/vec3.hpp>

namespace platform {

struct NavMeshHit {
    glm::vec3 position{0.0f};
    float distance = 0.0f;
};

enum class NavMeshPathStatus { Complete, Partial, Invalid };

struct NavMeshPath {
    std::vector<glm::vec3> corners;  // from the start to the end, both included
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
};

// The mesh for drawing: triangles (three points each) and the edges where walking ends (two points each).
struct NavMeshDebugGeometry {
    std::vector<glm::vec3> triangles;
    std::vector<glm::vec3> boundaryEdges;
};

// Queries of the navigation mesh of the running runtime (its NavigationWorld). Without a mesh every query
// fails and DebugTriangles is empty.
class NavMesh {
public:
    static bool HasMesh();
    // The point of the mesh nearest `point`, if one lies within `maxDistance`.
    static bool SamplePosition(glm::vec3 point, float maxDistance, NavMeshHit& hit);
    // Walks a straight line over the mesh from the mesh point nearest `from` toward `to`. True when an edge of
    // the mesh stops it; `hit` is where (or the end, when nothing did).
    static bool Raycast(glm::vec3 from, glm::vec3 to, NavMeshHit& hit);
    // The corners of the shortest path. False (status Invalid) when either point is off the mesh (further
    // than `maxDistance` from it); Partial when the path only gets as near as it can.
    static bool CalculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath& path, float maxDistance = 1.0f);
    // Both points lie within `maxDistance` of the mesh and a complete path joins them.
    static bool IsReachable(glm::vec3 from, glm::vec3 to, float maxDistance = 1.0f);
    static NavMeshDebugGeometry DebugTriangles();
};

}  // namespace platform
