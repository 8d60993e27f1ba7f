#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/navigation/navigation_settings.h"

namespace platform::nav {

// The triangles the navigation mesh is rasterized from, in world space. Walkable triangles come from the
// ground (the top faces of walkable-layer colliders); the rest are solid and only take space away.
struct NavGeometry {
    std::vector<float> vertices;          // x, y, z per vertex
    std::vector<int> triangles;           // three vertex indices per triangle
    std::vector<unsigned char> walkable;  // per triangle
    glm::vec3 walkableMin{0.0f};
    glm::vec3 walkableMax{0.0f};
    glm::vec3 allMin{0.0f};
    glm::vec3 allMax{0.0f};
    bool hasWalkable = false;

    // A box given in the local space of `toWorld`. Only faces whose outward normal is within the slope limit
    // of straight up are walkable, and only when `ground` is set.
    void AddBox(const glm::mat4& toWorld, glm::vec3 center, glm::vec3 halfSize, bool ground, float maxSlopeDegrees);
    int TriangleCount() const { return static_cast<int>(walkable.size()); }
};

// The solid, static, enabled colliders of the live scenes: walkable-layer ones as ground, the others as
// obstacles. Objects that carry a navigation agent or obstacle are left out; they move and are handled by the
// crowd. Spheres and capsules are taken as the boxes around them.
NavGeometry CollectSceneGeometry(const NavigationSettings& settings);

}  // namespace platform::nav
