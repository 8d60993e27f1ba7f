#pragma once

#include <memory>

#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/navigation_settings.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/world.h"

namespace platform {

class NavMeshAgent;
class NavMeshObstacle;

// The navigation mesh and the crowd of the running runtime, on Recast, Detour, DetourCrowd and
// DetourTileCache; made by Runtime::Service<NavigationWorld>() on first use.
//
// Requirements:
// - The mesh is built when a scene has loaded (and by Build()), from the solid static colliders of the live
//   scenes: the walkable layer's are ground, the others are cut out. A world made after a scene went live
//   builds before its first use. Rebuilding keeps every agent and obstacle: they join the new mesh.
// - FrameStage::Navigation, once a frame: obstacles are tracked (carving changes go to the tile cache, whose
//   work is finished in the same frame so its request queue never fills), agents' settings and
//   destinations go to the crowd, the crowd steps by Time::DeltaTime(), and agents' objects follow.
// - Agents and obstacles join in OnEnable and leave in OnDisable; a crowd index is never kept after leaving.
// - The crowd and the tile cache are bounded (NavigationSettings); running out is logged, never a crash.
class NavigationWorld final : public FrameService, public SceneListener {
public:
    explicit NavigationWorld(Runtime& runtime);
    ~NavigationWorld() override;
    NavigationWorld(const NavigationWorld&) = delete;
    NavigationWorld& operator=(const NavigationWorld&) = delete;

    static NavigationWorld& Current();

    // Takes effect at the next build.
    void SetSettings(const NavigationSettings& settings) { _settings = settings; }
    const NavigationSettings& Settings() const { return _settings; }

    // Builds the mesh from the live scenes now. False (and no mesh) when there is no walkable ground or the
    // build failed; the log says why.
    bool Build();
    bool HasMesh() const;
    float LastBuildMilliseconds() const { return _lastBuildMs; }
    int TileCount() const;
    int PolygonCount() const;
    // Agents (and moving obstacles' stand-ins) in the crowd now.
    int CrowdCount() const;
    int CarvingCount() const;

    void RunStage(FrameStage stage) override;
    void OnSceneLoaded(Scene& scene) override;
    void OnSceneUnloaded() override;

    // Queries behind NavMesh.
    bool SamplePosition(glm::vec3 point, float maxDistance, NavMeshHit& hit);
    bool Raycast(glm::vec3 from, glm::vec3 to, NavMeshHit& hit);
    bool CalculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath& path, float maxDistance);
    NavMeshDebugGeometry DebugGeometry();

    // Called by the components.
    void AddAgent(NavMeshAgent& agent);
    void RemoveAgent(NavMeshAgent& agent);
    bool SetAgentDestination(NavMeshAgent& agent, glm::vec3 destination);
    void AgentDestinationChanged(NavMeshAgent& agent);
    void StopAgent(NavMeshAgent& agent);
    bool WarpAgent(NavMeshAgent& agent, glm::vec3 position);
    glm::vec3 AgentVelocity(const NavMeshAgent& agent) const;
    float AgentRemainingDistance(const NavMeshAgent& agent) const;
    bool AgentHasPath(const NavMeshAgent& agent) const;
    bool AgentPathPending(const NavMeshAgent& agent) const;
    void AddObstacle(NavMeshObstacle& obstacle);
    void RemoveObstacle(NavMeshObstacle& obstacle);

    struct Impl;

private:
    void EnsureMesh();
    // The two halves of the frame: obstacles carve or stand in, then agents take their settings and
    // destinations to the crowd, the crowd steps and their objects follow.
    void TrackObstacles(float dt);
    void MoveAgents(float dt);
    void Arrive(NavMeshAgent& agent, glm::vec3 target);
    void CheckArrival(NavMeshAgent& agent, float dt);

    Runtime& _runtime;
    NavigationSettings _settings;
    std::unique_ptr<Impl> _impl;
    bool _needsBuild = true;
    float _lastBuildMs = 0.0f;
};

}  // namespace platform
