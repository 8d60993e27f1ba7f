#pragma once

#include <glm/vec2.hpp>

#include "platform/scene/behaviour.h"
#include "platform/ui/pointer_handler.h"

namespace platform {

class RectTransform;

// A virtual stick. Its area is its own rectangle (no graphic needed); when a finger goes down inside it, the
// Base appears centred there with the Knob on it, and while the finger is held the knob follows it up to
// MovementRange canvas units from the centre. Horizontal() and Vertical() are the knob's offset as a fraction
// of that range (−1 … 1); both are 0 while the offset is shorter than DeadZone
// (a fraction of the range) and as soon as the finger comes up, when the knob goes back and the base hides.
// Without snapping the pair is never longer than 1.
//
// Snapping: with SnapX, Horizontal() is −1, 0 or 1: 0 within 22.5° of the vertical, else the sign of the
// offset; SnapY likewise for Vertical(). Both on give eight directions.
class OnScreenJoystick final : public Behaviour, public UiPointerHandler {
public:
    Ref<RectTransform> Base;
    Ref<RectTransform> Knob;
    float MovementRange = 120.0f;
    float DeadZone = 0.1f;
    bool SnapX = false;
    bool SnapY = false;
    bool HideWhenReleased = true;

    static void Reflect(TypeBuilder<OnScreenJoystick>& t);

    float Horizontal() const { return _value.x; }
    float Vertical() const { return _value.y; }
    glm::vec2 Direction() const { return _value; }
    bool IsHeld() const { return _held; }

    bool HitsOwnRect() const override { return true; }
    void OnPointerDown(glm::vec2 screen) override;
    void OnPointerDrag(glm::vec2 screen, bool over) override;
    void OnPointerUp(glm::vec2 screen, bool over) override;

private:
    void OnEnable() override;
    void OnDisable() override;
    void Follow(glm::vec2 screen);
    void Release();
    void ShowBase(bool shown);

    bool _held = false;
    glm::vec2 _center{0.0f};
    glm::vec2 _value{0.0f};
};

}  // namespace platform
