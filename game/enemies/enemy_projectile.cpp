/*
 * Gives a projectile two ends: a timed destruction requested at creation, and an earlier one when
 * its trigger meets a ball.
 */
#include "game/enemies/enemy_projectile.h"

#include "platform/physics/collider.h"
#include "platform/scene/world.h"

namespace Rolvand::Scripts::Enemy {

void EnemyProjectile::OnCreate() { platform::Destroy(Owner(), LIFETIME); }

void EnemyProjectile::OnTriggerEnter(platform::Collider& other)
{
    if (other.Owner().CompareTag("Ball"))
        platform::Destroy(Owner());
}

}  // namespace Rolvand::Scripts::Enemy
