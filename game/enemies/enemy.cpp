#include "game/enemies/enemy.h"

#include "platform/animation/animator.h"
#include "platform/graphics/material.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/collider.h"
#include "platform/runtime/random.h"
#include "platform/scene/transform.h"

namespace Rolvand::Scripts::Enemy {

void EnemyData::Reflect(platform::TypeBuilder<EnemyData>& t)
{
    t.Field("SlowDownCounter", &EnemyData::SlowDownCounter)
        .Field("DeadColor", &EnemyData::DeadColor)
        .Field("DeadBodyDisableTime", &EnemyData::DeadBodyDisableTime);
}

Enemy::Enemy(const Enemy& other)
    : Behaviour(other),
      enemyData(other.enemyData),
      enemyModel(other.enemyModel),
      ragdollParent(other.ragdollParent),
      childTransforms(other.childTransforms),
      _attackToTarget(other._attackToTarget)
{
}

void Enemy::Reflect(platform::TypeBuilder<Enemy>& t)
{
    t.Field("enemyData", &Enemy::enemyData)
        .Field("enemyModel", &Enemy::enemyModel)
        .Field("ragdollParent", &Enemy::ragdollParent)
        .Field("childTransforms", &Enemy::childTransforms)
        .Method("Die", &Enemy::Die);
}

void Enemy::OnCreate()
{
    _navMeshAgent = GetComponent<platform::NavMeshAgent>();
    _collider = GetComponent<platform::Collider>();
    _animator = GetComponent<platform::Animator>();
    if (ragdollParent)
        _ragdollMainRigidbody = ragdollParent->GetComponent<platform::Rigidbody>();
    _meshRenderers.clear();
    _colorsAtStart.clear();
    if (enemyModel)
        for (platform::MeshRenderer* renderer : enemyModel->GetComponentsInChildren<platform::MeshRenderer>(true)) {
            _meshRenderers.emplace_back(renderer);
            _colorsAtStart.push_back(renderer->SharedMaterial().GetColor());
        }
    _scaleAtStart = GetTransform().LocalScale();
    SwitchMode(false);
}

void Enemy::OnFrame()
{
    // A stuck enemy keeps its own size while the ball under it grows.
    if (_isSticked) {
        const platform::Transform* parent = GetTransform().Parent();
        const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        if (parentScale.x != 0.0f && parentScale.y != 0.0f && parentScale.z != 0.0f)
            GetTransform().SetLocalScale(_scaleAtStart / parentScale);
    }
}

void Enemy::SwitchMode(bool isRagdoll)
{
    if (ragdollParent)
        ragdollParent->SetActive(isRagdoll);
    if (_collider)
        _collider->SetEnabled(!isRagdoll);
    if (_animator)
        _animator->SetEnabled(!isRagdoll);
    if (_navMeshAgent)
        _navMeshAgent->SetEnabled(!isRagdoll);
    const int layer = isRagdoll ? RAGDOLL_LAYER : ENEMY_LAYER;
    Owner().SetLayer(layer);
    for (const auto& child : childTransforms)
        if (child)
            child->Owner().SetLayer(layer);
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

void Enemy::Die()
{
    _isDead = true;
    SwitchMode(true);
    SetColor(enemyData ? enemyData->DeadColor : platform::Color::White());
    OnEnemyDead.Raise(*this);
    Disable(true);
}

void Enemy::Stick(platform::Transform& stickedTransform)
{
    _isDead = true;
    _isSticked = true;
    // Posed as it was hit: no collider, animator, agent or ragdoll physics, on the ragdoll layer.
    SwitchMode(true);
    if (ragdollParent)
        ragdollParent->SetActive(false);
    RestoreColors();
    platform::Transform& self = GetTransform();
    self.SetParent(&stickedTransform, true);
    self.SetLocalPosition(self.LocalPosition() * (1.0f - platform::Random::Range(0.1f, 0.4f)));
    OnEnemyDead.Raise(*this);
}

void Enemy::AddForceToRagdoll(glm::vec3 force, platform::ForceMode forceMode)
{
    if (_ragdollMainRigidbody && _ragdollMainRigidbody->IsActiveAndEnabled())
        _ragdollMainRigidbody->AddForce(force, forceMode);
}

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
    StopAllRoutines();
    Owner().SetActive(false);
}

}  // namespace Rolvand::Scripts::Enemy
