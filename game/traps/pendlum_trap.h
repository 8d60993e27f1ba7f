#pragma once

#include <vector>

#include "game/traps/trap.h"
#include "platform/scene/ref.h"

namespace Rolvand::Scripts::Enemy {
class EnemyEffector;
}

namespace Rolvand::Scripts::Trap {

// A pendulum that swings rotateAngle about its local x axis and back, rotateTime each way. On the way back
// its effectors throw ragdolls the other way; the flip is not undone, so the next swing out keeps it.
class PendlumTrap final : public Trap {
public:
    // Authored.
    float rotateAngle = 90.0f;  // degrees
    float rotateTime = 2.0f;    // seconds each way

    PendlumTrap() = default;
    PendlumTrap(const PendlumTrap& other) : Trap(other), rotateAngle(other.rotateAngle), rotateTime(other.rotateTime) {}

    static void Reflect(platform::TypeBuilder<PendlumTrap>& t);

    void OnTriggered() override;

private:
    void OnCreate() override;
    platform::Routine RotateRoutine();

    std::vector<platform::Ref<Enemy::EnemyEffector>> _enemyEffectors;
};

}  // namespace Rolvand::Scripts::Trap
