#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/runtime.h"

namespace platform {

// The physics world of the running runtime, on Bullet; made by Runtime::Service<PhysicsWorld>() on first use.
//
// Requirements:
// - Each fixed step (FrameStage::PhysicsStep): pending additions and removals are applied, colliders pick up
//   their transforms, world scale, shape fields and layers, bodies take their settings and the forces and drag
//   of the step, then Bullet takes exactly one step of Time::FixedDeltaTime() and dynamic bodies write their
//   poses back to their transforms.
// - FrameStage::PhysicsContacts: the pairs touching after the step are diffed against the last step's, and
//   exits then enters are dispatched in the order of the pairs' collider ids. While that runs, every change to
//   the world (a collider disabled, an object destroyed or made) is queued and applied after the dispatch.
// - Static colliders never meet each other; every pair that meets has at least one body (kinematic counts).
class PhysicsWorld final : public FrameService {
public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The running runtime's physics world, made if it is not there yet.
    static PhysicsWorld& Current();

    void RunStage(FrameStage stage) override;

    // `hit` may be null when only whether the ray meets something matters; the closest hit is found either way.
    bool Raycast(glm::vec3 origin, glm::vec3 direction, RaycastHit* hit, float maxDistance, int layerMask,
        bool hitTriggers);
    std::vector<Collider*> OverlapSphere(glm::vec3 center, float radius, int layerMask, bool hitTriggers);

    glm::vec3 Gravity() const;
    void SetGravity(glm::vec3 gravity);
    bool LayersCollide(int a, int b) const;
    void SetLayersCollide(int a, int b, bool collide);
    void SetCollisionMatrix(const std::array<std::uint32_t, 32>& rows);

    // How many pairs touched after the last step (triggers and solids).
    std::size_t PairCount() const;

    // Called by the components.
    void ColliderChanged(Collider& collider);
    void ColliderGone(Collider::Internal& internal);
    Rigidbody::Internal& BodyOf(Rigidbody& body);
    void BodyChanged(Rigidbody& body);
    void BodyGone(Rigidbody::Internal& internal);
    void JointChanged(Joint& joint);
    void JointGone(Joint::Internal& internal);
    // Applies mass, drag, gravity, kinematic and constraint settings the body holds now.
    void ApplyBodySettings(Rigidbody& body);

    struct Impl;

private:
    void Step();
    void DispatchContacts();

    std::unique_ptr<Impl> _impl;
};

}  // namespace platform
