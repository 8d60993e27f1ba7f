#pragma once

#include <glm/vec2.hpp>

#include "game/economy/unlockable_item.h"

namespace Rolvand::Scripts::Market {

// A ball skin with the ball's physical tuning.
struct BallData final : UnlockableItem {
    platform::Ref<platform::SceneObject> BallPrefab;
    platform::Curve RangeEvaluator;          // launch range by mass, normal ball
    platform::Curve VelocityEvaluator;       // launch speed by mass, normal ball
    platform::Curve FeverRangeEvaluator;     // the same for the fever and power-up ball
    platform::Curve FeverVelocityEvaluator;
    glm::vec2 ScaleRange{0.0f};              // scale at the bottom and top of the mass range
    glm::vec2 FeverScaleRange{0.0f};
    glm::vec2 MassRange{0.0f};
    glm::vec2 FeverMassRange{0.0f};
    float MassUpSpeed = 0.0f;                // mass gained per unit of distance pushed
    float FeverMassUpSpeed = 0.0f;
    bool ShowIndicator = false;
    bool SlowDownWhenEnemyStick = false;
    bool EnemyCanGoAround = false;
    int EnemyCanGoAroundActivationLevel = 1;

    static void Reflect(platform::TypeBuilder<BallData>& t);
};

}  // namespace Rolvand::Scripts::Market
