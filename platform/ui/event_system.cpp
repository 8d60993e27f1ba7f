/*
 * Turns the pointer's state in each UiEvents stage into calls on one handler. The stage first
 * refreshes what lies under the pointer; a press then chooses the handler, which `_pressed` keeps
 * until the release, so drags and the release reach it even when the pointer has moved elsewhere.
 */
#include "platform/ui/event_system.h"

#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/ui_system.h"

namespace platform {

EventSystem::EventSystem(Runtime& runtime) : _runtime(runtime), _ui(runtime.Service<UiSystem>())
{
    runtime.Attach(FrameStage::UiEvents, *this);
}

EventSystem::~EventSystem() { _runtime.Detach(*this); }

EventSystem* EventSystem::Current() { return Runtime::Exists() ? Runtime::Current().FindService<EventSystem>() : nullptr; }

SceneObject* EventSystem::CurrentSelected()
{
    const EventSystem* events = Current();
    return events ? events->Selected() : nullptr;
}

SceneObject* EventSystem::Raycast(glm::vec2 screen) const
{
    Component* hit = _ui.HitAt(screen);
    return hit ? &hit->Owner() : nullptr;
}

UiPointerHandler* FindPointerHandler(SceneObject* object)
{
    for (Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent())
        for (const auto& c : t->Owner().Components()) {
            const UiRole& role = UiRoleOf(*c);
            // `behaviour` is tested before the static_cast, which is valid only for a Behaviour. A
            // disabled handler is passed over, and the search goes on to the ancestors.
            if (role.handler && role.behaviour && static_cast<const Behaviour*>(c.get())->IsActiveAndEnabled())
                return dynamic_cast<UiPointerHandler*>(c.get());
        }
    return nullptr;
}

namespace {

Component* AsComponent(UiPointerHandler* handler) { return dynamic_cast<Component*>(handler); }

}  // namespace

void EventSystem::RunStage(FrameStage stage)
{
    if (stage != FrameStage::UiEvents)
        return;
    const glm::vec2 position = Input::PointerPosition();
    const bool down = Input::PointerDown(), held = Input::PointerHeld(), up = Input::PointerUp();
    // Comes before the early return, so PointerOver() also follows a pointer that merely hovers.
    _over = Raycast(position);
    if (!down && !held && !up)
        return;
    UiPointerHandler* overHandler = FindPointerHandler(_over.Get());

    if (down) {
        // The selection changes before OnPointerDown runs, so a handler that calls SetSelected
        // there has the last word.
        _selected = overHandler && overHandler->IsSelectable() && overHandler->IsInteractable()
                        ? &AsComponent(overHandler)->Owner()
                        : nullptr;
        _pressed = AsComponent(overHandler);
        if (overHandler)
            overHandler->OnPointerDown(position);
    }
    // A handler may have been destroyed or switched off by what its own press did.
    auto* pressed = dynamic_cast<UiPointerHandler*>(_pressed.Get());
    if (pressed && !dynamic_cast<const Behaviour&>(*_pressed.Get()).IsActiveAndEnabled())
        pressed = nullptr;
    // A handler switched off during its press gets no OnPointerUp; it has to clean up by itself,
    // as the joystick does in OnDisable.
    if (!pressed) {
        _pressed.Reset();
        return;
    }
    if (held && !down)
        pressed->OnPointerDrag(position, overHandler == pressed);
    if (up) {
        // Cleared first, so no press is pending while the handler runs. `over` compares handlers
        // rather than hit objects: a release on another graphic of the same button still counts.
        _pressed.Reset();
        pressed->OnPointerUp(position, overHandler == pressed);
    }
}

}  // namespace platform
