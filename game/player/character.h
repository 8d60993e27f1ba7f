#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "platform/scene/type_registry.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class Animator;
class Camera;
class CapsuleCollider;
class Collider;
class Rigidbody;
}  // namespace platform

namespace Pelmora::Rolvand {
class DynamicJoystickMovement;
}

namespace Pelmora::Core {
class Cameraman;
}

namespace Rolvand::Scripts::Enemy {
class Enemy;
}

namespace Rolvand::Scripts::InGame {
class Ball;
}

namespace Rolvand::Scripts::Character {

// The player's character. It makes a ball when it starts to move, keeps the ball in front of it while it is
// pushed and launches it when the finger is lifted; it counts kills into a combo and enemies leaving play into
// a fever gauge, switches power-up mode, is knocked down by enemies and their projectiles, and plays the death
// and level-complete sequences. One per level scene, reached through Instance().
//
// Requirements:
// - Move() is called by the joystick movement in every physics step, after it has set the velocity.
// - The UI listens to OnComboChanged, OnFeverChanged and OnDied; nothing here knows the UI.
// - A ball is held from the step that makes it to its launch, or until something destroys it: a held ball that
//   is gone (a coin chest took it) counts as none, and the cooldown runs again.
class Character final : public platform::Behaviour {
public:
    static constexpr int PLAYER_LAYER = 8;
    static constexpr int PLAYER_HIT_LAYER = 12;
    // A character this far below where it started the level has fallen off the course: the level is lost.
    static constexpr float FALL_OUT_DEPTH = 10.0f;

    // Authored.
    float BallCooldown = 0.5f;     // seconds without a held ball before a new one may appear
    float FallForce = 5.0f;        // impulse that throws the character back when it is hit
    float GetUpTime = 1.0f;        // each of the two waits of a fall
    float ComboResetTime = 1.5f;   // seconds after the last kill that end a combo
    int feverTargetCount = 50;     // enemies leaving play that start fever mode
    float BallOffset = 0.25f;      // from the character's origin to the near side of the pushed ball
    std::vector<platform::Ref<platform::SceneObject>> _originalModelParts;  // hidden at level completion
    platform::Ref<platform::SceneObject> _newModelPart;                      // shown at level completion

    // The UI's view of the character.
    static inline platform::Event<int> OnComboChanged;
    static inline platform::Event<int, int> OnFeverChanged;  // current, target
    static inline platform::Event<> OnDied;

    Character() = default;
    // A copy takes the authored fields; its state starts afresh.
    Character(const Character& other);

    static void Reflect(platform::TypeBuilder<Character>& t);

    // The live character of the level, or null.
    static Character* Instance() { return _instance.Get(); }
    // Whether the player has started the level (the first touch of the main menu). Before that nothing in the
    // level may kill, fail or complete it.
    static bool LevelHasStarted() { return _instance && _instance->_isLevelStarted; }

    void Fire();
    void Move();
    void SetPowerUpModeActivate(bool isActive);
    void Die();
    void LevelStart();
    void LevelComplete();

    platform::SceneObject* BallTarget() const { return _ballTarget.Get(); }
    bool IsPlayerControlled() const { return _isPlayerControlled; }
    bool IsDead() const { return _isDead; }
    bool IsLevelCompleted() const { return _isLevelCompleted; }
    bool IsLevelStarted() const { return _isLevelStarted; }
    bool IsFeverMode() const { return _isFeverMode; }
    bool IsPowerUpMode() const { return _isPowerUpMode; }
    bool IsFalling() const { return _isFalling; }

    // For the HUD and tests.
    int ComboCount() const { return _comboCount; }
    int FeverCount() const { return _feverCount; }
    float BallCooldownCounter() const { return _ballCooldownCounter; }
    // The last physics step cut the character's motion at an edge of the level or at a wall the ball met.
    bool IsHeldBack() const { return _heldBack; }
    InGame::Ball* HeldBall() const;

    // A release that launches: not while the game stands still (paused) and not the end of a press on a UI
    // button (the pause button, a panel's buttons), which belongs to the button.
    static bool IsLaunchRelease();

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnTriggerEnter(platform::Collider& other) override;

    void MakeBall();
    void KeepOnTheLevel();
    void FrameTheCamera();
    void StartWinShot(platform::Camera& cam, glm::vec3 standing);
    void OnEnemyDead(Enemy::Enemy& enemy);
    void OnEnemyDisabled(Enemy::Enemy& enemy);
    void ResetFever();
    void SetCapsuleHeight(float height);
    platform::Routine FeverBallLaunchEffectRoutine();
    platform::Routine FallRoutine(platform::Ref<platform::SceneObject> hitter);

    static inline platform::Ref<Character> _instance;

    bool _isDuplicate = false;
    int _feverCount = 0;
    int _tapticCount = 0;
    int _comboCount = 0;
    float _ballCooldownCounter = 0.0f;
    float _lastComboIncreaseTime = 0.0f;
    float _startHeight = 0.0f;
    glm::vec3 _ballTargetStartPosition{0.0f};
    glm::vec3 _defaultScale{1.0f};
    platform::Ref<InGame::Ball> _ball;
    platform::Ref<platform::Rigidbody> _rigidBody;
    platform::Ref<platform::Animator> _animator;
    platform::Ref<platform::CapsuleCollider> _capsule;
    platform::Ref<Pelmora::Rolvand::DynamicJoystickMovement> _dynamicJoystickMovement;
    platform::Ref<platform::Camera> _mainCam;
    platform::Ref<Pelmora::Core::Cameraman> _rig;
    platform::Ref<platform::SceneObject> _ballTarget;
    bool _isPlayerControlled = false;
    bool _isDead = false;
    bool _isLevelCompleted = false;
    bool _isLevelStarted = false;
    bool _isFeverMode = false;
    bool _isPowerUpMode = false;
    bool _isFalling = false;
    bool _heldBack = false;

    platform::Subscription _enemyDead;
    platform::Subscription _enemyDisabled;
};

}  // namespace Rolvand::Scripts::Character
