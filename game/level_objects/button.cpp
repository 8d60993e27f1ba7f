/*
 * Turns a touch by a tagged object into a press. OnTriggerEnter filters the touch by earlier
 * presses, tag and animator state, then starts a routine that runs the animation, the actions and
 * the effects in that order. The animator and particle systems are looked up in OnCreate and held
 * as references that are tested before use.
 */
#include "game/level_objects/button.h"

#include "platform/animation/animator.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"

namespace Rolvand::Scripts::InGame {

const int Button::PressTrigger = platform::Animator::StringToHash("PressTrigger");

Button::Button(const Button& other)
    : Behaviour(other),
      Tag(other.Tag),
      ActionsToTrigger(other.ActionsToTrigger),
      ReleaseWaitTime(other.ReleaseWaitTime),
      TriggerOnce(other.TriggerOnce),
      buttonMesh(other.buttonMesh)
{
}

void Button::Reflect(platform::TypeBuilder<Button>& t)
{
    t.Field("Tag", &Button::Tag);
    t.Field("ActionsToTrigger", &Button::ActionsToTrigger);
    t.Field("ReleaseWaitTime", &Button::ReleaseWaitTime);
    t.Field("TriggerOnce", &Button::TriggerOnce);
    t.Field("buttonMesh", &Button::buttonMesh);
}

void Button::OnCreate()
{
    _animator = GetComponent<platform::Animator>();
    _particles.clear();
    for (platform::ParticleSystem* p : Owner().GetComponentsInChildren<platform::ParticleSystem>(true))
        _particles.emplace_back(p);
}

bool Button::IsAtRest() const
{
    const platform::Animator* animator = _animator.Get();
    if (!animator || animator->GetCurrentStateName().empty())
        return true;
    return animator->GetCurrentStateName() == IDLE_STATE;
}

void Button::OnTriggerEnter(platform::Collider& other)
{
    if (TriggerOnce && _isTriggered)
        return;
    if (!other.Owner().CompareTag(Tag))
        return;
    if (!IsAtRest())
        return;
    // Set after the three checks, so a wrong tag or a busy animator does not use up a TriggerOnce
    // button.
    _isTriggered = true;
    StartRoutine(ButtonPressRoutine());
}

platform::Routine Button::ButtonPressRoutine()
{
    if (_animator)
        _animator->SetTrigger(PressTrigger);
    // The actions run before the effects and may destroy objects, which is why the particle and
    // mesh references are tested after this call.
    ActionsToTrigger.Invoke();
    for (const auto& p : _particles)
        if (p)
            p->Play();
    if (buttonMesh)
        platform::Tween::Color(*buttonMesh, PRESSED_COLOR, GREY_OUT_SECONDS);
    co_await platform::Wait(ReleaseWaitTime);
}

}  // namespace Rolvand::Scripts::InGame
