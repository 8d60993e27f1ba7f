#pragma once

#include <glm/vec2.hpp>

namespace platform {

// What the event system talks to: a component (a button, the joystick) that takes the presses landing on its
// object or on anything below it. The nearest handler above the hit graphic that is active and enabled takes
// the press, even when it then ignores it (a button that is not interactable swallows the press; it does not
// go on to a handler further up).
//
// Requirements: a handler is a Behaviour; the calls come from the UiEvents stage of the frame, one pointer.
class UiPointerHandler {
public:
    virtual ~UiPointerHandler() = default;

    // Whether a press on it makes its object the selected UI object (when it also takes input now).
    virtual bool IsSelectable() const { return false; }
    virtual bool IsInteractable() const { return true; }
    // Whether its own rectangle catches presses without a graphic (an invisible joystick area).
    virtual bool HitsOwnRect() const { return false; }

    virtual void OnPointerDown(glm::vec2 screen) {}
    // Every frame while the pressed pointer is held; `over` says whether it is still over this handler.
    virtual void OnPointerDrag(glm::vec2 screen, bool over) {}
    // `over`: released over this handler, which for a button is a click.
    virtual void OnPointerUp(glm::vec2 screen, bool over) {}
};

}  // namespace platform
