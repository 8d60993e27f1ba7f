/*
 * Turns pointer events into clicks and keeps the target graphic's tint in step with the button's
 * state. A press records whether input was taken, drags track whether the pointer is still over,
 * and a release over the button goes on to Click, which checks again before calling anyone.
 */
#include "platform/ui/button.h"

#include "platform/scene/type_registry.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"

namespace platform {

void Button::Reflect(TypeBuilder<Button>& t)
{
    t.Field("Interactable", &Button::Interactable);
    t.Field("TargetGraphic", &Button::TargetGraphic);
    t.Field("NormalColor", &Button::NormalColor);
    t.Field("PressedColor", &Button::PressedColor);
    t.Field("DisabledColor", &Button::DisabledColor);
    t.Field("OnClick", &Button::OnClick);
    t.Method("SetInteractable", &Button::SetInteractable);
    t.Method("Click", &Button::Click);
}

void Button::SetInteractable(bool interactable)
{
    Interactable = interactable;
    ApplyTint();
}

bool Button::IsInteractable() const
{
    return Interactable && IsActiveAndEnabled() && GroupState::Of(Owner()).interactable;
}

void Button::Click()
{
    if (!IsInteractable())
        return;
    // Held by id: a click may destroy this button (a panel closing itself).
    const Ref<Button> self(this);
    OnClick.Invoke();
    if (self)
        _clicked.Raise();
}

void Button::OnPointerDown(glm::vec2)
{
    // Stays false when input was off at the press, so turning it on before the release gives no
    // click.
    _pressed = IsInteractable();
    _pointerOver = true;
    ApplyTint();
}

void Button::OnPointerDrag(glm::vec2, bool over)
{
    _pointerOver = over;
    ApplyTint();
}

void Button::OnPointerUp(glm::vec2, bool over)
{
    // Worked out before the flags are cleared; Click comes last because its callbacks may destroy
    // this button.
    const bool click = _pressed && over;
    _pressed = false;
    _pointerOver = false;
    ApplyTint();
    if (click)
        Click();
}

void Button::OnEnable() { ApplyTint(); }

void Button::OnDisable()
{
    _pressed = false;
    if (Graphic* target = Target())
        target->SetTint(Color::White());
}

// Interactable and the groups may change from anywhere; the tint is brought up to date before drawing.
void Button::OnLateFrame() { ApplyTint(); }

Graphic* Button::Target() const
{
    if (Graphic* set = TargetGraphic.Get())
        return set;
    return Owner().GetComponent<Graphic>();
}

void Button::ApplyTint()
{
    Graphic* target = Target();
    if (!target)
        return;
    // Tested first, so a button that loses input while held shows DisabledColor. Dragging off
    // shows NormalColor, but _pressed stays set, so dragging back shows PressedColor again.
    if (!IsInteractable())
        target->SetTint(DisabledColor);
    else if (_pressed && _pointerOver)
        target->SetTint(PressedColor);
    else
        target->SetTint(NormalColor);
}

}  // namespace platform
