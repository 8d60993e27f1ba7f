/*
 * Plays the trap sound, tweens the ice block's size and colour, shows the frost effect and freezes
 * the enemies found at that moment; a missing ice block or effect is skipped without stopping the
 * rest.
 */
#include "game/traps/freeze_trap.h"

#include "game/enemies/enemy.h"
#include "game/traps/trap_parts.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/world.h"
#include "platform/tween/tween.h"

namespace Rolvand::Scripts::Trap {

void FreezeTrap::Reflect(platform::TypeBuilder<FreezeTrap>& t)
{
    t.Base<Trap>();
    t.Field("iceMesh", &FreezeTrap::iceMesh);
    t.Field("particle", &FreezeTrap::particle);
}

void FreezeTrap::OnTriggered()
{
    PlayTrapSound();
    if (platform::MeshRenderer* ice = iceMesh.Get()) {
        platform::Transform& t = ice->GetTransform();
        // The target comes from the current scale, so finished triggers multiply: 1, then 1.5,
        // then 2.25.
        platform::Tween::Scale(t, t.LocalScale() * GROWTH, GROW_SECONDS);
        platform::Color c = ice->MaterialInstance().GetColor();
        // Red is halved from its current value too, 0.8 to 0.4 to 0.2; the other channels stay.
        c.r *= 0.5f;
        platform::Tween::Color(*ice, c, GROW_SECONDS);
    }
    if (particle)
        particle->SetActive(true);
    for (Enemy::Enemy* enemy : platform::FindObjectsOfType<Enemy::Enemy>())
        enemy->Freeze();
}

}  // namespace Rolvand::Scripts::Trap
