/*
 * Runs one enemy from its placement in the level to its return to the pool. OnCreate finds the
 * components and records the rest poses, colours and scale that Spawn later puts back. While the
 * enemy lives, OnFrame turns the result of the visibility ray into a chase or a throw, and firing,
 * freezing and removal run as routines beside it. Die and Stick both go through SwitchMode and set
 * _isDead, which stops the chase or throw step, but only Die starts the removal itself. The state
 * flags link these paths, and Spawn clears them for the next use.
 */
#include "game/enemies/enemy.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "game/enemies/enemy_shooter_data.h"
#include "game/enemies/object_pool.h"
#include "game/level_objects/coin.h"
#include "game/player/character.h"
#include "platform/animation/animator.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/base/time.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"


namespace Rolvand::Scripts::Enemy {

// The animator finds its parameters by these hashes, so the strings must match the parameter names
// in the animator's own setup.
const int Enemy::HasTarget = platform::Animator::StringToHash("HasTarget");
const int Enemy::Fire = platform::Animator::StringToHash("Fire");

// The list is explicit, so an authored field added later must be added here too, or pooled copies
// get its default. _attackToTarget is copied although Reflect does not list it.
Enemy::Enemy(const Enemy& other)
    : Behaviour(other),
      enemyData(other.enemyData),
      enemyModel(other.enemyModel),
      ragdollParent(other.ragdollParent),
      childTransforms(other.childTransforms),
      enemyFirePoint(other.enemyFirePoint),
      _attackToTarget(other._attackToTarget)
{
}

void Enemy::Reflect(platform::TypeBuilder<Enemy>& t)
{
    t.Field("enemyData", &Enemy::enemyData)
        .Field("enemyModel", &Enemy::enemyModel)
        .Field("ragdollParent", &Enemy::ragdollParent)
        .Field("childTransforms", &Enemy::childTransforms)
        .Field("enemyFirePoint", &Enemy::enemyFirePoint)
        .Method("Die", &Enemy::Die)
        .Method("Freeze", &Enemy::Freeze);
}

Others::ObjectPool<Enemy>* Enemy::Pool() const { return _enemyPool.Get(); }

void Enemy::OnCreate()
{
    _navMeshAgent = GetComponent<platform::NavMeshAgent>();
    _collider = GetComponent<platform::Collider>();
    _animator = GetComponentInChildren<platform::Animator>(true);
    _ragdollMainRigidbody = nullptr;
    _ragdollParts.clear();
    if (ragdollParent) {
        _ragdollMainRigidbody = ragdollParent->GetComponentInChildren<platform::Rigidbody>(true);
        for (platform::Rigidbody* body : ragdollParent->GetComponentsInChildren<platform::Rigidbody>(true)) {
            RagdollPart part;
            platform::Transform& t = body->GetTransform();
            part.body = body;
            // Rest poses are local and taken before the first fall, so SwitchMode(false) can undo
            // a fall wherever the enemy stands by then.
            part.restPosition = t.LocalPosition();
            part.restRotation = t.LocalRotation();
            // Bodies are paired with model parts by object name. A body without a namesake keeps a
            // null model, and the pose copies in SwitchMode and OnLateFrame skip it.
            if (enemyModel)
                if (platform::Transform* model = enemyModel->GetTransform().Find(body->Owner().Name());
                    model && model != &t) {
                    part.model = model;
                    part.modelRestPosition = model->LocalPosition();
                    part.modelRestRotation = model->LocalRotation();
                }
            _ragdollParts.push_back(part);
        }
    }
    _meshRenderers.clear();
    _colorsAtStart.clear();
    if (enemyModel)
        for (platform::MeshRenderer* renderer : enemyModel->GetComponentsInChildren<platform::MeshRenderer>(true)) {
            _meshRenderers.emplace_back(renderer);
            // Pushed in step with _meshRenderers, so index i means the same renderer in both
            // lists; RestoreColors depends on that.
            _colorsAtStart.push_back(renderer->SharedMaterial().GetColor());
        }
    _scaleAtStart = GetTransform().LocalScale();
    // The record's type decides the kind of enemy. A missing record also gives null, hence a
    // chaser, but IsCharacterVisible then returns false and it never gets a destination.
    _enemyShooterData = dynamic_cast<const EnemyShooterData*>(enemyData);
    _isShooter = _enemyShooterData != nullptr;
    // Must follow the _isShooter assignment, because SwitchMode would otherwise enable a shooter's
    // agent.
    SwitchMode(false);
}

void Enemy::Spawn(glm::vec3 spawnPosition, Others::ObjectPool<Enemy>* enemyPool, Character::Character* character)
{
    // _isFiring and _isFrozen are cleared here because a routine that DisableRoutine stops never
    // reaches its own reset; a stale _isFiring would keep a shooter from throwing again.
    _isDead = _isSticked = _isFrozen = _isFiring = false;
    _character = character;
    _enemyPool = enemyPool;
    _targetTransform = character ? &character->GetTransform() : nullptr;
    SwitchMode(false);
    RestoreColors();
    if (_navMeshAgent)
        _navMeshAgent->Resume();  // a freeze that ended with a death left it stopped
    if (enemyData) {
        if (_navMeshAgent)
            _navMeshAgent->Speed = enemyData->MoveSpeed;
        if (_animator)
            _animator->Speed = enemyData->MoveAnimationSpeed;
    }
    _hasTargetSet = _animator && _animator->GetBool(HasTarget);
    GetTransform().SetPosition(spawnPosition);
    GetTransform().SetLocalScale(_scaleAtStart);
    // Activated last, so the enemy enters play already placed, scaled and in its starting colours.
    Owner().SetActive(true);
}

void Enemy::OnFrame()
{
    // A stuck enemy keeps its own size while the ball under it grows.
    if (_isSticked) {
        const platform::Transform* parent = GetTransform().Parent();
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        // Dividing by the parent's scale cancels it: with a starting scale of 1 and a parent grown
        // to 2, the local scale becomes 0.5 and the world size stays 1. A zero axis would divide
        // by zero, so the scale is then left alone.
        if (parentScale.x != 0.0f && parentScale.y != 0.0f && parentScale.z != 0.0f)
            GetTransform().SetLocalScale(_scaleAtStart / parentScale);
    }
    if (_isDead || _isSticked || _isFrozen)
        return;
    const bool isActive = IsCharacterVisible() && _attackToTarget;
    if (_isShooter)
        SetShooterActive(isActive);
    else
        SetNavmeshActive(isActive);
}

void Enemy::OnLateFrame()
{
    // The model lies where the ragdoll's bodies lie.
    if (!_isDead || _isSticked || !ragdollParent || !ragdollParent->ActiveSelf())
        return;
    for (const RagdollPart& part : _ragdollParts)
        if (part.body && part.model) {
            const platform::Transform& body = part.body->GetTransform();
            part.model->SetPositionAndRotation(body.Position(), body.Rotation());
        }
}

// Switches between the animated body and the ragdoll. Poses are copied before the ragdoll is
// activated, so physics starts from them, and velocities are cleared after it, because only active
// bodies pass that check. Without the clearing, a reused ragdoll could keep motion from its last
// fall.
void Enemy::SwitchMode(bool isRagdoll)
{
    if (isRagdoll) {
        // The ragdoll falls from the pose the model has now.
        for (const RagdollPart& part : _ragdollParts)
            if (part.body && part.model)
                part.body->GetTransform().SetPositionAndRotation(part.model->Position(), part.model->Rotation());
    } else {
        for (const RagdollPart& part : _ragdollParts) {
            if (part.body) {
                part.body->GetTransform().SetLocalPosition(part.restPosition);
                part.body->GetTransform().SetLocalRotation(part.restRotation);
            }
            if (part.model) {
                part.model->SetLocalPosition(part.modelRestPosition);
                part.model->SetLocalRotation(part.modelRestRotation);
            }
        }
    }
    if (ragdollParent)
        ragdollParent->SetActive(isRagdoll);
    if (isRagdoll)
        for (const RagdollPart& part : _ragdollParts)
            if (part.body && part.body->IsActiveAndEnabled()) {
                part.body->SetVelocity(glm::vec3(0.0f));
                part.body->SetAngularVelocity(glm::vec3(0.0f));
            }
    if (_collider)
        _collider->SetEnabled(!isRagdoll);
    if (_animator)
        _animator->SetEnabled(!isRagdoll);
    if (_navMeshAgent && !_isShooter)
        _navMeshAgent->SetEnabled(!isRagdoll);
    const int layer = isRagdoll ? RAGDOLL_LAYER : ENEMY_LAYER;
    Owner().SetLayer(layer);
    for (const auto& child : childTransforms)
        if (child)
            child->Owner().SetLayer(layer);
}

// Casts a ray at eye height and asks whether the first thing hit is the character. Anything else
// in TargetLayerMask that stands nearer blocks the view, and a character beyond
// TargetActivateDistance is not seen.
bool Enemy::IsCharacterVisible() const
{
    const Character::Character* character = _character.Get();
    if (!_targetTransform || !character || character->IsDead() || !enemyData)
        return false;
    const glm::vec3 up(0.0f, EYE_HEIGHT, 0.0f);
    const glm::vec3 from = GetTransform().Position() + up;
    const glm::vec3 toward = _targetTransform->Position() + up - from;
    // At practically the same spot the ray would have no direction, so the character counts as
    // seen.
    if (glm::dot(toward, toward) < 1e-8f)
        return true;
    platform::RaycastHit hit;
    if (!platform::Physics::Raycast(from, toward, hit, enemyData->TargetActivateDistance,
            enemyData->TargetLayerMask.value))
        return false;
    // A collider attached to a rigidbody is judged by the body's owner, so a hit on a child
    // collider of the character still counts.
    const platform::SceneObject& owner = hit.rigidbody ? hit.rigidbody->Owner() : hit.collider->Owner();
    return &owner == &character->Owner();
}

// Has three outcomes: with no character to chase, or outside a running level, the agent is
// switched off and HasTarget cleared; out of sight, nothing changes; in sight, the destination is
// renewed on each call.
void Enemy::SetNavmeshActive(bool isActive)
{
    platform::NavMeshAgent* agent = _navMeshAgent.Get();
    const Character::Character* character = _character.Get();
    bool hasTarget = false;
    if (!_targetTransform || !character || character->IsDead() || character->IsLevelCompleted() ||
        !character->IsLevelStarted()) {
        if (agent)
            agent->SetEnabled(false);
    } else if (!isActive) {
        // Out of sight: it walks on to the last place it was given.
        return;
    } else {
        if (agent) {
            if (!agent->Enabled())
                agent->SetEnabled(true);
            agent->SetDestination(_targetTransform->Position());
        }
        hasTarget = true;
    }
    // Only this enemy sets the parameter, so what it set last is what the animator holds (Spawn reads it back).
    if (_hasTargetSet != hasTarget) {
        _hasTargetSet = hasTarget;
        if (platform::Animator* animator = _animator.Get())
            animator->SetBool(HasTarget, hasTarget);
    }
}

void Enemy::SetShooterActive(bool isActive)
{
    const Character::Character* character = _character.Get();
    if (!isActive || !character || !character->IsLevelStarted() || !_targetTransform)
        return;
    glm::vec3 target = _targetTransform->Position();
    // Levelled to the enemy's own height, so it turns without tilting. The comparison below skips
    // a target straight above or below, which leaves no direction to look in.
    target.y = GetTransform().Position().y;
    if (target != GetTransform().Position())
        GetTransform().LookAt(target);
    if (!_isFiring)
        StartRoutine(FireRoutine());
}

platform::Routine Enemy::FireRoutine()
{
    _isFiring = true;
    // Both waits are measured from the cycle's start, so frame rounding does not add up from throw to throw.
    const float start = platform::Time::Now();
    if (_animator)
        _animator->SetTrigger(Fire);
    InstactiateProjectile();
    co_await platform::Wait(FIRE_WIND_UP);
    FireProjectile();
    // The reload time includes the wind-up. With a reload of 2 and a start at 10.0, a throw at
    // 10.46 leaves 10.0 + 2 - 10.46 = 1.54 seconds to wait, so the cycle ends at 12.0.
    const float reload = _enemyShooterData ? _enemyShooterData->ShootReloadTime : 2.0f;
    co_await platform::Wait(start + reload - platform::Time::Now());
    _isFiring = false;
}

void Enemy::InstactiateProjectile()
{
    // Cleared first, so that after an early return FireProjectile finds nothing and does not throw
    // the previous projectile again.
    _enemyProjectile = nullptr;
    if (!_enemyShooterData || !_enemyShooterData->ProjectilePrefab || !enemyFirePoint)
        return;
    platform::Transform& hand = *enemyFirePoint;
    _enemyProjectile = &platform::Instantiate(*_enemyShooterData->ProjectilePrefab, hand.Position(),
        glm::quat(1.0f, 0.0f, 0.0f, 0.0f), &hand);
}

void Enemy::FireProjectile()
{
    platform::SceneObject* projectile = _enemyProjectile.Get();
    if (!_targetTransform || !projectile)
        return;
    platform::Transform& t = projectile->GetTransform();
    t.SetRotation(GetTransform().Rotation());
    // Released from the hand before it gets its velocity, so the arm's swing no longer carries it.
    t.SetParent(nullptr, true);
    const glm::vec3 from = enemyFirePoint ? enemyFirePoint->Position() : t.Position();
    const glm::vec3 toward = _targetTransform->Position() - from;
    const float length = glm::length(toward);
    // Aims at where the target is now, without leading it: an offset of (3, 0, 4) has length 5, so
    // a speed of 10 gives (6, 0, 8). _enemyShooterData is not null here, since a projectile is
    // only made when it is set.
    if (platform::Rigidbody* body = projectile->GetComponent<platform::Rigidbody>(); body && length > 1e-6f)
        body->SetVelocity(toward / length * _enemyShooterData->ProjectileSpeed);
}

void Enemy::Die()
{
    if (_isDead)
        return;
    // Set before anything else, so a listener of OnEnemyDead that calls Die or Stick again returns
    // at once. The ragdoll is active by the time Die returns, which AddForceToRagdoll needs.
    _isDead = true;
    SwitchMode(true);
    SetColor(enemyData ? enemyData->DeadColor : platform::Color::White());
    DropCoin();
    OnEnemyDead.Raise(*this);
    Disable(true);
}

void Enemy::DropCoin()
{
    if (!enemyData || !enemyData->DropCoin || !enemyData->CoinPrefab)
        return;
    platform::SceneObject& copy = platform::Instantiate(*enemyData->CoinPrefab, GetTransform().Position(),
        glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    Market::Coin* coin = copy.GetComponent<Market::Coin>();
    if (!coin) {
        platform::Log::Error("Enemy '" + Owner().Name() + "': coin template '" + enemyData->CoinPrefab->Name() +
            "' has no Coin");
        platform::Destroy(copy);
        return;
    }
    // Collected as soon as it is made, so the coin is paid without the character having to reach
    // it.
    coin->Init(COIN_VALUE, false, false);
    coin->Collect();
}

void Enemy::Stick(platform::Transform& stickedTransform)
{
    if (_isDead)
        return;
    _isDead = true;
    _isSticked = true;
    // Posed as it was hit: no collider, animator, agent or ragdoll physics, on the ragdoll layer.
    SwitchMode(true);
    if (ragdollParent)
        ragdollParent->SetActive(false);
    // Removes the freeze colour if the enemy was frozen when the ball hit it.
    RestoreColors();
    platform::Transform& self = GetTransform();
    self.SetParent(&stickedTransform, true);
    // The factor lies between 0.6 and 0.9: with a draw of 0.25, a local position of (2, 0, 0)
    // becomes (1.5, 0, 0).
    self.SetLocalPosition(self.LocalPosition() * (1.0f - platform::Random::Range(0.1f, 0.4f)));
    OnEnemyDead.Raise(*this);
}

// Acts only on a fallen ragdoll. For a living or stuck enemy the ragdoll is inactive and the force
// is dropped, so call Die first.
void Enemy::AddForceToRagdoll(glm::vec3 force, platform::ForceMode forceMode)
{
    if (_ragdollMainRigidbody && _ragdollMainRigidbody->IsActiveAndEnabled())
        _ragdollMainRigidbody->AddForce(force, forceMode);
}

void Enemy::Freeze()
{
    if (Owner().ActiveInHierarchy())
        StartRoutine(FreezeRoutine());
}

platform::Routine Enemy::FreezeRoutine()
{
    _isFrozen = true;
    SetColor(enemyData ? enemyData->FreezeColor : platform::Color(0.0f, 0.0f, 1.0f, 1.0f));
    // Frozen stiff: the agent halts and the clip stands still until the freeze ends.
    if (_navMeshAgent && _navMeshAgent->IsActiveAndEnabled())
        _navMeshAgent->Stop();
    if (_animator)
        _animator->Speed = 0.0f;
    co_await platform::Wait(enemyData ? enemyData->FreezeTime : 5.0f);
    // The enemy may have died or stuck during the wait, so its state is read again here. With the
    // default times, a death 1 second into a freeze removes the body at 4 seconds, and this thaw
    // at 5 never runs.
    if (!_isDead) {
        if (_navMeshAgent)
            _navMeshAgent->Resume();
        if (_animator)
            _animator->Speed = enemyData ? enemyData->MoveAnimationSpeed : 1.0f;
        RestoreColors();
    } else if (_isSticked) {
        RestoreColors();  // the look of an enemy carried on a ball
    } else {
        // A body that died before or during the freeze thaws into its dead colour.
        SetColor(enemyData ? enemyData->DeadColor : platform::Color::White());
    }
    _isFrozen = false;
}

// An enemy that is already inactive is left alone: no event is raised and nothing goes back to the
// pool.
void Enemy::Disable(bool withDelay)
{
    if (Owner().ActiveInHierarchy())
        StartRoutine(DisableRoutine(withDelay));
}

platform::Routine Enemy::DisableRoutine(bool withDelay)
{
    OnEnemyDisabled.Raise(*this);
    if (withDelay)
        co_await platform::Wait(enemyData ? enemyData->DeadBodyDisableTime : 3.0f);
    // Ends fire and freeze routines that are still waiting, so they cannot act on the enemy once
    // the pool hands it out again. The return comes last, when the enemy is already inactive.
    StopAllRoutines();
    Owner().SetActive(false);
    if (Others::ObjectPool<Enemy>* pool = _enemyPool.Get())
        pool->Return(*this);
}

void Enemy::SetColor(platform::Color color)
{
    for (const auto& renderer : _meshRenderers)
        if (renderer)
            renderer->MaterialInstance().SetColor(color);
}

void Enemy::RestoreColors()
{
    for (std::size_t i = 0; i < _meshRenderers.size(); ++i)
        if (_meshRenderers[i])
            _meshRenderers[i]->MaterialInstance().SetColor(_colorsAtStart[i]);
}

}  // namespace Rolvand::Scripts::Enemy
