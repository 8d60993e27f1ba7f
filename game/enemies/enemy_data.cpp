/*
 * Registers the authored fields of both enemy records under the names that content uses, and
 * derives a record's short name from its id. A field missing from these lists is not filled from
 * content.
 */
#include "game/enemies/enemy_data.h"

#include "game/enemies/enemy.h"
#include "game/enemies/enemy_shooter_data.h"

namespace Rolvand::Scripts::Enemy {

std::string EnemyData::Name() const
{
    // The search runs from the end, so only the last slash counts: "a/b/c" gives "c". An id
    // without a slash is returned whole, and one that ends in a slash gives an empty name.
    const std::string& id = Id();
    const auto slash = id.rfind('/');
    return slash == std::string::npos ? id : id.substr(slash + 1);
}

void EnemyData::Reflect(platform::TypeBuilder<EnemyData>& t)
{
    t.Field("EnemyPrefab", &EnemyData::EnemyPrefab)
        .Field("MoveSpeed", &EnemyData::MoveSpeed)
        .Field("MoveAnimationSpeed", &EnemyData::MoveAnimationSpeed)
        .Field("SlowDownCounter", &EnemyData::SlowDownCounter)
        .Field("TargetLayerMask", &EnemyData::TargetLayerMask)
        .Field("TargetActivateDistance", &EnemyData::TargetActivateDistance)
        .Field("DeadColor", &EnemyData::DeadColor)
        .Field("DeadBodyDisableTime", &EnemyData::DeadBodyDisableTime)
        .Field("FreezeTime", &EnemyData::FreezeTime)
        .Field("FreezeColor", &EnemyData::FreezeColor)
        .Field("DropCoin", &EnemyData::DropCoin)
        .Field("CoinPrefab", &EnemyData::CoinPrefab);
}

void EnemyShooterData::Reflect(platform::TypeBuilder<EnemyShooterData>& t)
{
    // Brings in the fields registered for EnemyData, so a shooter's record takes those as well.
    t.Base<EnemyData>()
        .Field("ProjectilePrefab", &EnemyShooterData::ProjectilePrefab)
        .Field("ProjectileSpeed", &EnemyShooterData::ProjectileSpeed)
        .Field("ShootReloadTime", &EnemyShooterData::ShootReloadTime);
}

}  // namespace Rolvand::Scripts::Enemy
