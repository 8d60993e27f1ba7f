/*
 * Turns one finger's press, drag and release into a stick direction. The press fixes the centre
 * where the finger lands, and `Follow` derives both the knob's place and `_value` from the offset
 * to that centre. `Release` serves the pointer coming up as well as OnDisable, so a joystick
 * switched off while held does not keep its last direction.
 */
#include "platform/ui/on_screen_joystick.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/scene/type_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace platform {

void OnScreenJoystick::Reflect(TypeBuilder<OnScreenJoystick>& t)
{
    t.Field("Base", &OnScreenJoystick::Base);
    t.Field("Knob", &OnScreenJoystick::Knob);
    t.Field("MovementRange", &OnScreenJoystick::MovementRange);
    t.Field("DeadZone", &OnScreenJoystick::DeadZone);
    t.Field("SnapX", &OnScreenJoystick::SnapX);
    t.Field("SnapY", &OnScreenJoystick::SnapY);
    t.Field("HideWhenReleased", &OnScreenJoystick::HideWhenReleased);
}

void OnScreenJoystick::OnEnable()
{
    // Covers the start, when no release has hidden the base yet.
    if (!_held && HideWhenReleased)
        ShowBase(false);
}

void OnScreenJoystick::OnDisable() { Release(); }

void OnScreenJoystick::ShowBase(bool shown)
{
    // The base is hidden by its own object, so a base placed on the joystick's object itself is never hidden:
    // that would switch the joystick off with it.
    if (RectTransform* base = Base.Get(); base && &base->Owner() != &Owner())
        base->Owner().SetActive(shown);
}

void OnScreenJoystick::OnPointerDown(glm::vec2 screen)
{
    _held = true;
    _center = screen;
    ShowBase(true);
    if (RectTransform* base = Base.Get())
        base->SetScreenPosition(screen);
    // Comes after the base has moved, since a knob parented to the base moves along with it. The
    // offset is zero here, so the knob is centred and the value is zero.
    Follow(screen);
}

void OnScreenJoystick::OnPointerDrag(glm::vec2 screen, bool) { Follow(screen); }

void OnScreenJoystick::OnPointerUp(glm::vec2, bool) { Release(); }

void OnScreenJoystick::Follow(glm::vec2 screen)
{
    const float pixelsPerUnit = RectTransform::GeometryOf(Owner()).PixelsPerUnit();
    // With range 120 at 2 pixels per unit this is 240; a finger 360 pixels to the right gives 1.5,
    // cut to 1, and the knob stops at 240. The floor prevents a division by zero.
    const float rangePixels = std::max(MovementRange * pixelsPerUnit, 1e-3f);
    glm::vec2 offset = (screen - _center) / rangePixels;
    const float length = glm::length(offset);
    if (length > 1.0f)
        offset /= length;
    if (RectTransform* knob = Knob.Get())
        knob->SetScreenPosition(_center + offset * rangePixels);

    // The knob has already moved: the dead zone silences only the value. Past it the value is not
    // rescaled, so with DeadZone 0.1 it starts at about 0.1.
    if (std::min(length, 1.0f) < DeadZone) {
        _value = glm::vec2(0.0f);
        return;
    }
    // 22.5° either side of an axis: tan(22.5°) of the other component.
    constexpr float TAN_22_5 = 0.41421356f;
    glm::vec2 value = offset;
    // Both snaps read `offset`, so neither affects the other. (0.3, 0.8) gives x = 0, as 0.3 is
    // below 0.8 × 0.414 = 0.331, and y = 1; (0.5, 0.5) gives (1, 1).
    if (SnapX)
        value.x = std::abs(offset.x) <= std::abs(offset.y) * TAN_22_5 ? 0.0f : (offset.x > 0.0f ? 1.0f : -1.0f);
    if (SnapY)
        value.y = std::abs(offset.y) <= std::abs(offset.x) * TAN_22_5 ? 0.0f : (offset.y > 0.0f ? 1.0f : -1.0f);
    _value = value;
}

void OnScreenJoystick::Release()
{
    _held = false;
    _value = glm::vec2(0.0f);
    // Done before the base is hidden: a knob below the base would be inactive afterwards and fail
    // this test.
    if (RectTransform* knob = Knob.Get(); knob && knob->Owner().ActiveInHierarchy())
        knob->SetScreenPosition(_center);
    if (HideWhenReleased)
        ShowBase(false);
}

}  // namespace platform
