/*
 * Kills enemies that enter its trigger, either on any touch or only when its own body moves fast
 * enough, and can then push the fallen ragdoll.
 */
#include "game/enemies/enemy_effector.h"

#include <glm/geometric.hpp>

#include "game/enemies/enemy.h"
#include "platform/physics/collider.h"

namespace Rolvand::Scripts::Enemy {

void EnemyEffector::Reflect(platform::TypeBuilder<EnemyEffector>& t)
{
    t.Field("KillForce", &EnemyEffector::KillForce)
        .Field("KillAnyway", &EnemyEffector::KillAnyway)
        .Field("MinVelocityForKill", &EnemyEffector::MinVelocityForKill);
}

void EnemyEffector::OnCreate() { _rigidBody = GetComponent<platform::Rigidbody>(); }

void EnemyEffector::AddForce(glm::vec3 force, platform::ForceMode forceMode)
{
    if (platform::Rigidbody* body = _rigidBody.Get())
        body->AddForce(force, forceMode);
}

void EnemyEffector::OnTriggerEnter(platform::Collider& other)
{
    if (!other.Owner().CompareTag("Enemy"))
        return;
    if (!KillAnyway) {
        const platform::Rigidbody* body = _rigidBody.Get();
        const glm::vec3 v = body ? body->Velocity() : glm::vec3(0.0f);
        // The threshold is held against the squared speed: a value of 4 needs a speed above 2.
        // Without a rigidbody the speed counts as zero.
        if (glm::dot(v, v) <= MinVelocityForKill)
            return;
    }
    Enemy* enemy = other.Owner().GetComponent<Enemy>();
    if (!enemy || enemy->IsDead())
        return;
    // Die comes first because it activates the ragdoll, and the push reaches only an active body.
    enemy->Die();
    if (KillForce != glm::vec3(0.0f))
        enemy->AddForceToRagdoll(KillForce, platform::ForceMode::Impulse);
}

}  // namespace Rolvand::Scripts::Enemy
