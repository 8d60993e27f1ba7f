// Obstacles: cut out of the mesh while they stand still, stood in for in the crowd while they move.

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

// Registers the obstacle by giving it a slot, preferring one that RemoveObstacle freed. The index
// kept in _slot doubles as the registered mark, so a second call for the same obstacle returns
// without effect. Nothing is cut here; TrackObstacles does that on a later frame.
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

// Empties the slot instead of erasing it, because the other obstacles hold indices into the same
// vector. With slots 0, 1 and 2 in use, removing 1 leaves 2 where it is, and the next AddObstacle
// takes 1 again.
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
        // The tile cache only queues the removal. This flag makes EnsureMesh apply it before the
        // next query or frame.
        impl.tileCacheDirty = true;
        --impl.carving;
    }
    // Has to come before the slot is reset, which wipes the crowd index.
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

// Needs both a mesh and a crowd, which RunStage checks first. Each obstacle ends the pass either
// cut out of the mesh, standing in the crowd, or in neither when no ground is near or the crowd is
// full. Cuts are only queued here and take effect at the next EnsureMesh.
void NavigationWorld::TrackObstacles(float dt)
{
    Impl& impl = *_impl;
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
        // The anchor is where the obstacle last settled, not where it was a frame ago, so slow
        // drift adds up. With a threshold of 0.1 and 0.04 of movement per frame, the third frame
        // is 0.12 away and restarts the clock.
        if (!slot.tracked || glm::distance(shape.center, slot.anchor) > threshold) {
            slot.anchor = shape.center;
            slot.stillTime = 0.0f;
        } else {
            slot.stillTime += dt;
        }
        slot.tracked = true;
        slot.lastCenter = shape.center;

        // The comparison is with the shape that was cut, not with last frame's. An outdated cut
        // goes first, so that a replacement can be queued further down in the same pass.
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
            // Agents are tracked by their centre, so the cut is widened by their radius: a half
            // width of 1 becomes 1.5 with the default 0.5.
            const float grow = _settings.AgentRadius;
            // Reaching below the base keeps ground slightly under the obstacle inside the cut. The
            // defaults give max(0.4, 2 * 0.2) = 0.4.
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
                    // The cylinder call takes the foot and the full height, the box call the
                    // centre and half extents. A bottom of -0.4 and a top of 2 give a height of
                    // 2.4, or a centre at 0.8 with a half height of 1.2.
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
                    // The attempt repeats each frame while a cut is wanted, so the warning is held
                    // to one per slot.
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
            // The tall search box lets an obstacle whose centre is well above the ground still
            // find it: a half height of 1 and an agent height of 2 search 3 up and down.
            const float extents[3] = {shape.FootprintRadius() + 1.0f, shape.half.y + _settings.AgentHeight, shape.FootprintRadius() + 1.0f};
            if (impl.Nearest(shape.center, extents, ref, base)) {
                impl.largestStandIn = std::max(impl.largestStandIn, shape.FootprintRadius());
                // Zeroed parameters leave maximum speed and acceleration at 0, so the crowd cannot
                // alter the velocity written below.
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
                    // Updating parameters does not move a crowd agent, so its corridor and
                    // position are overwritten every frame. The velocities let neighbours
                    // anticipate where the obstacle is heading.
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
}

}  // namespace platform
