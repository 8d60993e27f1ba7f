/*
 * Turns level triangles into a tiled Detour navigation mesh and keeps the tile cache that can
 * rebuild parts of it. Build sizes a tile grid from the walkable bounds, sets up cache, mesh and
 * query, lets workers fill one TileLayers slot per tile through BuildTileLayers, then hands those
 * layers to the cache, which makes the mesh tiles. Flush later applies pending obstacle changes to
 * the same mesh. A failing step returns early with a message, and the half-built object is
 * released by its destructor. Workers share only read-only job data, a stateless compressor and an
 * atomic tile counter.
 */
#include "platform/navigation/nav_mesh_data.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/base/threads.h"

namespace platform::nav {

// Requirements:
// - Every tile keeps its voxel layers in the tile cache, so that a carving obstacle only rebuilds the tiles
//   it touches; the layers are stored uncompressed (memory is small next to the time a compressor would take).
// - The walkable area is eroded by the agent radius when the layers are made. The tile cache does no erosion
//   of its own, so carving obstacles are widened by the agent radius where they are added (NavigationWorld).
// - Every dtStatus and every Recast result is checked; a failed build leaves no mesh and says why.
// - Tiles are rasterized on several threads (Recast's calls touch only their own tile); everything that
//   touches the cache or the mesh runs on the calling thread, in tile order.

namespace {

// Both the room reserved in cache and mesh per grid cell and the cap on layers taken from one
// tile. The two must agree, or tiles would compete for slots.
constexpr int MAX_LAYERS_PER_TILE = 8;
// Search nodes of the query object. A search that uses them all up ends with a partial path.
constexpr int QUERY_NODES = 4096;

// Holds no state, so all workers can use the one instance at the same time.
struct PassThroughCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
        const int maxCompressedSize, int* compressedSize) override
    {
        if (bufferSize > maxCompressedSize)
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(compressed, buffer, static_cast<std::size_t>(bufferSize));
        *compressedSize = bufferSize;
        return DT_SUCCESS;
    }
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
        const int maxBufferSize, int* bufferSize) override
    {
        if (compressedSize > maxBufferSize)
            return DT_FAILURE | DT_BUFFER_TOO_SMALL;
        std::memcpy(buffer, compressed, static_cast<std::size_t>(compressedSize));
        *bufferSize = compressedSize;
        return DT_SUCCESS;
    }
};

struct WalkFlags final : dtTileCacheMeshProcess {
    // Detour calls this for each tile mesh it makes, rebuilds after carving included. A polygon
    // left with flags 0 fails the include test of a standard dtQueryFilter, so no path crosses it.
    void process(dtNavMeshCreateParams* params, unsigned char* areas, unsigned short* flags) override
    {
        for (int i = 0; i < params->polyCount; ++i)
            flags[i] = areas[i] != DT_TILECACHE_NULL_AREA ? POLY_WALK : 0;
    }
};

struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct LayerSetDeleter {
    void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

int NextPowerOfTwo(int v)
{
    // Doubles until p reaches v: 120 gives 128, 128 stays 128, and anything up to 1 gives 1.
    int p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

int Log2(int v)
{
    // Rounds up, so the result is the number of bits that can index v items: 128 gives 7, 129
    // would give 8.
    int bits = 0;
    while ((1 << bits) < v)
        ++bits;
    return bits;
}

// What one tile build needs, shared by every tile.
struct TileJob {
    // Both references point at data of the Build call, which joins its workers before that data
    // goes away.
    const NavGeometry& geometry;
    const std::vector<float>& triBounds;  // min x, min z, max x, max z per triangle
    rcConfig config;
    float origin[3];
    float top;
};

// One tile's walkable layers, as the tile cache stores them; owned until the cache takes them.
struct TileLayers {
    // Blocks from dtAlloc with their sizes. A copy of this struct would free the same blocks
    // twice, so Build sizes its vector once and never grows it.
    std::vector<std::pair<unsigned char*, int>> layers;
    std::string error;
    ~TileLayers()
    {
        // dtFree ignores null, which is how a layer already handed to the cache is passed over.
        for (auto& [data, size] : layers)
            dtFree(data);
    }
};

// Rasterizes the triangles under one tile (with its border) into its walkable layers. Touches nothing shared,
// so tiles build side by side.
bool BuildTileLayers(const TileJob& job, int tx, int ty, dtTileCacheCompressor& compressor,
    std::vector<int>& tris, std::vector<unsigned char>& areas, TileLayers& out)
{
    std::string& error = out.error;
    const rcConfig& cfg = job.config;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    // The box is widened by the border so that filters and erosion see the neighbouring ground.
    // With 48 cells of 0.25 and a border of 6 cells, tile 2 spans 24 to 36 from the origin and is
    // rasterized from 22.5 to 37.5.
    float bmin[3] = {job.origin[0] + tx * tileWorld - border, job.origin[1], job.origin[2] + ty * tileWorld - border};
    float bmax[3] = {job.origin[0] + (tx + 1) * tileWorld + border, job.top, job.origin[2] + (ty + 1) * tileWorld + border};

    tris.clear();
    areas.clear();
    const int count = job.geometry.TriangleCount();
    for (int i = 0; i < count; ++i) {
        const float* b = &job.triBounds[static_cast<std::size_t>(i) * 4];
        // Compares on the ground plane only, with bounds stored as min x, min z, max x, max z. A
        // triangle that just touches the box is kept.
        if (b[0] > bmax[0] || b[2] < bmin[0] || b[1] > bmax[2] || b[3] < bmin[2])
            continue;
        // The indices still refer to the whole vertex array, so that array is passed to the
        // rasterizer uncut.
        tris.insert(tris.end(), &job.geometry.triangles[static_cast<std::size_t>(i) * 3],
            &job.geometry.triangles[static_cast<std::size_t>(i) * 3] + 3);
        // Triangles that cannot be walked on are rasterized too, because they take away clearance
        // and block the way.
        areas.push_back(job.geometry.walkable[static_cast<std::size_t>(i)] ? RC_WALKABLE_AREA : RC_NULL_AREA);
    }
    // A tile with no triangles is a success without layers, not an error.
    if (areas.empty())
        return true;

    rcContext ctx(false);
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, bmin, bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for a heightfield";
        return false;
    }
    const int vertexCount = static_cast<int>(job.geometry.vertices.size() / 3);
    if (!rcRasterizeTriangles(&ctx, job.geometry.vertices.data(), vertexCount, tris.data(), areas.data(),
            static_cast<int>(areas.size()), *solid, cfg.walkableClimb)) {
        error = "rasterizing failed";
        return false;
    }
    // This filter can make spans walkable again, so it must run first; after the other two it
    // could bring back ledges or low gaps they had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact)) {
        error = "building the compact heightfield failed";
        return false;
    }
    // The compact form holds all that the next steps read, so the larger heightfield is freed
    // early while other threads hold theirs.
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact)) {
        error = "eroding the walkable area failed";
        return false;
    }
    std::unique_ptr<rcHeightfieldLayerSet, LayerSetDeleter> layers(rcAllocHeightfieldLayerSet());
    if (!layers || !rcBuildHeightfieldLayers(&ctx, *compact, cfg.borderSize, cfg.walkableHeight, *layers)) {
        error = "building the heightfield layers failed";
        return false;
    }

    for (int i = 0; i < std::min(layers->nlayers, MAX_LAYERS_PER_TILE); ++i) {
        const rcHeightfieldLayer& layer = layers->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        header.tlayer = i;
        std::copy(layer.bmin, layer.bmin + 3, header.bmin);
        std::copy(layer.bmax, layer.bmax + 3, header.bmax);
        // The header stores sizes and bounds as bytes. A layer is as wide as a tile without its
        // border, so TileSize has to stay within 255.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);

        unsigned char* data = nullptr;
        int dataSize = 0;
        // Allocates one block holding the header and the grid data. On success the caller owns it;
        // layers made before a failure stay in `out` and are freed with it.
        const dtStatus status = dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons, &data, &dataSize);
        if (dtStatusFailed(status)) {
            error = "making a tile layer failed: " + DescribeStatus(status);
            return false;
        }
        out.layers.emplace_back(data, dataSize);
    }
    return true;
}

}  // namespace

// The cache keeps raw pointers to these three for its whole life, so they sit on the heap at a
// fixed address.
struct NavMeshData::Helpers {
    PassThroughCompressor compressor;
    dtTileCacheAlloc allocator;
    WalkFlags process;
};

NavMeshData::NavMeshData() : _helpers(std::make_unique<Helpers>()) {}

NavMeshData::~NavMeshData()
{
    // Runs before the members are destroyed, so the helpers are still alive while the cache frees
    // its tiles. The Detour calls accept null, which lets a build that stopped halfway end here
    // too.
    dtFreeNavMeshQuery(_query);
    dtFreeTileCache(_cache);
    dtFreeNavMesh(_mesh);
}

int NavMeshData::PolygonCount() const
{
    int polys = 0;
    // Needs a mesh, so call it only on the result of a successful Build. Slots without a header
    // hold no tile and are skipped.
    const dtNavMesh& mesh = *_mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->header)
            polys += tile->header->polyCount;
    return polys;
}

bool NavMeshData::Flush(std::string& error)
{
    // One call rebuilds at most one tile; a bound keeps a Detour fault from spinning forever.
    for (int i = 0; i < 4096; ++i) {
        bool upToDate = false;
        // Detour first turns queued obstacle requests into a list of touched tiles, then works
        // that list off one tile per call; upToDate turns true once both are empty.
        const dtStatus status = _cache->update(0.0f, _mesh, &upToDate);
        if (dtStatusFailed(status)) {
            error = "updating the tile cache failed: " + DescribeStatus(status);
            return false;
        }
        if (upToDate)
            return true;
    }
    error = "the tile cache did not settle";
    return false;
}

std::unique_ptr<NavMeshData> NavMeshData::Build(const NavGeometry& geometry, const NavigationSettings& settings,
    std::string& error)
{
    if (!geometry.hasWalkable) {
        error = "no walkable ground (no solid static collider on layer " + std::to_string(settings.WalkableLayer) + ")";
        return nullptr;
    }
    auto data = std::make_unique<NavMeshData>();
    data->_settings = settings;

    const float cs = settings.CellSize, ch = settings.CellHeight;
    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = settings.AgentMaxSlope;
    // Rounding favours caution: height and radius go up, climb goes down. With cells 0.25 high, a
    // height of 1.9 becomes 8 cells and a climb of 0.4 becomes 1.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.AgentHeight / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.AgentMaxClimb / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.AgentRadius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = settings.TileSize;
    // Erosion reaches walkableRadius cells inward, so the border must be at least that wide for
    // neighbouring tiles to agree at their shared edge; three cells are added as margin.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;

    // The tile grid covers the ground; obstacles beyond it do not matter. Height stops an agent's clearance
    // above the highest ground.
    const float origin[3] = {geometry.walkableMin.x, geometry.walkableMin.y - 1.0f, geometry.walkableMin.z};
    const float top = geometry.walkableMax.y + settings.AgentHeight + 1.0f;
    const float tileWorld = static_cast<float>(cfg.tileSize) * cs;
    // Rounds up so the last strip of ground is covered: 50 units with tiles of 12 need 5 tiles. At
    // least one tile remains for tiny ground.
    const int tilesX = std::max(1, static_cast<int>(std::ceil((geometry.walkableMax.x - origin[0]) / tileWorld)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((geometry.walkableMax.z - origin[2]) / tileWorld)));
    // Detour indexes tiles with whole bits of a polygon reference, hence the power of two. A grid
    // of 5 x 3 needs 120 slots, which gives 128 and 7 bits.
    const int maxTiles = NextPowerOfTwo(tilesX * tilesZ * MAX_LAYERS_PER_TILE);
    const int tileBits = Log2(maxTiles);
    // 14 bits are 16384 slots, or 2048 grid cells at eight layers each.
    if (tileBits > 14) {
        error = "the level is too large for one mesh (" + std::to_string(tilesX) + " x " + std::to_string(tilesZ) + " tiles)";
        return nullptr;
    }
    // Tile and polygon bits together take at most 22 of a 32-bit reference, leaving the 10 salt
    // bits that dtNavMesh::init demands. With 7 tile bits, 15 remain for polygons; at the limit of
    // 14 there are 8, or 256 polygons a tile.
    const int polyBits = std::min(22 - tileBits, 16);

    dtTileCacheParams cacheParams{};
    std::copy(origin, origin + 3, cacheParams.orig);
    cacheParams.cs = cs;
    cacheParams.ch = ch;
    cacheParams.width = cfg.tileSize;
    cacheParams.height = cfg.tileSize;
    // The cache takes these three in world units, unlike the cell counts in cfg.
    cacheParams.walkableHeight = settings.AgentHeight;
    cacheParams.walkableRadius = settings.AgentRadius;
    cacheParams.walkableClimb = settings.AgentMaxClimb;
    cacheParams.maxSimplificationError = cfg.maxSimplificationError;
    cacheParams.maxTiles = tilesX * tilesZ * MAX_LAYERS_PER_TILE;
    cacheParams.maxObstacles = std::max(1, settings.MaxCarvingObstacles);

    data->_cache = dtAllocTileCache();
    if (!data->_cache) {
        error = "out of memory for the tile cache";
        return nullptr;
    }
    dtStatus status = data->_cache->init(&cacheParams, &data->_helpers->allocator, &data->_helpers->compressor,
        &data->_helpers->process);
    if (dtStatusFailed(status)) {
        error = "initialising the tile cache failed: " + DescribeStatus(status);
        return nullptr;
    }

    dtNavMeshParams meshParams{};
    // Origin and tile size must match those of the cache, since both address a tile by the same
    // grid coordinates.
    std::copy(origin, origin + 3, meshParams.orig);
    meshParams.tileWidth = tileWorld;
    meshParams.tileHeight = tileWorld;
    meshParams.maxTiles = maxTiles;
    meshParams.maxPolys = 1 << polyBits;
    data->_mesh = dtAllocNavMesh();
    if (!data->_mesh) {
        error = "out of memory for the mesh";
        return nullptr;
    }
    status = data->_mesh->init(&meshParams);
    if (dtStatusFailed(status)) {
        error = "initialising the mesh failed: " + DescribeStatus(status);
        return nullptr;
    }
    data->_query = dtAllocNavMeshQuery();
    if (!data->_query) {
        error = "out of memory for the mesh query";
        return nullptr;
    }
    status = data->_query->init(data->_mesh, QUERY_NODES);
    if (dtStatusFailed(status)) {
        error = "initialising the mesh query failed: " + DescribeStatus(status);
        return nullptr;
    }

    std::vector<float> triBounds(static_cast<std::size_t>(geometry.TriangleCount()) * 4);
    for (int i = 0; i < geometry.TriangleCount(); ++i) {
        float* b = &triBounds[static_cast<std::size_t>(i) * 4];
        // Starts inside out, so the first vertex sets all four bounds.
        b[0] = b[1] = INFINITY;
        b[2] = b[3] = -INFINITY;
        for (int k = 0; k < 3; ++k) {
            const float* v = &geometry.vertices[static_cast<std::size_t>(geometry.triangles[static_cast<std::size_t>(i) * 3 + k]) * 3];
            b[0] = std::min(b[0], v[0]);
            b[1] = std::min(b[1], v[2]);
            b[2] = std::max(b[2], v[0]);
            b[3] = std::max(b[3], v[2]);
        }
    }

    const TileJob job{geometry, triBounds, cfg, {origin[0], origin[1], origin[2]}, top};
    const int tileCount = tilesX * tilesZ;
    std::vector<TileLayers> built(static_cast<std::size_t>(tileCount));
    std::atomic<int> nextTile{0};
    auto work = [&] {
        // Scratch buffers belong to one worker and keep their capacity from tile to tile.
        std::vector<int> tris;
        std::vector<unsigned char> areas;
        // The atomic increment gives each index to exactly one worker, so each result slot has one
        // writer. In a grid 5 wide, index 7 is tile 2,1.
        for (int i = nextTile++; i < tileCount; i = nextTile++)
            BuildTileLayers(job, i % tilesX, i / tilesX, data->_helpers->compressor, tris, areas, built[static_cast<std::size_t>(i)]);
    };
    // hardware_concurrency may report 0, which the clamp raises to 1. There are never more workers
    // than tiles.
    const int workers = THREADS_AVAILABLE
        ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::min(8, tileCount))
        : 1;
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread does its share as well.
    for (int i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();

    // The cache is filled in tile order, so the mesh does not depend on which thread finished first.
    for (TileLayers& tile : built) {
        // One failed tile fails the whole build, and the first in tile order is the one reported.
        if (!tile.error.empty()) {
            error = tile.error;
            return nullptr;
        }
        for (auto& [layer, size] : tile.layers) {
            // The flag makes the cache free the block, but only once it has accepted it; after a
            // failure the pointer is still set and TileLayers frees it.
            status = data->_cache->addTile(layer, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr);
            if (dtStatusFailed(status)) {
                error = "adding a tile layer failed: " + DescribeStatus(status);
                return nullptr;
            }
            layer = nullptr;  // the cache owns it now
        }
    }
    // Makes mesh tiles from all layers of a grid cell, so it comes after every layer is in the
    // cache. A cell without layers succeeds and adds nothing.
    for (int ty = 0; ty < tilesZ; ++ty)
        for (int tx = 0; tx < tilesX; ++tx) {
            status = data->_cache->buildNavMeshTilesAt(tx, ty, data->_mesh);
            if (dtStatusFailed(status)) {
                error = "building mesh tile " + std::to_string(tx) + "," + std::to_string(ty) + " failed: " + DescribeStatus(status);
                return nullptr;
            }
        }
    // Counts grid cells, empty ones included, not layers.
    data->_tileCount = tilesX * tilesZ;
    return data;
}

std::string DescribeStatus(dtStatus status)
{
    std::string text = dtStatusFailed(status) ? "failure" : dtStatusInProgress(status) ? "in progress" : "success";
    static constexpr std::pair<unsigned int, const char*> DETAILS[] = {
        {DT_WRONG_MAGIC, "wrong magic"}, {DT_WRONG_VERSION, "wrong version"}, {DT_OUT_OF_MEMORY, "out of memory"},
        {DT_INVALID_PARAM, "invalid parameter"}, {DT_BUFFER_TOO_SMALL, "buffer too small"},
        {DT_OUT_OF_NODES, "out of nodes"}, {DT_PARTIAL_RESULT, "partial result"},
        {DT_ALREADY_OCCUPIED, "already occupied"}};
    // Doubles as a marker: it becomes a comma once a detail is written, so the bracket is closed
    // only if it was opened. A failure with two bits set reads "failure (out of memory, out of
    // nodes)".
    const char* separator = " (";
    for (const auto& [bit, name] : DETAILS)
        if (status & bit) {
            text += separator;
            text += name;
            separator = ", ";
        }
    if (*separator == ',')
        text += ")";
    return text;
}

}  // namespace platform::nav
