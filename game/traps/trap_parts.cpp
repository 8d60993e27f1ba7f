/*
 * Holds the steps several traps share: finding their effectors, turning the throw direction,
 * waiting for a set time and playing the sound.
 */
#include "game/traps/trap_parts.h"

#include <algorithm>

#include "game/enemies/enemy_effector.h"
#include "game/services/audio_manager.h"
#include "platform/base/time.h"

namespace Rolvand::Scripts::Trap {

std::vector<platform::Ref<Enemy::EnemyEffector>> ActiveEffectorsBelow(const platform::SceneObject& root)
{
    std::vector<platform::Ref<Enemy::EnemyEffector>> found;
    for (Enemy::EnemyEffector* e : root.GetComponentsInChildren<Enemy::EnemyEffector>())
        found.emplace_back(e);
    return found;
}

void FlipKillForceX(const std::vector<platform::Ref<Enemy::EnemyEffector>>& effectors)
{
    // Effectors destroyed since the list was made are skipped. Only x changes sign, (3, 1, 0) to
    // (-3, 1, 0), so a second call restores the first.
    for (const auto& e : effectors)
        if (e)
            e->KillForce.x = -e->KillForce.x;
}

// A due time of 5.1 asked for at 5.14 gives a wait of 0, not -0.04.
platform::WaitFor WaitUntilTime(float due) { return platform::Wait(std::max(0.0f, due - platform::Time::Now())); }

void PlayTrapSound() { Managers::AudioManager::Instance().PlayTrapSound(); }

}  // namespace Rolvand::Scripts::Trap
