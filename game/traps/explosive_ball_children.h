#pragma once

#include "game/enemies/enemy_effector.h"

namespace Rolvand::Scripts::Trap {

// A small ball of an explosive ball trap. Whenever it becomes active it bursts out along its own facing,
// slightly downward: an impulse of (forward + (0, −0.3, 0)) × ExplosionForce, then it rolls and kills as an
// effector.
class ExplosiveBallChildren final : public Enemy::EnemyEffector {
public:
    static constexpr float DOWNWARD = -0.3f;

    float ExplosionForce = 0.0f;  // written by its trap when the trap is created

    static void Reflect(platform::TypeBuilder<ExplosiveBallChildren>& t);

private:
    void OnEnable() override;
};

}  // namespace Rolvand::Scripts::Trap
