#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/content/record.h"
#include "platform/content/type_registry.h"
#include "platform/content/value_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class Animator;
class Collider;
class MeshRenderer;
class NavMeshAgent;
}  // namespace platform

namespace Rolvand::Scripts::Enemy {

// The record of an enemy kind, shared by every enemy of that kind. It holds what the ball and the two ends of
// an enemy (death, sticking) read; the kind's movement, shooting and coin settings come with the spawners.
struct EnemyData : platform::Record {
    // The factor the held ball slows the character by when an enemy of this kind sticks to it.
    float SlowDownCounter = 0.95f;
    platform::Color DeadColor = platform::Color::White();
    float DeadBodyDisableTime = 3.0f;  // seconds from death to leaving play

    static void Reflect(platform::TypeBuilder<EnemyData>& t);
};

// An enemy, as far as the player's ball and character meet it: it dies (a ragdoll in its dead colour that
// leaves play DeadBodyDisableTime seconds later) or sticks to the ball being pushed (riding on it until the
// ball disables it). Both ends raise OnEnemyDead at once; leaving play raises OnEnemyDisabled.
//
// Requirements:
// - The root object carries the tag "Enemy" and the collider that balls, traps and the character touch; it is
//   switched off with the animator and the agent in ragdoll mode, so a dead or stuck enemy is met only once.
// - Layers: ENEMY_LAYER while alive, RAGDOLL_LAYER when dead or stuck, on the root and on childTransforms.
// - An enemy that no pool owns is only deactivated when it leaves play.
class Enemy final : public platform::Behaviour {
public:
    static constexpr int ENEMY_LAYER = 10;
    static constexpr int RAGDOLL_LAYER = 11;

    // Raised when an enemy dies or sticks to a ball.
    static inline platform::Event<Enemy&> OnEnemyDead;
    // Raised when an enemy begins to leave play.
    static inline platform::Event<Enemy&> OnEnemyDisabled;

    // Authored.
    const EnemyData* enemyData = nullptr;
    platform::Ref<platform::SceneObject> enemyModel;     // its renderers take the dead colour
    platform::Ref<platform::SceneObject> ragdollParent;  // carries the ragdoll's main body; active only as a ragdoll
    std::vector<platform::Ref<platform::Transform>> childTransforms;  // their layer follows the root's

    Enemy() = default;
    // A copy takes the authored fields; what it found on its own objects it finds again when created.
    Enemy(const Enemy& other);

    static void Reflect(platform::TypeBuilder<Enemy>& t);

    const EnemyData* GetEnemyData() const { return enemyData; }
    bool AttackToTarget() const { return _attackToTarget; }
    void SetAttackToTarget(bool attack) { _attackToTarget = attack; }
    // Dead or stuck.
    bool IsDead() const { return _isDead; }
    bool IsSticked() const { return _isSticked; }

    void Die();
    // Fixes the enemy to `stickedTransform` (a ball's model), pulled 10 % to 40 % of the way to its centre.
    void Stick(platform::Transform& stickedTransform);
    void AddForceToRagdoll(glm::vec3 force, platform::ForceMode forceMode);
    // Takes the enemy out of play, after DeadBodyDisableTime when `withDelay`.
    void Disable(bool withDelay);

private:
    void OnCreate() override;
    void OnFrame() override;

    void SwitchMode(bool isRagdoll);
    void SetColor(platform::Color color);
    void RestoreColors();
    platform::Routine DisableRoutine(bool withDelay);

    platform::Ref<platform::NavMeshAgent> _navMeshAgent;
    platform::Ref<platform::Collider> _collider;
    platform::Ref<platform::Animator> _animator;
    platform::Ref<platform::Rigidbody> _ragdollMainRigidbody;
    // A model of primitives has a renderer per part; each keeps its own starting colour.
    std::vector<platform::Ref<platform::MeshRenderer>> _meshRenderers;
    std::vector<platform::Color> _colorsAtStart;
    glm::vec3 _scaleAtStart{1.0f};
    bool _isDead = false;
    bool _isSticked = false;
    bool _attackToTarget = false;
};

}  // namespace Rolvand::Scripts::Enemy
