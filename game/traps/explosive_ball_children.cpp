/*
 * Throws the ball with a single impulse whenever it is enabled, so activating its object is all a
 * launch takes.
 */
#include "game/traps/explosive_ball_children.h"

#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace Rolvand::Scripts::Trap {

void ExplosiveBallChildren::Reflect(platform::TypeBuilder<ExplosiveBallChildren>& t)
{
    t.Base<Enemy::EnemyEffector>();
    t.Field("ExplosionForce", &ExplosiveBallChildren::ExplosionForce);
}

void ExplosiveBallChildren::OnEnable()
{
    // The sum is not normalised: a level facing gives a vector about 1.04 long, so the impulse
    // slightly exceeds ExplosionForce.
    const glm::vec3 direction = GetTransform().Forward() + glm::vec3(0.0f, DOWNWARD, 0.0f);
    AddForce(direction * ExplosionForce, platform::ForceMode::Impulse);
}

}  // namespace Rolvand::Scripts::Trap
