#pragma once

#include "game/enemies/enemy_data.h"

namespace Rolvand::Scripts::Enemy {

// A shooter's kind: it stands and throws ProjectilePrefab at the character every ShootReloadTime seconds.
struct EnemyShooterData final : EnemyData {
    platform::Ref<platform::SceneObject> ProjectilePrefab;  // a template tagged "EnemyProjectile" with a body
    float ProjectileSpeed = 3.0f;   // units per second
    float ShootReloadTime = 2.0f;   // seconds from one throw to the next

    static void Reflect(platform::TypeBuilder<EnemyShooterData>& t);
};

}  // namespace Rolvand::Scripts::Enemy
