#pragma once

#include <vector>

#include "platform/base/routine.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace Rolvand::Scripts::Enemy {
class EnemyEffector;
}

namespace Rolvand::Scripts::Trap {

// Every active effector on `root` or below it, in hierarchy order.
std::vector<platform::Ref<Enemy::EnemyEffector>> ActiveEffectorsBelow(const platform::SceneObject& root);
// Turns the ragdolls the effectors throw the other way along x.
void FlipKillForceX(const std::vector<platform::Ref<Enemy::EnemyEffector>>& effectors);
// A wait that ends at game time `due` (at once if that has passed). A run of waits measured from one start
// keeps to its schedule, where fresh waits would each overshoot to the next frame and add up.
platform::WaitFor WaitUntilTime(float due);
// The trap sound, through the audio manager.
void PlayTrapSound();

}  // namespace Rolvand::Scripts::Trap
