#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/enemies/enemy_data.h"
#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/physics/rigidbody.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class Animator;
class Collider;
class MeshRenderer;
class NavMeshAgent;
}  // namespace platform

namespace Rolvand::Scripts::Others {
template <class T>
class ObjectPool;
}

namespace Rolvand::Scripts::Character {
class Character;
}

namespace Rolvand::Scripts::Enemy {

struct EnemyShooterData;

// A humanoid that a spawner takes from a pool and places in the level. A chaser runs after the character over
// the navigation mesh, a shooter stands and throws projectiles at it (an EnemyShooterData record makes one);
// either acts only while it sees the character along a ray and AttackToTarget is set. It ends by dying (a
// ragdoll in its dead colour, back to its pool DeadBodyDisableTime seconds later) or by sticking to the ball
// being pushed (carried until the ball disables it). Both ends raise OnEnemyDead at once; leaving play raises
// OnEnemyDisabled.
//
// Requirements:
// - The root carries the tag "Enemy", the collider that balls, traps and the character touch, the agent and
//   the animator (on the root or under it); collider, animator and a chaser's agent are off in ragdoll mode,
//   so a dead or stuck enemy is met once. A shooter's agent is never switched by the enemy.
// - Layers: ENEMY_LAYER while alive, RAGDOLL_LAYER when dead or stuck, on the root and on childTransforms.
// - The ragdoll under ragdollParent is several bodies joined by joints. Its parts named like children of
//   enemyModel take those children's pose when it falls, and the model's parts follow them while it lies;
//   both go back to their rest pose at the next Spawn.
// - Die and Stick end an enemy once: a second end in the same step (a ball and a trap together) does nothing.
// - An enemy that no pool owns is only deactivated when it leaves play.
class Enemy final : public platform::Behaviour {
public:
    static constexpr int ENEMY_LAYER = 10;
    static constexpr int RAGDOLL_LAYER = 11;
    static constexpr float FIRE_WIND_UP = 0.45f;        // seconds from "Fire" to the throw, mid-swing
    static constexpr float EYE_HEIGHT = 1.0f;           // the visibility ray runs this far above both feet
    static constexpr int COIN_VALUE = 1;                // what a dropped coin is worth

    // Raised when an enemy dies or sticks to a ball.
    static inline platform::Event<Enemy&> OnEnemyDead;
    // Raised when an enemy begins to leave play.
    static inline platform::Event<Enemy&> OnEnemyDisabled;

    // Authored.
    const EnemyData* enemyData = nullptr;
    platform::Ref<platform::SceneObject> enemyModel;     // its renderers take the dead and freeze colours
    platform::Ref<platform::SceneObject> ragdollParent;  // the ragdoll's bodies; active only as a ragdoll
    std::vector<platform::Ref<platform::Transform>> childTransforms;  // their layer follows the root's
    platform::Ref<platform::Transform> enemyFirePoint;   // the hand projectiles appear in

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
    bool IsFrozen() const { return _isFrozen; }
    bool IsFiring() const { return _isFiring; }
    bool IsShooter() const { return _isShooter; }
    Others::ObjectPool<Enemy>* Pool() const;
    platform::Rigidbody* RagdollMainRigidbody() const { return _ragdollMainRigidbody.Get(); }

    // Readies a pooled enemy at `spawnPosition` for `character`, to return to `enemyPool`, and activates it.
    void Spawn(glm::vec3 spawnPosition, Others::ObjectPool<Enemy>* enemyPool, Character::Character* character);
    void Die();
    // Fixes the enemy to `stickedTransform` (a ball's model), pulled 10 % to 40 % of the way to its centre.
    void Stick(platform::Transform& stickedTransform);
    void AddForceToRagdoll(glm::vec3 force, platform::ForceMode forceMode);
    void Freeze();
    // Takes the enemy out of play, after DeadBodyDisableTime when `withDelay`.
    void Disable(bool withDelay);

private:
    void OnCreate() override;
    void OnFrame() override;
    void OnLateFrame() override;

    void SwitchMode(bool isRagdoll);
    bool IsCharacterVisible() const;
    void SetNavmeshActive(bool isActive);
    void SetShooterActive(bool isActive);
    void DropCoin();
    void SetColor(platform::Color color);
    void RestoreColors();
    platform::Routine FireRoutine();
    void InstactiateProjectile();
    void FireProjectile();
    platform::Routine FreezeRoutine();
    platform::Routine DisableRoutine(bool withDelay);

    // A body of the ragdoll, the model part that follows it, and where both rest.
    struct RagdollPart {
        platform::Ref<platform::Rigidbody> body;
        platform::Ref<platform::Transform> model;
        glm::vec3 restPosition{0.0f};
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 modelRestPosition{0.0f};
        glm::quat modelRestRotation{1.0f, 0.0f, 0.0f, 0.0f};
    };

    static const int HasTarget;
    static const int Fire;

    // What every frame step reads comes first, in one or two cache lines after the authored fields.
    platform::Ref<platform::NavMeshAgent> _navMeshAgent;
    platform::Ref<platform::Animator> _animator;
    platform::Ref<platform::Transform> _targetTransform;
    platform::Ref<Character::Character> _character;
    bool _isDead = false;
    bool _isSticked = false;
    bool _isFrozen = false;
    bool _isShooter = false;
    bool _isFiring = false;
    bool _attackToTarget = false;
    bool _hasTargetSet = false;  // the animator's HasTarget, as this enemy last set it

    platform::Ref<platform::Collider> _collider;
    platform::Ref<platform::Rigidbody> _ragdollMainRigidbody;
    std::vector<RagdollPart> _ragdollParts;
    // A model of primitives has a renderer per part; each keeps its own starting colour.
    std::vector<platform::Ref<platform::MeshRenderer>> _meshRenderers;
    std::vector<platform::Color> _colorsAtStart;
    platform::Ref<Others::ObjectPool<Enemy>> _enemyPool;
    const EnemyShooterData* _enemyShooterData = nullptr;
    platform::Ref<platform::SceneObject> _enemyProjectile;
    glm::vec3 _scaleAtStart{1.0f};
};

}  // namespace Rolvand::Scripts::Enemy
