#pragma once

#include <vector>

#include "game/traps/trap.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

namespace platform {
class ParticleSystem;
}

namespace Rolvand::Scripts::Trap {

// A big ball that bursts when a ball rolls into it or its button sets it off: the explosion (the effect on
// its first child) plays at once, the small balls fly out SEND_DELAY later and the big ball vanishes at
// CLOSE_DELAY, taking its trigger volume with it.
//
// Requirements:
// - The trap's own object carries the big ball's renderer and its trigger sphere; child 0 carries the effect.
// - The small balls start inactive; the trap hands each its ExplosionForce when it is created.
class ExplosiveBallTrap final : public Trap {
public:
    static constexpr float SEND_DELAY = 0.2f;
    static constexpr float CLOSE_DELAY = 0.25f;

    // Authored.
    std::vector<platform::Ref<platform::SceneObject>> explosiveBallChildren;
    float ExplosionForce = 0.0f;

    ExplosiveBallTrap() = default;
    ExplosiveBallTrap(const ExplosiveBallTrap& other)
        : Trap(other), explosiveBallChildren(other.explosiveBallChildren), ExplosionForce(other.ExplosionForce)
    {
    }

    static void Reflect(platform::TypeBuilder<ExplosiveBallTrap>& t);

    void OnTriggered() override;

    platform::ParticleSystem* Particle() const;

private:
    void OnCreate() override;
    void OnTriggerEnter(platform::Collider& other) override;
    void CloseMainBall();
    void SendBalls();

    platform::Ref<platform::ParticleSystem> particle;
};

}  // namespace Rolvand::Scripts::Trap
