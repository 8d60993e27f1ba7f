/*
 * Subscribes to the zone-cleaned event on enable and drops the subscription on disable, so a zone
 * cleaned while the bridge is disabled is missed; a zone other than ZoneIndex is ignored.
 */
#include "game/level_objects/bridge.h"

#include "game/enemies/enemy_spawner.h"

namespace Rolvand::Scripts::InGame {

void Bridge::Reflect(platform::TypeBuilder<Bridge>& t)
{
    t.Field("ZoneIndex", &Bridge::ZoneIndex);
    t.Field("CoinsParent", &Bridge::CoinsParent);
}

void Bridge::OnEnable()
{
    _zoneCleaned = Enemy::EnemySpawner::OnZoneCleaned.Add([this](int zoneIndex) { OnZoneCleaned(zoneIndex); });
}

void Bridge::OnDisable() { _zoneCleaned.Reset(); }

void Bridge::OnZoneCleaned(int zoneIndex)
{
    if (zoneIndex == ZoneIndex && CoinsParent)
        CoinsParent->SetActive(true);
}

}  // namespace Rolvand::Scripts::InGame
