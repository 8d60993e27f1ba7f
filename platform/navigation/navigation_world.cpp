/*
 * Owns the life cycle of the navigation mesh and the crowd that walks on it. A loaded scene
 * triggers a build; unloading drops everything and marks a rebuild, which EnsureMesh performs when
 * a query or frame next needs it. Each frame brings the mesh up to date, tracks obstacles, applies
 * the cuts they queued, then moves agents. Agents and obstacles hold indices into the crowd and
 * tile cache, so these are reset whenever the mesh is replaced.
 */
#include "platform/navigation/navigation_world.h"

#include <algorithm>
#include <chrono>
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

// The filter admits only polygons flagged as walkable, and Build copies it into the crowd.
// Listening and attaching are undone in the destructor.
NavigationWorld::NavigationWorld(Runtime& runtime) : _runtime(runtime), _impl(std::make_unique<Impl>())
{
    _impl->filter.setIncludeFlags(nav::POLY_WALK);
    _impl->filter.setExcludeFlags(0);
    _runtime.GetWorld().AddListener(*this);
    _runtime.Attach(FrameStage::Navigation, *this);
}

NavigationWorld::~NavigationWorld()
{
    _runtime.GetWorld().RemoveListener(*this);
    _runtime.Detach(*this);
    // Every component is gone by now (the runtime ends its objects first), but a component that outlives
    // the world must not reach back into it.
    for (NavMeshAgent* agent : _impl->agents) {
        agent->_registered = false;
        agent->_crowdIndex = -1;
    }
    for (ObstacleSlot& slot : _impl->obstacles)
        if (slot.obstacle)
            slot.obstacle->_slot = -1;
}

NavigationWorld& NavigationWorld::Current() { return Runtime::Current().Service<NavigationWorld>(); }

// --- The mesh ----------------------------------------------------------------------------------------------

bool NavigationWorld::Build()
{
    // Cleared before the attempt, so that EnsureMesh does not repeat a failed build every frame.
    _needsBuild = false;
    const auto start = std::chrono::steady_clock::now();
    const nav::NavGeometry geometry = nav::CollectSceneGeometry(_settings);
    std::string error;
    std::unique_ptr<nav::NavMeshData> data = nav::NavMeshData::Build(geometry, _settings, error);
    _lastBuildMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();

    // The old crowd and tile cache go with the old mesh: nobody may keep an index into them.
    Impl& impl = *_impl;
    for (NavMeshAgent* agent : impl.agents)
        agent->_crowdIndex = -1;
    for (ObstacleSlot& slot : impl.obstacles) {
        slot.carveRef = 0;
        slot.crowdIndex = -1;
        if (slot.obstacle)
            slot.obstacle->_carving = false;
    }
    impl.carving = 0;
    // The crowd points into the mesh, so it is released before the data is replaced.
    impl.crowd.reset();
    impl.data = std::move(data);
    impl.tileCacheDirty = false;
    impl.MeshChanged();

    if (!impl.data) {
        // As many free slots as slots means that no obstacle is registered.
        if (!geometry.hasWalkable && impl.agents.empty() && impl.obstacles.size() == impl.freeObstacleSlots.size())
            return false;  // a scene without ground or agents (a menu) needs no mesh and no complaint
        Log::Warning("Navigation: no mesh was built: " + error);
        return false;
    }

    impl.crowd.reset(dtAllocCrowd());
    if (!impl.crowd || !impl.crowd->init(std::max(1, _settings.MaxAgents), std::max(_settings.AgentRadius, 1.0f),
                           impl.data->Mesh())) {
        Log::Error("Navigation: the crowd could not be made (out of memory)");
        impl.crowd.reset();
        impl.data.reset();
        return false;
    }
    // The agent count of a Detour crowd is its capacity, not the number active, so this makes one
    // entry for every index it can hand out.
    impl.byIndex.assign(static_cast<std::size_t>(impl.crowd->getAgentCount()), nullptr);
    // Starts from Detour's defaults for avoidance type 0 and changes only the fields set here.
    dtObstacleAvoidanceParams avoidance = *impl.crowd->getObstacleAvoidanceParams(0);
    avoidance.velBias = 0.5f;
    avoidance.adaptiveDivs = 5;
    avoidance.adaptiveRings = 2;
    avoidance.adaptiveDepth = 2;
    impl.crowd->setObstacleAvoidanceParams(0, &avoidance);
    *impl.crowd->getEditableFilter(0) = impl.filter;

    Log::Info("Navigation: mesh built in " + std::to_string(static_cast<int>(std::lround(_lastBuildMs))) + " ms (" +
              std::to_string(impl.data->TileCount()) + " tiles, " + std::to_string(impl.data->PolygonCount()) +
              " polygons)");

    // The new crowd starts empty, so agents turned away earlier get a fresh attempt and may log
    // again.
    for (NavMeshAgent* agent : impl.agents) {
        agent->_waitingForRoom = false;
        agent->_offMeshLogged = false;
    }
    impl.waitingForRoom = 0;
    // Walking a copy keeps the loop valid should AddAgent change the list.
    for (NavMeshAgent* agent : std::vector<NavMeshAgent*>(impl.agents))
        AddAgent(*agent);
    return true;
}

// Called before any use of the mesh. It builds one if that is pending, then applies queued
// obstacle changes; it may still leave no mesh, so callers have to cope with that.
void NavigationWorld::EnsureMesh()
{
    if (_needsBuild)
        Build();
    // An obstacle that left since the last frame has queued its removal; queries see the mesh without it.
    if (_impl->tileCacheDirty && _impl->data) {
        // Cleared before the flush, so a failing flush is reported once instead of on every call.
        _impl->tileCacheDirty = false;
        _impl->MeshChanged();
        std::string error;
        if (!_impl->data->Flush(error))
            Log::Error("Navigation: " + error);
    }
}

bool NavigationWorld::HasMesh() const { return _impl->data != nullptr; }
int NavigationWorld::TileCount() const { return _impl->data ? _impl->data->TileCount() : 0; }
int NavigationWorld::PolygonCount() const { return _impl->data ? _impl->data->PolygonCount() : 0; }
int NavigationWorld::CarvingCount() const { return _impl->carving; }

int NavigationWorld::CrowdCount() const
{
    if (!_impl->crowd)
        return 0;
    int count = 0;
    for (int i = 0; i < _impl->crowd->getAgentCount(); ++i)
        count += _impl->Agent(i)->active ? 1 : 0;
    return count;
}

void NavigationWorld::OnSceneLoaded(Scene&) { Build(); }

// Drops mesh and crowd and resets the handles into them, as Build does, but leaves rebuilding to
// the next load or EnsureMesh.
void NavigationWorld::OnSceneUnloaded()
{
    // The old scene's agents and obstacles have already left; persistent ones wait for the next mesh.
    for (NavMeshAgent* agent : _impl->agents)
        agent->_crowdIndex = -1;
    for (ObstacleSlot& slot : _impl->obstacles) {
        slot.carveRef = 0;
        slot.crowdIndex = -1;
        if (slot.obstacle)
            slot.obstacle->_carving = false;
    }
    _impl->carving = 0;
    _impl->crowd.reset();
    _impl->data.reset();
    _impl->MeshChanged();
    _needsBuild = true;
}

// --- The frame ----------------------------------------------------------------------------------------------

void NavigationWorld::RunStage(FrameStage stage)
{
    if (stage != FrameStage::Navigation)
        return;
    EnsureMesh();
    // Build leaves mesh and crowd either both present or both absent, so this check covers the two
    // that TrackObstacles dereferences.
    if (!_impl->crowd)
        return;
    const float dt = Time::DeltaTime();
    TrackObstacles(dt);
    // Applies the cuts that tracking has just queued, so agents move on a mesh that matches this
    // frame's obstacles.
    EnsureMesh();
    MoveAgents(dt);
}

}  // namespace platform
