/*
 * Links one character to touch input along two separate paths. OnCreate caches the sibling
 * components and hooks the gesture hub; after that, joystick events only move the picture, while
 * OnFrame polls for the release and fires. Each path checks IsPlayerControlled for itself, so
 * taking control away stops both.
 */
#include "game/player/player_input.h"

#include "core/gestures/gesture.h"
#include "core/movement/character_movement.h"
#include "game/player/character.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace Rolvand::Scripts::Character {

void PlayerInput::Reflect(platform::TypeBuilder<PlayerInput>& t)
{
    t.Field("JoystickTransform", &PlayerInput::JoystickTransform);
}

void PlayerInput::OnCreate()
{
    _character = GetComponent<Character>();
    _characterMovement = GetComponent<Pelmora::Core::CharacterMovement>();
    platform::Ref<PlayerInput> self(this);
    Pelmora::Core::Gesture::AddJoystickEvent([self](Pelmora::Core::JoystickEventData data) {
        if (PlayerInput* input = self.Get())
            input->OnJoystick(data);
    });
    Pelmora::Core::Gesture::Instance().SetJoystick(0.05f, 0.0f);
}

void PlayerInput::OnFrame()
{
    Character* character = _character.Get();
    if (!character || !character->IsPlayerControlled() || !Character::IsLaunchRelease())
        return;
    // The reset comes before Fire and is optional: an object without a CharacterMovement still
    // fires.
    if (_characterMovement)
        _characterMovement->ResetMovement();
    character->Fire();
}

void PlayerInput::OnJoystick(const Pelmora::Core::JoystickEventData& data)
{
    if (!_character || !_character->IsPlayerControlled())
        return;
    platform::RectTransform* picture = JoystickTransform.Get();
    if (!picture || !picture->Owner().ActiveInHierarchy())
        return;
    picture->SetScreenPosition(data.JoystickCenter);
    platform::Transform& t = picture->GetTransform();
    if (t.ChildCount() == 0)
        return;
    // The knob sits at the centre plus the offset scaled by the range: centre (200, 300),
    // difference (0.5, 0) and range 80 put it at (240, 300).
    if (auto* knob = t.GetChild(0)->Owner().GetComponent<platform::RectTransform>())
        knob->SetScreenPosition(data.JoystickCenter + data.PositionDifference * data.JoystickRange);
}

}  // namespace Rolvand::Scripts::Character
