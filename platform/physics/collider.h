#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/behaviour.h"

namespace platform {

class Rigidbody;

enum class ColliderShape { Sphere, Capsule, Box };

// A solid or trigger volume on a scene object. It follows its object's transform (and world scale, every
// step) and belongs to the nearest Rigidbody on its object or above it; without one it is static.
// Enabled is the behaviour's enabled flag: a disabled collider meets nothing.
class Collider : public Behaviour {
public:
    bool IsTrigger = false;          // authored
    glm::vec3 Center{0.0f};          // authored, in the object's local space

    Collider() = default;
    // A copy (Instantiate) is a new volume: it shares nothing with the original's place in the world.
    Collider(const Collider& other) : Behaviour(other), IsTrigger(other.IsTrigger), Center(other.Center) {}
    ~Collider() override;

    static void Reflect(TypeBuilder<Collider>& t);

    virtual ColliderShape Shape() const = 0;
    // The body this collider moves with, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;
    // World-space bounds of the shape as it stands now.
    void WorldBounds(glm::vec3& min, glm::vec3& max) const;
    // Where in the world the closest point of the shape to `point` lies.
    glm::vec3 ClosestPoint(glm::vec3 point) const;

    // Physics bookkeeping, opaque to users.
    struct Internal;
    Internal* GetInternal() const { return _internal; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    Internal* _internal = nullptr;
};

class SphereCollider final : public Collider {
public:
    float Radius = 0.5f;  // authored; scaled by the largest axis of the world scale
    ColliderShape Shape() const override { return ColliderShape::Sphere; }
    static void Reflect(TypeBuilder<SphereCollider>& t);
};

class CapsuleCollider final : public Collider {
public:
    float Radius = 0.5f;   // authored
    float Height = 2.0f;   // authored: the whole length, caps included
    int Direction = 1;     // authored: the axis, 0 = x, 1 = y, 2 = z
    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    static void Reflect(TypeBuilder<CapsuleCollider>& t);
};

class BoxCollider final : public Collider {
public:
    glm::vec3 Size{1.0f};  // authored
    ColliderShape Shape() const override { return ColliderShape::Box; }
    static void Reflect(TypeBuilder<BoxCollider>& t);
};

}  // namespace platform
