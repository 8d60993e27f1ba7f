/*
 * Swings the object out and back with two tweens in one routine, turning its effectors' throw
 * direction between them.
 */
#include "game/traps/pendlum_trap.h"

#include "game/enemies/enemy_effector.h"
#include "game/traps/trap_parts.h"
#include "platform/tween/tween.h"

namespace Rolvand::Scripts::Trap {

void PendlumTrap::Reflect(platform::TypeBuilder<PendlumTrap>& t)
{
    t.Base<Trap>();
    t.Field("rotateAngle", &PendlumTrap::rotateAngle);
    t.Field("rotateTime", &PendlumTrap::rotateTime);
}

// Collected once, so effectors that are inactive or not yet below the trap at creation are never
// flipped.
void PendlumTrap::OnCreate() { _enemyEffectors = ActiveEffectorsBelow(Owner()); }

void PendlumTrap::OnTriggered() { StartRoutine(RotateRoutine()); }

platform::Routine PendlumTrap::RotateRoutine()
{
    PlayTrapSound();
    // Read before the first tween, so the way back aims at this exact pose: from x = 10 with the
    // default angle it goes to 100 and returns to 10.
    const glm::vec3 rest = GetTransform().LocalEulerAngles();
    platform::Tween::RotateLocal(GetTransform(), rest + glm::vec3(rotateAngle, 0.0f, 0.0f), rotateTime);
    co_await platform::Wait(rotateTime);
    platform::Tween::RotateLocal(GetTransform(), rest, rotateTime);
    FlipKillForceX(_enemyEffectors);
    co_await platform::Wait(rotateTime);
}

}  // namespace Rolvand::Scripts::Trap
