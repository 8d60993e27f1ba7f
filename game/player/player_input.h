#pragma once

#include "platform/scene/type_registry.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace platform {
class RectTransform;
}

namespace Pelmora::Core {
class CharacterMovement;
struct JoystickEventData;
}  // namespace Pelmora::Core

namespace Rolvand::Scripts::Character {

class Character;

// Launches the ball when the finger is lifted, and keeps the joystick picture under the finger.
//
// Requirements:
// - It registers with the gesture hub of its own scene when it is created; the hub has no removal, so the
//   listener holds this component by Ref and does nothing once it is gone.
// - Nothing happens while the character is not player-controlled.
class PlayerInput final : public platform::Behaviour {
public:
    // Authored: the joystick picture; its first child is the knob.
    platform::Ref<platform::RectTransform> JoystickTransform;

    static void Reflect(platform::TypeBuilder<PlayerInput>& t);

private:
    void OnCreate() override;
    void OnFrame() override;
    void OnJoystick(const Pelmora::Core::JoystickEventData& data);

    platform::Ref<Character> _character;
    platform::Ref<Pelmora::Core::CharacterMovement> _characterMovement;
};

}  // namespace Rolvand::Scripts::Character
