#pragma once

#include <functional>

#include "platform/scene/value_types.h"
#include "platform/base/event.h"
#include "platform/scene/behaviour.h"
#include "platform/ui/pointer_handler.h"

namespace platform {

class Graphic;

// A button: a press and a release over it (its object or anything below it) is a click, when it takes input
// both at the press and at the release. A click calls the authored OnClick list (target object, component,
// method, optional argument), then the listeners added in code, in the order they were added.
//
// It takes input when Interactable is on, it is active and enabled, and every canvas group above it lets input
// through. Its target graphic (the Graphic on its own object unless one is set) is tinted NormalColor,
// PressedColor while the pointer is held down over it, or DisabledColor while it takes no input.
class Button final : public Behaviour, public UiPointerHandler {
public:
    bool Interactable = true;
    Ref<Graphic> TargetGraphic;
    Color NormalColor = Color::White();
    Color PressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color DisabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    CallbackList OnClick;

    static void Reflect(TypeBuilder<Button>& t);

    void SetInteractable(bool interactable);
    bool IsInteractable() const override;
    bool IsPressed() const { return _pressed; }

    [[nodiscard]] Subscription AddListener(std::function<void()> listener) { return _clicked.Add(std::move(listener)); }
    void RemoveListener(Subscription& subscription) { subscription.Reset(); }
    Event<>& Clicked() { return _clicked; }
    // Clicks as a finger would (automation, tools), if it takes input.
    void Click();

    bool IsSelectable() const override { return true; }
    void OnPointerDown(glm::vec2 screen) override;
    void OnPointerDrag(glm::vec2 screen, bool over) override;
    void OnPointerUp(glm::vec2 screen, bool over) override;

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;
    Graphic* Target() const;
    void ApplyTint();

    Event<> _clicked;
    bool _pressed = false;
    bool _pointerOver = false;
};

}  // namespace platform
