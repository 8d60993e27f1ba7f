#include "game/player/character.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/camera/cameraman.h"
#include "game/economy/stats_manager.h"
#include "game/enemies/enemy.h"
#include "game/level/level_manager.h"
#include "game/player/ball.h"
#include "game/player/dynamic_joystick_movement.h"
#include "game/services/audio_manager.h"
#include "game/services/game_settings.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/time.h"
#include "platform/graphics/camera.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"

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
// The level's edge: a step ahead (beyond the held ball) with nothing under it within this depth.
constexpr float EDGE_MARGIN = 0.15f;
constexpr float EDGE_DEPTH = 4.0f;
constexpr float EDGE_PROBE_HEIGHT = 0.3f;
constexpr int GROUND_LAYER_MASK = 1 << 13;
constexpr int SCENERY_LAYER_MASK = 1 << 0;
// What the camera frames without a ball (times the character's scale), and how much more a fever ball takes.
constexpr float FRAMING_WITHOUT_BALL = 0.6f;
constexpr float FEVER_FRAMING = 1.25f;
// The win shot, in the character's own size: how far in front of it the camera comes to rest, how high, where
// it looks, with what field of view, and how long the move takes.
constexpr float WIN_SHOT_DISTANCE = 10.0f;
constexpr float WIN_SHOT_HEIGHT = 2.4f;
constexpr float WIN_SHOT_LOOK_HEIGHT = 2.35f;
constexpr float WIN_SHOT_FIELD_OF_VIEW = 45.0f;
constexpr float WIN_SHOT_SECONDS = 1.2f;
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

bool Character::IsLaunchRelease()
{
    if (!platform::Input::PointerUp() || platform::Time::TimeScale() <= 0.0f)
        return false;
    const platform::SceneObject* pressed = platform::EventSystem::CurrentSelected();
    return !pressed || !pressed->GetComponent<platform::Button>();
}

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
    if (IsLaunchRelease() && !_isLevelCompleted && _ball)
        Fire();
    // Off the edge of the course nothing would ever end the level: the fall loses it, as a deadly volume does.
    if (_isLevelStarted && !_isLevelCompleted && GetTransform().Position().y < _startHeight - FALL_OUT_DEPTH) {
        const glm::vec3 at = GetTransform().Position();
        platform::Log::Info("The character fell off the course of " + platform::World::Current().ActiveScene().Name() +
            " near x " + std::to_string(static_cast<int>(at.x)) + ", z " + std::to_string(static_cast<int>(at.z)));
        Die();
    }
    FrameTheCamera();
}

void Character::FrameTheCamera()
{
    if (_isLevelCompleted)
        return;
    if (!_rig) {
        if (!_mainCam)
            _mainCam = platform::Camera::Main();
        if (_mainCam)
            _rig = _mainCam->GetComponent<Pelmora::Core::Cameraman>();
        if (!_rig)
            return;
    }
    const platform::Transform& self = GetTransform();
    const float grown = self.LossyScale().y;
    InGame::Ball* ball = _ball.Get();
    if (!ball) {
        _rig->SetFraming(FRAMING_WITHOUT_BALL * grown);
        return;
    }
    // A ball so big that it overhangs the hero hides it from any height: it is then drawn see-through.
    ball->SetSeeThrough(!_rig->SightIsClear());
    // A fever ball's flames want a little more room than its size.
    const float size = ball->GetTransform().LossyScale().x;
    const bool fever = ball->IsFeverBall();
    _rig->SetFraming(size * (fever ? FEVER_FRAMING : 1.0f));
    const float head = (_capsule ? _capsule->Height : 1.6f) * 0.9f * grown;
    _rig->KeepVisible(self.Position() + glm::vec3(0.0f, head, 0.0f),
        ball->GetTransform().Position() + glm::vec3(0.0f, size * 0.5f, 0.0f),
        size * 0.5f);
}

void Character::Move()
{
    if (_isDead || !_rigidBody)
        return;
    const float speed = _rigidBody->Speed();
    if (speed > MOVING_SPEED && _ballCooldownCounter <= 0.0f && !_ball)
        MakeBall();
    KeepOnTheLevel();
    if (_animator)
        _animator->SetBool(IsRunning, speed > MOVING_SPEED);
    if (_ball && _ballTarget) {
        platform::Transform& target = _ballTarget->GetTransform();
        const float divisor = _isPowerUpMode ? 3.5f : 2.0f;
        const glm::vec3 p = target.LocalPosition();
        target.SetLocalPosition({p.x, p.y, BallOffset + _ball->GetTransform().LocalScale().x / divisor});
    }
}

void Character::KeepOnTheLevel()
{
    const glm::vec3 before = _rigidBody->Velocity();
    glm::vec3 v = before;
    const InGame::Ball* ball = _ball.Get();
    // Walls: the held ball stopped at one, so the character stops pushing that way.
    if (ball && ball->IsBlocked()) {
        const glm::vec3 n = ball->BlockedDirection();
        const float along = glm::dot(v, n);
        if (along > 0.0f)
            v -= n * along;
    }
    // Edges: each way of the motion (x, z) is checked on its own, so the character slides along an edge.
    // Ground, or a deadly volume (a river in a gap), under the step ahead lets it go on.
    const platform::Transform& self = GetTransform();
    const glm::vec3 at = self.Position();
    float reach = EDGE_MARGIN + (_capsule ? _capsule->Radius * self.LossyScale().x : 0.25f);
    if (ball)
        reach += BallOffset + ball->GetTransform().LocalScale().x;
    for (const int axis : {0, 2}) {
        if (std::abs(v[axis]) < 0.01f)
            continue;
        glm::vec3 step(0.0f);
        step[axis] = v[axis] > 0.0f ? reach : -reach;
        const glm::vec3 probe = at + step + glm::vec3(0.0f, EDGE_PROBE_HEIGHT, 0.0f);
        const float depth = EDGE_DEPTH + EDGE_PROBE_HEIGHT;
        platform::RaycastHit hit;
        const bool footing = platform::Physics::Raycast(probe, {0, -1, 0}, depth, GROUND_LAYER_MASK) ||
            platform::Physics::Raycast(probe, {0, -1, 0}, hit, depth, SCENERY_LAYER_MASK, true);
        if (!footing)
            v[axis] = 0.0f;
    }
    _heldBack = v != before;
    if (_heldBack)
        _rigidBody->SetVelocity(v);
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
            Managers::GameSettings::HeavyImpact();
        else
            Managers::GameSettings::LightImpact();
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
    // One ending per attempt, and only once the level has been started: a won level is not lost afterwards,
    // a dead character dies once, and nothing fails a level still on its main menu.
    if (_isDead || _isLevelCompleted || !_isLevelStarted)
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

void Character::StartWinShot(platform::Camera& cam, glm::vec3 standing)
{
    // The hero turns to face back the way it came (yaw 180) to dance: the camera stays on that side, short of
    // the finish banner, a little above the hero's head, and looks a little over it, so the hero stands in the
    // lower middle of the screen under the level-complete panel's gift box, with the confetti falling above.
    const float grown = GetTransform().LossyScale().y;
    const glm::vec3 facing(0.0f, 0.0f, -1.0f);
    const glm::vec3 lookAt = standing + glm::vec3(0.0f, WIN_SHOT_LOOK_HEIGHT * grown, 0.0f);
    const glm::vec3 eye = standing + facing * (WIN_SHOT_DISTANCE * grown) + glm::vec3(0.0f, WIN_SHOT_HEIGHT * grown, 0.0f);
    platform::Transform& camera = cam.GetTransform();
    const glm::vec3 from = camera.Position();
    const glm::quat fromRotation = camera.Rotation();
    camera.SetPosition(eye);
    camera.LookAt(lookAt, {0, 1, 0});
    const glm::quat toRotation = camera.Rotation();
    camera.SetPosition(from);
    camera.SetRotation(fromRotation);
    platform::Tween::Move(camera, eye, WIN_SHOT_SECONDS).SetEase(platform::Ease::InOutQuad);
    platform::Tween::Rotate(camera, toRotation, WIN_SHOT_SECONDS).SetEase(platform::Ease::InOutQuad);
    platform::Tween::FieldOfView(cam, WIN_SHOT_FIELD_OF_VIEW, WIN_SHOT_SECONDS);
}

void Character::LevelStart()
{
    AudioManager::Instance().SetBackgroundMusicVolume(0.2f);
    _isLevelStarted = true;
    _startHeight = GetTransform().Position().y;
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
        StartWinShot(*cam, self.Position() + glm::vec3(0.0f, 1.0f, 0.0f));
    }
    if (_animator)
        _animator->SetInteger(DanceType, platform::Random::Range(1, 4));
}

}  // namespace Rolvand::Scripts::Character
