#pragma once

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class OnScreenJoystick;
class Rigidbody;
}  // namespace platform

namespace Rolvand::Scripts::Character {
class Character;
}

namespace Pelmora::Rolvand {

// Turns the on-screen joystick's axes into the character's velocity and heading in every physics step, and
// carries the running speed that enemies stuck to the held ball slow down and a launch restores.
//
// Requirements:
// - Nothing is driven while the character is not player-controlled (knocked down, dead, level completed) or
//   when the scene has no on-screen joystick; the body's vertical velocity always belongs to the simulation.
// - With the stick released the heading turns back to world forward.
class DynamicJoystickMovement final : public platform::Behaviour {
public:
    // Authored.
    float InitialSpeed = 8.0f;       // units per second
    float InitialLerpSpeed = 20.0f;  // turning rate, per second

    static void Reflect(platform::TypeBuilder<DynamicJoystickMovement>& t);

    float Speed() const { return _speed; }
    float LerpSpeed() const { return _lerpSpeed; }

    void ResetSpeed();
    // Multiplies the running speed and the turning rate by `slowDownCounter`; successive calls multiply again.
    void SlowDown(float slowDownCounter);
    // Four times the base speed and turning rate, taken at once. Bound to a control, never called by the game.
    void IncreaseSpeed();

private:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

    platform::Ref<platform::OnScreenJoystick> _joystick;
    platform::Ref<::Rolvand::Scripts::Character::Character> _character;
    platform::Ref<platform::Rigidbody> _rb;
    float _lerpSpeed = 0.0f;
    float _speed = 0.0f;
};

}  // namespace Pelmora::Rolvand
