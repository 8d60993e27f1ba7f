#pragma once

#include <string>
#include <vector>

#include "game/enemies/enemy.h"

namespace rolvand::testing {

// Writes "dead" and "disabled" as the enemies' events are raised, in order, while it lives.
struct EnemyEventLog {
    EnemyEventLog()
    {
        using Rolvand::Scripts::Enemy::Enemy;
        dead = Enemy::OnEnemyDead.Add([this](Enemy&) { lines.push_back("dead"); });
        disabled = Enemy::OnEnemyDisabled.Add([this](Enemy&) { lines.push_back("disabled"); });
    }
    std::vector<std::string> lines;
    platform::Subscription dead;
    platform::Subscription disabled;
};

}  // namespace rolvand::testing
