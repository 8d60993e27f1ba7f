/*
 * Turns the pointer state polled in Update into drag events. A press resets the timer, the
 * reference positions and the record. Held frames add time and, past the time threshold, measure
 * the movement since the last evaluated frame. A frame that moved far enough completes the record
 * and raises it to the listeners.
 */
#include "core/gestures/drag.h"

#include <glm/geometric.hpp>

#include "core/gestures/joystick.h"
#include "platform/input/input.h"
#include "platform/base/time.h"

namespace Pelmora::Core {
namespace {
const Drag::Callback& NoOp()
{
    static const Drag::Callback noOp = [](DragEventData) {};
    return noOp;
}
}  // namespace

Drag::Drag(float dragTimeThreshold, float dragDistanceThreshold)
{
    // Pushed directly, not through Register, so the listener count stays 0 until a real listener
    // is added.
    DragEventHandler.push_back(NoOp());
    _screenResolutionMagnitude = detail::ScreenDiagonal();
    _dragTimeThreshold = dragTimeThreshold;
    // On a 1920 × 1080 screen the diagonal is about 2203 pixels, so an argument of 0.01 gives
    // about 0.22 pixels.
    _dragDistanceThreshold = _screenResolutionMagnitude * dragDistanceThreshold * 0.01f;
}

void Drag::SetDrag(float dragTimeThreshold, float dragDistanceThreshold)
{
    _dragTimeThreshold = dragTimeThreshold;
    _dragDistanceThreshold = dragDistanceThreshold;
}

void Drag::AddDragEvent(Callback dragEvent) { detail::Register(*this, DragEventHandler, std::move(dragEvent)); }

void Drag::Update()
{
    using platform::Input;
    const glm::vec2 p = Input::PointerPosition();
    glm::vec2 d(0.0f);
    bool due = false;
    if (Input::PointerDown()) {
        _totalDragTime = 0.0f;
        _lastPosition = p;
        _pressedPosition = p;
        _dragEventData = DragEventData{};
    }
    if (Input::PointerHeld()) {
        _totalDragTime += platform::Time::DeltaTime();
        // Until this passes, _lastPosition stays at the press, so the first evaluated frame's
        // delta covers all movement since then.
        if (_totalDragTime > _dragTimeThreshold) {
            _dragEventData.CurrentDragState = DragStates::DragOn;
            d = p - _lastPosition;
            // Moves on whether or not this frame is raised, so a slow drag never adds up to an event.
            _lastPosition = p;
            due = glm::length(d) >= _dragDistanceThreshold;
        }
    }
    if (Input::PointerUp()) {
        _dragEventData.CurrentDragState = DragStates::DragEnded;
        _releasedPosition = p;
    }
    if (due) {
        _dragEventData.PressedPosition = _pressedPosition;
        _dragEventData.ReleasedPosition = _releasedPosition;
        _dragEventData.TotalDragTime = _totalDragTime;
        _dragEventData.CurrentPosition = p;
        _dragEventData.DeltaPosition = d;
        detail::Raise(DragEventHandler, _dragEventData);
    }
}

}  // namespace Pelmora::Core
