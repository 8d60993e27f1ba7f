#pragma once

#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/type_registry.h"

namespace Pelmora::Core {
class Cameraman;
}

namespace Rolvand::Scripts::Enemy {
class Enemy;
}

namespace Rolvand::Scripts::Character {

class Character;

// What a kill feels like, on the character's object next to (after) its Character: a burst of the hit effect
// where the enemy was, a small shake of the view that grows with the combo, the hit sound pitched up along the
// combo, and on a multi-kill (a kill soon after the one before) a moment of hit-stop. The vibration of a kill
// is the character's own (paced, see Character).
//
// Requirements:
// - It listens to Enemy::OnEnemyDead after the Character does, so the combo it reads already counts the kill.
// - The hit-stop slows game time only while the game runs at normal speed, and gives normal speed back only if
//   nothing else (a pause) changed the time scale meanwhile.
class HitFeedback final : public platform::Behaviour {
public:
    // Authored.
    platform::Ref<platform::SceneObject> HitEffect;  // a template with particle systems
    float HitEffectLifetime = 1.5f;  // seconds before a burst is removed
    float ShakeBase = 0.10f;         // world units at the first kill of a combo
    float ShakePerCombo = 0.035f;    // more with each kill of the combo
    float ShakeMax = 0.4f;
    float ShakeTime = 0.2f;          // seconds
    float MultiKillWindow = 0.15f;   // game seconds between kills that make a multi-kill
    float HitStopSeconds = 0.07f;    // real seconds
    float HitStopTimeScale = 0.05f;

    HitFeedback() = default;
    HitFeedback(const HitFeedback& other);

    static void Reflect(platform::TypeBuilder<HitFeedback>& t);

    bool IsHitStopped() const { return _hitStopped; }

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnEnemyDead(Enemy::Enemy& enemy);
    platform::Routine HitStopRoutine();

    platform::Ref<Character> _character;
    platform::Ref<Pelmora::Core::Cameraman> _rig;
    float _lastKillTime = -1000.0f;
    bool _hitStopped = false;
    platform::Subscription _enemyDead;
};

}  // namespace Rolvand::Scripts::Character
