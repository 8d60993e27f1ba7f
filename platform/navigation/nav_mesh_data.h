#pragma once

// Internal to platform/navigation (and the benchmark's raw baseline): the Detour objects behind the mesh.
// Never include this from a header that game code includes.

#include <memory>
#include <string>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include "platform/navigation/nav_geometry.h"
#include "platform/navigation/navigation_settings.h"

namespace platform::nav {

// Polygon flags of the mesh.
constexpr unsigned short POLY_WALK = 1;

// A built mesh: the tile cache that keeps every tile's voxel layers (so obstacles can carve and be taken out
// again), the Detour mesh made from them, and a query object for the mesh's own users.
class NavMeshData {
public:
    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    dtNavMesh* Mesh() const { return _mesh; }
    dtTileCache* Cache() const { return _cache; }
    dtNavMeshQuery* Query() const { return _query; }
    const NavigationSettings& Settings() const { return _settings; }
    int TileCount() const { return _tileCount; }
    int PolygonCount() const;

    // Rebuilds the tiles touched by obstacle changes until the cache is up to date. False if Detour refused;
    // `error` says why.
    bool Flush(std::string& error);

    // Builds from the geometry; null when there is no walkable ground or Detour refused (`error` says which).
    static std::unique_ptr<NavMeshData> Build(const NavGeometry& geometry, const NavigationSettings& settings,
        std::string& error);

private:
    struct Helpers;
    std::unique_ptr<Helpers> _helpers;  // compressor, allocator and mesh process; they outlive the cache
    dtNavMesh* _mesh = nullptr;
    dtTileCache* _cache = nullptr;
    dtNavMeshQuery* _query = nullptr;
    NavigationSettings _settings;
    int _tileCount = 0;
};

// "failure (out of memory)" and the like, for log lines.
std::string DescribeStatus(dtStatus status);

}  // namespace platform::nav
