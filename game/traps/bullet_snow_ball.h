#pragma once

#include "game/enemies/enemy_effector.h"

namespace Rolvand::Scripts::Trap {

// A snowball of a snowball machine's hopper: a body with a trigger volume that kills the enemies it touches.
class BulletSnowBall final : public Enemy::EnemyEffector {
public:
    static void Reflect(platform::TypeBuilder<BulletSnowBall>& t) { t.Base<Enemy::EnemyEffector>(); }
};

}  // namespace Rolvand::Scripts::Trap
