/*
 * Hides the explosion effect and the small balls at creation, then reveals them on a timetable
 * once the trap goes off. A touch by an object tagged "Ball" and an outside call both go through
 * OnTriggered, which shows the effect and schedules the two later steps. Activating the small
 * balls is what launches them, through their own OnEnable.
 */
#include "game/traps/explosive_ball_trap.h"

#include "game/traps/explosive_ball_children.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_system.h"
#include "platform/physics/collider.h"

namespace Rolvand::Scripts::Trap {

void ExplosiveBallTrap::Reflect(platform::TypeBuilder<ExplosiveBallTrap>& t)
{
    t.Base<Trap>();
    t.Field("explosiveBallChildren", &ExplosiveBallTrap::explosiveBallChildren);
    t.Field("ExplosionForce", &ExplosiveBallTrap::ExplosionForce);
}

platform::ParticleSystem* ExplosiveBallTrap::Particle() const { return particle.Get(); }

void ExplosiveBallTrap::OnCreate()
{
    platform::Transform& self = GetTransform();
    if (self.ChildCount() > 0) {
        platform::SceneObject& effect = self.GetChild(0)->Owner();
        // The particle system is looked up before its object is switched off, and the reference is
        // kept for OnTriggered.
        particle = effect.GetComponent<platform::ParticleSystem>();
        effect.SetActive(false);
    }
    for (const auto& child : explosiveBallChildren) {
        if (!child)
            continue;
        child->SetActive(false);
        // The force must arrive before SendBalls activates the child, because OnEnable reads it
        // there. A child without this component is still hidden and shown, but gets no force.
        if (auto* ball = child->GetComponent<ExplosiveBallChildren>())
            ball->ExplosionForce = ExplosionForce;
    }
}

void ExplosiveBallTrap::OnTriggerEnter(platform::Collider& other)
{
    if (other.Owner().CompareTag("Ball"))
        OnTriggered();
}

void ExplosiveBallTrap::OnTriggered()
{
    if (particle)
        particle->Owner().SetActive(true);
    // Both delays count from the trigger, so the small balls come out at 0.2 s and the big one
    // disappears at 0.25 s, whatever the order of these two calls.
    Invoke(&ExplosiveBallTrap::CloseMainBall, CLOSE_DELAY);
    Invoke(&ExplosiveBallTrap::SendBalls, SEND_DELAY);
}

void ExplosiveBallTrap::CloseMainBall()
{
    // Only the renderer and the collider are switched off. Deactivating the whole object would
    // also cut off the effect, which is its child.
    if (auto* renderer = GetComponent<platform::MeshRenderer>())
        renderer->SetEnabled(false);
    if (auto* sphere = GetComponent<platform::SphereCollider>())
        sphere->SetEnabled(false);
}

void ExplosiveBallTrap::SendBalls()
{
    for (const auto& child : explosiveBallChildren)
        if (child)
            child->SetActive(true);
}

}  // namespace Rolvand::Scripts::Trap
