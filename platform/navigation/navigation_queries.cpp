// Queries of the mesh: nearest points, ray casts along it, paths, and its outline for the debug drawer.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/navigation/navigation_world_impl.h"
#include "platform/base/log.h"
#include "platform/base/time.h"

namespace platform {

// Finds the closest mesh point within maxDistance, building or updating the mesh first. A negative
// distance counts as zero, and hit is left untouched on failure.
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
    // The search volume is a box, so its corners lie beyond the allowed distance: with d = 1 a
    // point offset by (1, 1, 1) is about 1.73 away and is refused.
    if (distance > d)
        return false;
    hit.position = nearest;
    hit.distance = distance;
    return true;
}

// Returns true when an edge of the mesh stops the ray. False means either a clear way, with hit
// filled in at the far end, or no usable start or a failed query, with hit untouched.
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
    // Detour reports a huge t when the end is reached, otherwise the fraction travelled. From x =
    // 0 to x = 10, t = 0.3 stops at x = 3.
    const bool blocked = t <= 1.0f;
    const glm::vec3 end = blocked ? origin + (to - origin) * t : to;
    hit.position = {end.x, origin.y, end.z};
    // The ray runs in the horizontal plane, so the height comes from the last polygon crossed. If
    // that lookup fails, the height of the start point stays.
    float height = 0.0f, e[3];
    ToFloats(end, e);
    if (count > 0 && dtStatusSucceed(_impl->data->Query()->getPolyHeight(path[count - 1], e, &height)))
        hit.position.y = height;
    hit.distance = glm::distance(origin, hit.position);
    return blocked;
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls it straight
// into corners. A partial path also returns true, so callers must read the status; on false the
// path is Invalid and has no corners.
bool NavigationWorld::CalculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath& path, float maxDistance)
{
    path.corners.clear();
    path.status = NavMeshPathStatus::Invalid;
    NavMeshHit a, b;
    if (!SamplePosition(from, maxDistance, a) || !SamplePosition(to, maxDistance, b))
        return false;
    // SamplePosition yields points without their polygons. They already lie on the mesh, so a tiny
    // box is enough to look the polygons up.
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
    // The goal is out of reach, so the path ends at the point of the last polygon nearest to it.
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
        // The tile array has a fixed capacity, and unused entries have no header.
        if (!tile || !tile->header)
            continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            if (poly.getType() != DT_POLYTYPE_GROUND)
                continue;
            auto vertex = [&](int i) { return ToVec(&tile->verts[poly.verts[i] * 3]); };
            // Splits the convex polygon into a fan around vertex 0: five vertices give 0 1 2, 0 2
            // 3 and 0 3 4.
            for (int i = 2; i < poly.vertCount; ++i) {
                out.triangles.push_back(vertex(0));
                out.triangles.push_back(vertex(i - 1));
                out.triangles.push_back(vertex(i));
            }
            for (int i = 0; i < poly.vertCount; ++i) {
                // Zero means no neighbour at all. An edge on the tile border carries the external
                // flag instead, and only the polygon's links tell whether something lies across
                // it.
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
                    // The modulo closes the outline: in a polygon of five, the last edge runs from
                    // vertex 4 to 0.
                    out.boundaryEdges.push_back(vertex((i + 1) % poly.vertCount));
                }
            }
        }
    }
    return out;
}

}  // namespace platform
