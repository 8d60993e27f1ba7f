#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/ref.h"

namespace platform {

class Collider;
class Rigidbody;

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's body, if it has one
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// What a collision callback is told. `other` is the collider of the other side.
struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // points from the other side toward this side
};
struct Contact {
    Collider* collider = nullptr;      // this side's collider
    Collider* other = nullptr;         // the other side's collider
    Rigidbody* otherRigidbody = nullptr;
    glm::vec3 relativeVelocity{0.0f};  // this side's velocity minus the other's, as they met
    std::vector<ContactPoint> points;  // empty on exit
};

// Queries of the physics world of the running runtime.
class Physics {
public:
    static constexpr int ALL_LAYERS = -1;

    // The nearest solid or trigger collider hit along the ray, on the layers of `layerMask`.
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit& hit, float maxDistance,
        int layerMask = ALL_LAYERS, bool hitTriggers = false);
    static bool Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, int layerMask = ALL_LAYERS);
    static std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, int layerMask = ALL_LAYERS,
        bool hitTriggers = true);

    static glm::vec3 Gravity();
    static void SetGravity(glm::vec3 gravity);

    // Layer collision matrix (from project.json): whether layers a and b meet.
    static bool LayersCollide(int a, int b);
    static void SetLayersCollide(int a, int b, bool collide);
    // The whole matrix at once: bit b of rows[a] says whether layers a and b meet (as ProjectSettings keeps it).
    static void SetCollisionMatrix(const std::array<std::uint32_t, 32>& rows);
};

}  // namespace platform
