#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/scene/type_registry.h"
#include "platform/scene/value_types.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class MeshRenderer;
class Collider;
class NavMeshObstacle;
class Rigidbody;
class SphereCollider;
}  // namespace platform

namespace Pelmora::Rolvand {
class DynamicJoystickMovement;
}

namespace Rolvand::Scripts::Market {
struct BallData;
}

namespace Rolvand::Scripts::Enemy {
class Enemy;
}

namespace Rolvand::Scripts::Character {
class Character;
}

namespace Rolvand::Scripts::InGame {

// The snowball. While held it sits on the character's ball target, rolls and grows with the distance pushed
// (its size follows its mass) and collects the enemies it touches; launched, it gets a start speed and a
// constant deceleration read from curves of its mass, kills what it meets, and is destroyed once it is slow,
// 2 s after it leaves the ground, or when something takes it (DestroySelf).
//
// Requirements:
// - The template's root carries the Rigidbody (no gravity, height and rotation frozen until it falls) and the
//   sphere colliders; its child "GFX" is the model that rolls and carries the stuck enemies. The template's
//   mass and scale are the bottom of the record's ranges: growth has no lower bound.
// - The ground probe sees only the walkable layer (13).
// - DestroySelf takes the stuck enemies out of play first; a destroyed ball does nothing more, even in the
//   physics steps left in its last frame.
class Ball final : public platform::Behaviour {
public:
    static constexpr int GROUND_LAYER_MASK = 1 << 13;
    // What stops a held ball: the solid scenery of the default layer (walls, blocks, fixed trap parts).
    static constexpr int WALL_LAYER_MASK = 1 << 0;

    // Authored.
    platform::Ref<platform::SceneObject> Indicator;              // aim indicator in front of a held ball
    platform::Ref<platform::SceneObject> Fever;                  // shown only on a fever ball
    platform::Ref<platform::SceneObject> FeverFollowPoint;       // where the fever trail sits
    platform::Ref<platform::SceneObject> FeverProjectilePrefab;  // the fever trail made at launch

    Ball() = default;
    // A copy takes the authored fields; a copied ball is not initialised.
    Ball(const Ball& other);

    static void Reflect(platform::TypeBuilder<Ball>& t);

    // Right after the ball is made: the record's tuning, the character's ball target, fever and power-up.
    void Init(const Market::BallData& ballData, Character::Character& character);
    void SetFeverModeActive(bool isActive);
    void SetPowerUpModeActive(bool isActive);
    void Launch(glm::vec3 direction);
    void DestroySelf();

    bool IsFeverBall() const { return _isFeverBall; }
    bool IsPowerUpBall() const { return _isPowerUpBall; }
    bool IsLaunched() const { return _isLaunched; }
    bool IsPlayerControlled() const { return _isPlayerControlled; }
    glm::vec2 ScaleRange() const { return _scaleRange; }
    glm::vec2 MassRange() const { return _massRange; }
    float MassUpSpeed() const { return _massUpSpeed; }
    // Speed change per physics step along the launch direction.
    float Acceleration() const { return _acceleration; }
    const Market::BallData* GetBallData() const { return _ballData; }
    int StickedEnemyCount() const { return static_cast<int>(_stickedEnemies.size()); }
    // A held ball that something solid kept short of its place in the last physics step, and the way (level,
    // unit) from the character towards that place: the character may not walk further that way.
    bool IsBlocked() const { return _isBlocked; }
    // Drawn see-through (its own model, not what sticks to it): the character asks for it while the ball hides
    // it from the camera.
    void SetSeeThrough(bool seeThrough);
    bool IsSeeThrough() const { return _seeThrough; }
    glm::vec3 BlockedDirection() const { return _blockedDirection; }

private:
    void OnPhysicsStep() override;
    void OnTriggerEnter(platform::Collider& other) override;

    void Grow(float distance);
    void PlaceHeld(glm::vec3 wanted);
    bool MeetsWall(glm::vec3 rootPosition) const;
    void OnEnemyTouched(Enemy::Enemy& enemy);

    const Market::BallData* _ballData = nullptr;
    bool _isFeverBall = false;
    bool _isPowerUpBall = false;
    bool _isLaunched = false;
    platform::Ref<platform::Rigidbody> _rigidBody;
    std::vector<platform::Ref<platform::SphereCollider>> _colliders;
    platform::Ref<platform::NavMeshObstacle> _navMeshObstacle;
    platform::Ref<Pelmora::Rolvand::DynamicJoystickMovement> _dynamicJoystickMovement;
    platform::Ref<platform::SceneObject> _targetPosition;
    platform::Ref<platform::SceneObject> _gfx;
    platform::Ref<platform::SceneObject> _feverProjectile;
    const platform::Curve* _rangeEvaluator = nullptr;
    const platform::Curve* _velocityEvaluator = nullptr;
    glm::vec2 _scaleRange{0.0f};
    glm::vec2 _massRange{0.0f};
    glm::vec3 _previousPosition{0.0f};
    glm::vec3 _direction{0.0f};
    float _massUpSpeed = 0.0f;
    float _acceleration = 0.0f;
    bool _isPlayerControlled = false;
    bool _inDestroyQueue = false;
    bool _isInitted = false;
    bool _destroying = false;
    bool _isBlocked = false;
    bool _seeThrough = false;
    std::vector<platform::Ref<platform::MeshRenderer>> _modelRenderers;
    glm::vec3 _blockedDirection{0.0f};
    platform::Ref<Character::Character> _character;
    std::vector<platform::Ref<Enemy::Enemy>> _stickedEnemies;
};

}  // namespace Rolvand::Scripts::InGame
