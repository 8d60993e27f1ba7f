#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/behaviour.h"

namespace platform {

enum class NavMeshObstacleShape { Box, Capsule };

// Something agents go around. While it moves the crowd steers around it; with Carve set, once it has stood
// still for TimeToStationary it cuts its footprint (widened by the agent radius) out of the mesh, so paths go
// around it, and the cut is taken back when it moves again or is disabled.
//
// Requirements:
// - Only the obstacle's horizontal extent matters for steering (a circle around it); carving uses the box (turned
//   about the vertical axis) or the upright cylinder of the capsule.
// - The number of carving obstacles is bounded (NavigationSettings::MaxCarvingObstacles); beyond it an obstacle
//   is steered around but does not carve, and the log says so once.
class NavMeshObstacle final : public Behaviour {
public:
    NavMeshObstacleShape Shape = NavMeshObstacleShape::Box;  // authored
    glm::vec3 Center{0.0f};       // authored, local
    glm::vec3 Size{1.0f};         // authored, local: the box
    float Radius = 0.5f;          // authored, local: the capsule
    float Height = 2.0f;          // authored, local: the capsule
    bool Carve = false;           // authored
    bool CarveOnlyStationary = true;  // authored: off carves again after every move beyond MoveThreshold
    float MoveThreshold = 0.1f;   // authored: a move shorter than this keeps it stationary
    float TimeToStationary = 0.5f;  // authored, seconds

    NavMeshObstacle() = default;
    NavMeshObstacle(const NavMeshObstacle& other);
    ~NavMeshObstacle() override;

    static void Reflect(TypeBuilder<NavMeshObstacle>& t);

    // Whether its cut is in the mesh now.
    bool IsCarving() const { return _carving; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;

    int _slot = -1;  // in the navigation world's obstacle list, which keeps the rest of its state
    bool _carving = false;
};

}  // namespace platform
