#pragma once

#include <glm/vec2.hpp>

#include "platform/runtime/runtime.h"
#include "platform/scene/ref.h"

namespace platform {

class Component;
class SceneObject;
class UiPointerHandler;
class UiSystem;

// The UI's pointer: what it hits, presses, clicks, and the selected UI object. A runtime service in the
// UiEvents stage, so everything it does in a frame happens before that frame's OnFrame of the behaviours.
//
// A frame:
// - The pointer went down: the topmost hittable element under it (graphics with RaycastTarget, in drawing
//   order, behind no group that stops raycasts) names an object; the nearest active pointer handler (a button,
//   the joystick) on it or above it takes the press. The selected object becomes that handler's object when it
//   is selectable and takes input now, and none otherwise (a press on an image that is no button, on a
//   disabled button, on empty screen).
// - Held: the pressed handler follows the pointer.
// - Went up: the pressed handler is told whether the pointer came up over it; a button clicks then.
class EventSystem final : public FrameService {
public:
    explicit EventSystem(Runtime& runtime);
    ~EventSystem() override;

    // The selected object of the current runtime's event system; null without one.
    static SceneObject* CurrentSelected();
    static EventSystem* Current();

    SceneObject* Selected() const { return _selected.Get(); }
    void SetSelected(SceneObject* object) { _selected = object; }

    // The object that the topmost hittable element at `screen` belongs to; null over nothing.
    SceneObject* Raycast(glm::vec2 screen) const;
    // What the pointer is over, as of this frame's UiEvents stage.
    SceneObject* PointerOver() const { return _over.Get(); }
    bool IsPointerOverUi() const { return PointerOver() != nullptr; }

    void RunStage(FrameStage stage) override;

private:
    Runtime& _runtime;
    UiSystem& _ui;
    Ref<SceneObject> _selected;
    Ref<SceneObject> _over;
    Ref<Component> _pressed;
};

// The handler that takes presses on `object`: its own or its nearest ancestor's, active and enabled.
UiPointerHandler* FindPointerHandler(SceneObject* object);

}  // namespace platform
