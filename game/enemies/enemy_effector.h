#pragma once

#include <glm/vec3.hpp>

#include "platform/scene/type_registry.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class Collider;
}

namespace Rolvand::Scripts::Enemy {

// Makes a moving body kill the enemies it touches: the moving parts of traps carry one. With KillAnyway off,
// only a body moving faster than √MinVelocityForKill kills; a killed enemy's ragdoll takes KillForce as an
// impulse. Traps' own effectors derive from it and may add to its trigger step.
class EnemyEffector : public platform::Behaviour {
public:
    // Authored.
    glm::vec3 KillForce{0.0f};
    bool KillAnyway = true;
    float MinVelocityForKill = 1.0f;  // compared with the body's squared speed

    static void Reflect(platform::TypeBuilder<EnemyEffector>& t);

    // The body on the same object, found when created; may be absent.
    platform::Rigidbody* RigidBody() const { return _rigidBody.Get(); }
    // Adds the force to RigidBody in the given mode; nothing without one.
    void AddForce(glm::vec3 force, platform::ForceMode forceMode);

protected:
    void OnCreate() override;
    void OnTriggerEnter(platform::Collider& other) override;

private:
    platform::Ref<platform::Rigidbody> _rigidBody;
};

}  // namespace Rolvand::Scripts::Enemy
