/*
 * Answers each enemy death with a burst, a camera shake and a sound that follow the character's
 * combo, and briefly slows time when kills come close together. It listens to the same death event
 * as Character, whose combo count it reads. The slowdown runs as a routine, and _hitStopped marks
 * that this component changed the global time scale and has to give it back.
 */
#include "game/player/hit_feedback.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "core/camera/cameraman.h"
#include "game/enemies/enemy.h"
#include "game/player/character.h"
#include "game/services/audio_manager.h"
#include "platform/base/time.h"
#include "platform/graphics/camera.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Character {

namespace {
// Where on the enemy the burst appears: about its chest.
constexpr float EFFECT_HEIGHT = 1.0f;
}  // namespace

// Takes only the authored settings, so a copy starts with no subscription, kill time or running
// slowdown of its own.
HitFeedback::HitFeedback(const HitFeedback& other)
    : Behaviour(other), HitEffect(other.HitEffect), HitEffectLifetime(other.HitEffectLifetime),
      ShakeBase(other.ShakeBase), ShakePerCombo(other.ShakePerCombo), ShakeMax(other.ShakeMax),
      ShakeTime(other.ShakeTime), MultiKillWindow(other.MultiKillWindow), HitStopSeconds(other.HitStopSeconds),
      HitStopTimeScale(other.HitStopTimeScale)
{
}

void HitFeedback::Reflect(platform::TypeBuilder<HitFeedback>& t)
{
    t.Field("HitEffect", &HitFeedback::HitEffect)
        .Field("HitEffectLifetime", &HitFeedback::HitEffectLifetime)
        .Field("ShakeBase", &HitFeedback::ShakeBase)
        .Field("ShakePerCombo", &HitFeedback::ShakePerCombo)
        .Field("ShakeMax", &HitFeedback::ShakeMax)
        .Field("ShakeTime", &HitFeedback::ShakeTime)
        .Field("MultiKillWindow", &HitFeedback::MultiKillWindow)
        .Field("HitStopSeconds", &HitFeedback::HitStopSeconds)
        .Field("HitStopTimeScale", &HitFeedback::HitStopTimeScale);
}

void HitFeedback::OnCreate() { _character = GetComponent<Character>(); }

void HitFeedback::OnEnable()
{
    _enemyDead = Enemy::Enemy::OnEnemyDead.Add([this](Enemy::Enemy& e) { OnEnemyDead(e); });
}

void HitFeedback::OnDisable()
{
    _enemyDead.Reset();
    // Disabling during a slowdown would otherwise leave the game slow. A scale that differs from
    // HitStopTimeScale was set by something else and stays.
    if (_hitStopped) {
        _hitStopped = false;
        if (platform::Time::TimeScale() == HitStopTimeScale)
            platform::Time::SetTimeScale(1.0f);
    }
}

void HitFeedback::OnEnemyDead(Enemy::Enemy& enemy)
{
    const Character* character = _character.Get();
    if (!character || character->IsDead())
        return;
    // At least 1, so a count still at zero cannot pull the shake below ShakeBase.
    const int combo = std::max(character->ComboCount(), 1);

    if (HitEffect) {
        platform::SceneObject& burst = platform::Instantiate(*HitEffect,
            enemy.GetTransform().Position() + glm::vec3(0.0f, EFFECT_HEIGHT, 0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        platform::Destroy(burst, HitEffectLifetime);
    }

    // Looked up on the first kill and kept; while no rig is found, each kill tries again and goes
    // without a shake.
    if (!_rig)
        if (platform::Camera* cam = platform::Camera::Main())
            _rig = cam->GetComponent<Pelmora::Core::Cameraman>();
    // A combo of 1 shakes by ShakeBase, a combo of 3 by ShakeBase plus twice ShakePerCombo, up to
    // ShakeMax.
    if (_rig)
        _rig->Shake(std::min(ShakeBase + ShakePerCombo * static_cast<float>(combo - 1), ShakeMax), ShakeTime);

    Managers::AudioManager::Instance().PlayComboHitSound(combo);

    const float now = platform::Time::Now();
    // Measured from the previous kill, not the first of a series, so a steady chain keeps
    // qualifying.
    const bool multiKill = now - _lastKillTime <= MultiKillWindow;
    _lastKillTime = now;
    // Starts only from normal speed, since the routine restores exactly 1; a paused game is left
    // alone.
    if (multiKill && !_hitStopped && platform::Time::TimeScale() == 1.0f)
        StartRoutine(HitStopRoutine());
}

platform::Routine HitFeedback::HitStopRoutine()
{
    _hitStopped = true;
    platform::Time::SetTimeScale(HitStopTimeScale);
    // Real time, so the slowed scale does not stretch the wait.
    co_await platform::WaitRealtime(HitStopSeconds);
    // A pause that came meanwhile owns the time scale now.
    if (platform::Time::TimeScale() == HitStopTimeScale)
        platform::Time::SetTimeScale(1.0f);
    _hitStopped = false;
}

}  // namespace Rolvand::Scripts::Character
