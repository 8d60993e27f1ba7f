#include "game/player/character.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/camera/cameraman.h"
#include "game/economy/stats_manager.h"
#include "game/enemies/enemy.h"
#include "game/level/level_manager.h"
#include "game/player/ball.h"
#include "game/player/dynamic_joystick_movement.h"
#include "game/services/audio_manager.h"
#include "platform/animation/animator.h"
#include "platform/graphics/camera.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/time.h"
#include "platform/services/haptics.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"

namespace Rolvand::Scripts::Character {

using Managers::AudioManager;

namespace {
// The names belong to the character's animator controller (content/animators/character.json).
const int Fire1 = platform::Animator::StringToHash("Fire");
const int IsPushing = platform::Animator::StringToHash("IsPushing");
const int IsRunning = platform::Animator::StringToHash("IsRunning");
const int Falling = platform::Animator::StringToHash("IsFalling");
const int IsDeath = platform::Animator::StringToHash("IsDeath");
const int DanceType = platform::Animator::StringToHash("DanceType");

constexpr float MOVING_SPEED = 0.1f;
constexpr float FEVER_FIELD_OF_VIEW_WIDENING = 20.0f;
}  // namespace

Character::Character(const Character& other)
    : Behaviour(other),
      BallCooldown(other.BallCooldown),
      FallForce(other.FallForce),
      GetUpTime(other.GetUpTime),
      ComboResetTime(other.ComboResetTime),
      feverTargetCount(other.feverTargetCount),
      BallOffset(other.BallOffset),
      _originalModelParts(other._originalModelParts),
      _newModelPart(other._newModelPart)
{
}

void Character::Reflect(platform::TypeBuilder<Character>& t)
{
    t.Field("BallCooldown", &Character::BallCooldown)
        .Field("FallForce", &Character::FallForce)
        .Field("GetUpTime", &Character::GetUpTime)
        .Field("ComboResetTime", &Character::ComboResetTime)
        .Field("feverTargetCount", &Character::feverTargetCount)
        .Field("BallOffset", &Character::BallOffset)
        .Field("_originalModelParts", &Character::_originalModelParts)
        .Field("_newModelPart", &Character::_newModelPart)
        .Method("Fire", &Character::Fire)
        .Method("Die", &Character::Die)
        .Method("LevelStart", &Character::LevelStart)
        .Method("LevelComplete", &Character::LevelComplete)
        .Method("SetPowerUpModeActivate", &Character::SetPowerUpModeActivate);
}

InGame::Ball* Character::HeldBall() const { return _ball.Get(); }

void Character::OnCreate()
{
    if (_instance && _instance.Get() != this) {
        platform::Log::Error("There are multiple characters in scene");
        _isDuplicate = true;
        // Disabled at once, so it neither listens nor steps until its object is gone.
        SetEnabled(false);
        platform::Destroy(Owner());
        return;
    }
    _instance = this;
    _rigidBody = GetComponent<platform::Rigidbody>();
    _animator = GetComponent<platform::Animator>();
    _capsule = GetComponent<platform::CapsuleCollider>();
    _dynamicJoystickMovement = GetComponent<Pelmora::Rolvand::DynamicJoystickMovement>();
    _mainCam = platform::Camera::Main();
    if (platform::Transform* target = GetTransform().Find("BallTarget")) {
        _ballTarget = &target->Owner();
        _ballTargetStartPosition = target->LocalPosition();
    } else {
        platform::Log::Error("Character '" + Owner().Name() + "' has no child 'BallTarget'; it cannot push a ball");
    }
    _defaultScale = GetTransform().LocalScale();
    _isPlayerControlled = true;
}

void Character::OnEnable()
{
    if (_isDuplicate)
        return;
    _enemyDead = Enemy::Enemy::OnEnemyDead.Add([this](Enemy::Enemy& e) { OnEnemyDead(e); });
    _enemyDisabled = Enemy::Enemy::OnEnemyDisabled.Add([this](Enemy::Enemy& e) { OnEnemyDisabled(e); });
}

void Character::OnDisable()
{
    _enemyDead.Reset();
    _enemyDisabled.Reset();
}

void Character::OnFrame()
{
    if (!_ball)
        _ballCooldownCounter -= platform::Time::DeltaTime();
    if (_comboCount > 0 && platform::Time::Now() - _lastComboIncreaseTime > ComboResetTime) {
        _comboCount = 0;
        OnComboChanged.Raise(0);
    }
    if (platform::Input::PointerUp() && !_isLevelCompleted && _ball)
        Fire();
}

void Character::Move()
{
    if (_isDead || !_rigidBody)
        return;
    const float speed = _rigidBody->Speed();
    if (speed > MOVING_SPEED && _ballCooldownCounter <= 0.0f && !_ball)
        MakeBall();
    if (_animator)
        _animator->SetBool(IsRunning, speed > MOVING_SPEED);
    if (_ball && _ballTarget) {
        platform::Transform& target = _ballTarget->GetTransform();
        const float divisor = _isPowerUpMode ? 3.5f : 2.0f;
        const glm::vec3 p = target.LocalPosition();
        target.SetLocalPosition({p.x, p.y, BallOffset + _ball->GetTransform().LocalScale().x / divisor});
    }
}

void Character::MakeBall()
{
    if (!_ballTarget)
        return;
    Market::BallData* record = Managers::StatsManager::Instance().CurrentBall();
    if (!record || !record->BallPrefab) {
        // Logged once per attempt window: the cooldown below spaces the attempts out.
        platform::Log::Error("No ball to push: the selected ball record or its BallPrefab is missing");
        _ballCooldownCounter = BallCooldown;
        return;
    }
    platform::SceneObject& made = platform::Instantiate(*record->BallPrefab,
        _ballTarget->GetTransform().Position(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    InGame::Ball* ball = made.GetComponent<InGame::Ball>();
    if (!ball) {
        platform::Log::Error("Ball template '" + made.Name() + "' has no Ball component");
        platform::Destroy(made);
        _ballCooldownCounter = BallCooldown;
        return;
    }
    _ball = ball;
    ball->Init(*record, *this);
    _ballCooldownCounter = BallCooldown;
    if (_animator)
        _animator->SetBool(IsPushing, true);
}

void Character::Fire()
{
    InGame::Ball* ball = _ball.Get();
    if (!ball)
        return;
    ball->Launch(GetTransform().Forward());
    AudioManager::Instance().PlayBallFireSound();
    if (_isFeverMode) {
        ResetFever();
        StartRoutine(FeverBallLaunchEffectRoutine());
    }
    if (_ballTarget)
        _ballTarget->GetTransform().SetLocalPosition(_ballTargetStartPosition);
    _ball.Reset();
    if (_animator) {
        _animator->SetTrigger(Fire1);
        _animator->SetBool(IsPushing, false);
    }
    if (_dynamicJoystickMovement)
        _dynamicJoystickMovement->ResetSpeed();
    if (_isPowerUpMode)
        SetPowerUpModeActivate(false);
}

platform::Routine Character::FeverBallLaunchEffectRoutine()
{
    if (!_mainCam)
        _mainCam = platform::Camera::Main();
    platform::Ref<platform::Camera> cam = _mainCam;
    if (!cam)
        co_return;
    const float fieldOfView = cam->FieldOfView;
    if (!_isLevelCompleted)
        platform::Tween::FieldOfView(*cam, fieldOfView + FEVER_FIELD_OF_VIEW_WIDENING, 1.0f);
    co_await platform::Wait(1.0f);
    if (!_isLevelCompleted && cam)
        platform::Tween::FieldOfView(*cam, fieldOfView, 1.0f);
}

void Character::OnEnemyDead(Enemy::Enemy&)
{
    if (_isDead)
        return;
    ++_comboCount;
    _lastComboIncreaseTime = platform::Time::Now();
    OnComboChanged.Raise(_comboCount);
    // A pulse on the 1st, 7th, 13th ... kill: every kill would buzz without pause in a crowd.
    if (_tapticCount == 0) {
        if (_isFeverMode)
            platform::Haptics::HeavyImpact();
        else
            platform::Haptics::LightImpact();
        _tapticCount = 1;
    } else {
        const int next = _tapticCount + 1;
        _tapticCount = next > 5 ? 0 : next;
    }
}

void Character::OnEnemyDisabled(Enemy::Enemy&)
{
    if (_isDead)
        return;
    ++_feverCount;
    if (_feverCount >= feverTargetCount) {
        _isFeverMode = true;
        if (_ball && !_ball->IsFeverBall())
            _ball->SetFeverModeActive(true);
    }
    OnFeverChanged.Raise(_feverCount, feverTargetCount);
}

void Character::ResetFever()
{
    _feverCount = 0;
    _isFeverMode = false;
    OnFeverChanged.Raise(0, feverTargetCount);
}

void Character::SetPowerUpModeActivate(bool isActive)
{
    _isPowerUpMode = isActive;
    if (isActive) {
        platform::Tween::Scale(GetTransform(), _defaultScale * 2.0f, 1.0f);
        if (_ball)
            _ball->SetPowerUpModeActive(true);
    } else {
        platform::Tween::Scale(GetTransform(), _defaultScale, 1.0f);
    }
}

void Character::OnTriggerEnter(platform::Collider& other)
{
    // After its ending the attempt is over: a late hit must not knock the character back into play.
    if (_isFalling || _isDead || _isLevelCompleted)
        return;
    if (other.Owner().CompareTag("Enemy") || other.Owner().CompareTag("EnemyProjectile"))
        StartRoutine(FallRoutine(platform::Ref<platform::SceneObject>(other.Owner())));
}

void Character::SetCapsuleHeight(float height)
{
    if (_capsule)
        _capsule->Height = height;
}

platform::Routine Character::FallRoutine(platform::Ref<platform::SceneObject> hitter)
{
    _isFalling = true;
    _isPlayerControlled = false;
    AudioManager::Instance().PlayGetHitSound();
    Owner().SetLayer(PLAYER_HIT_LAYER);
    SetCapsuleHeight(1.8f);
    if (hitter && _rigidBody) {
        const glm::vec3 away = GetTransform().Position() - hitter->GetTransform().Position();
        // A hitter standing exactly on the character has no direction to throw it in.
        if (glm::length(away) > 1e-5f)
            _rigidBody->AddForce(glm::normalize(away) * FallForce, platform::ForceMode::Impulse);
    }
    if (_animator) {
        _animator->SetBool(IsPushing, false);
        _animator->SetBool(Falling, true);
    }
    if (InGame::Ball* ball = _ball.Get()) {
        _ball.Reset();
        // The stuck enemies leave play with the ball rather than being destroyed with it: they belong to pools.
        ball->DestroySelf();
    }
    ResetFever();
    SetPowerUpModeActivate(false);
    co_await platform::Wait(GetUpTime);

    if (_dynamicJoystickMovement)
        _dynamicJoystickMovement->ResetSpeed();
    Owner().SetLayer(PLAYER_LAYER);
    if (_animator)
        _animator->SetBool(Falling, false);
    SetCapsuleHeight(1.7f);
    // A fall that began before the level was won does not give the controls back to the win sequence.
    if (!_isLevelCompleted)
        _isPlayerControlled = true;
    co_await platform::Wait(GetUpTime);

    SetCapsuleHeight(1.6f);
    _isFalling = false;
}

void Character::Die()
{
    // One ending per attempt: a won level is not lost afterwards, and a dead character dies once.
    if (_isDead || _isLevelCompleted)
        return;
    _isPlayerControlled = false;
    StopAllRoutines();
    _isDead = true;
    if (_animator) {
        _animator->SetBool(IsPushing, false);
        _animator->SetBool(IsDeath, true);
        _animator->SetBool(Falling, true);
    }
    OnDied.Raise();
    Managers::LevelManager::Instance().LevelFailed();
    AudioManager::Instance().PlayLoseSound();
    SetEnabled(false);
}

void Character::LevelStart()
{
    AudioManager::Instance().SetBackgroundMusicVolume(0.2f);
    _isLevelStarted = true;
}

void Character::LevelComplete()
{
    if (_isDead || _isLevelCompleted)
        return;
    _isLevelCompleted = true;
    _isPlayerControlled = false;
    AudioManager::Instance().PlayWinSound();
    if (_ball && !_ball->IsLaunched())
        _ball->Launch(GetTransform().Forward());
    if (_rigidBody) {
        _rigidBody->SetVelocity(glm::vec3(0.0f));
        _rigidBody->SetKinematic(true);
    }
    platform::Transform& self = GetTransform();
    platform::Tween::MoveY(self, self.Position().y + 1.0f, 1.0f);
    platform::Tween::Rotate(self, glm::vec3(0.0f, 180.0f, 0.0f), 1.0f, platform::RotateMode::Fast);
    for (const auto& part : _originalModelParts)
        if (part)
            part->SetActive(false);
    if (_newModelPart)
        _newModelPart->SetActive(true);
    if (!_mainCam)
        _mainCam = platform::Camera::Main();
    if (platform::Camera* cam = _mainCam.Get()) {
        if (auto* rig = cam->GetComponent<Pelmora::Core::Cameraman>())
            rig->SetEnabled(false);
        platform::Tween::FieldOfView(*cam, 15.0f, 1.0f);
        platform::Tween::MoveY(cam->GetTransform(), 6.35f, 1.0f);
        platform::Tween::Rotate(cam->GetTransform(), glm::vec3(11.0f, 0.0f, 0.0f), 1.0f, platform::RotateMode::Fast);
    }
    if (_animator)
        _animator->SetInteger(DanceType, platform::Random::Range(1, 4));
}

}  // namespace Rolvand::Scripts::Character
