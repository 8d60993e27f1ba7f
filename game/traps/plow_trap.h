#pragma once

#include <vector>

#include "game/traps/trap.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace Rolvand::Scripts::Enemy {
class EnemyEffector;
}

namespace Rolvand::Scripts::Trap {

// A plow that sweeps moveDistance along its parent's x axis and back, its blade tipped down on the way out.
// On the way back its effectors throw ragdolls the other way; the flip is not undone.
class PlowTrap final : public Trap {
public:
    // Authored.
    platform::Ref<platform::SceneObject> plow;  // the blade
    float moveDistance = 20.0f;
    float moveTime = 1.0f;
    float plowRotateAngle = 20.0f;  // degrees

    PlowTrap() = default;
    PlowTrap(const PlowTrap& other);

    static void Reflect(platform::TypeBuilder<PlowTrap>& t);

    void OnTriggered() override;

private:
    void OnCreate() override;
    platform::Routine PlowRoutine();

    std::vector<platform::Ref<Enemy::EnemyEffector>> _enemyEffectors;
};

}  // namespace Rolvand::Scripts::Trap
