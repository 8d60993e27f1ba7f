/*
 * Slides the trap out and back along local x while a separate blade object tilts and levels. One
 * routine runs both legs, with a wait of moveTime between them, and flips the effectors' throw
 * direction at the turn. Without a blade the slide still runs.
 */
#include "game/traps/plow_trap.h"

#include "game/enemies/enemy_effector.h"
#include "game/traps/trap_parts.h"
#include "platform/tween/tween.h"

namespace Rolvand::Scripts::Trap {

// The effector list is left out because it refers to objects below the other trap; OnCreate fills
// it from this trap's own hierarchy.
PlowTrap::PlowTrap(const PlowTrap& other)
    : Trap(other),
      plow(other.plow),
      moveDistance(other.moveDistance),
      moveTime(other.moveTime),
      plowRotateAngle(other.plowRotateAngle)
{
}

void PlowTrap::Reflect(platform::TypeBuilder<PlowTrap>& t)
{
    t.Base<Trap>();
    t.Field("plow", &PlowTrap::plow);
    t.Field("moveDistance", &PlowTrap::moveDistance);
    t.Field("moveTime", &PlowTrap::moveTime);
    t.Field("plowRotateAngle", &PlowTrap::plowRotateAngle);
}

void PlowTrap::OnCreate() { _enemyEffectors = ActiveEffectorsBelow(Owner()); }

void PlowTrap::OnTriggered() { StartRoutine(PlowRoutine()); }

platform::Routine PlowTrap::PlowRoutine()
{
    PlayTrapSound();
    platform::Transform& self = GetTransform();
    platform::Tween::MoveLocalX(self, self.LocalPosition().x + moveDistance, moveTime);
    glm::vec3 rest(0.0f);
    if (plow) {
        rest = plow->GetTransform().LocalEulerAngles();
        // The blade tips during the first third of the way out, about 0.33 s of the default 1 s,
        // and stays down for the rest.
        platform::Tween::RotateLocal(plow->GetTransform(), rest - glm::vec3(plowRotateAngle, 0.0f, 0.0f), moveTime / 3.0f);
    }
    co_await platform::Wait(moveTime);
    if (plow)
        platform::Tween::RotateLocal(plow->GetTransform(), rest, moveTime / 3.0f);
    FlipKillForceX(_enemyEffectors);
    platform::Transform& home = GetTransform();
    // The way back is measured from where the plow stands now, so it ends at the start only if the
    // way out has finished: from x = 5 to 25, then 25 - 20 = 5.
    platform::Tween::MoveLocalX(home, home.LocalPosition().x - moveDistance, moveTime);
}

}  // namespace Rolvand::Scripts::Trap
