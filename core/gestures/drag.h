#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "core/gestures/i_gesture_event.h"

namespace Pelmora::Core {

enum class DragStates { DragStarted = 0, DragOn = 1, DragEnded = 2 };

struct DragEventData : IGestureEventData {
    glm::vec2 PressedPosition{0.0f};
    glm::vec2 ReleasedPosition{0.0f};  // where the pointer last went up (the previous press, during a press)
    glm::vec2 CurrentPosition{0.0f};
    glm::vec2 DeltaPosition{0.0f};     // movement since the last evaluated frame
    float TotalDragTime = 0.0f;
    DragStates CurrentDragState = DragStates::DragStarted;
};

// Pointer movement while held: once the press has lasted longer than dragTimeThreshold, every held frame whose
// movement reaches dragDistanceThreshold pixels is raised (always as DragOn). The release raises nothing.
class Drag final : public IGestureEvent {
public:
    using Callback = std::function<void(DragEventData)>;

    // The distance argument is a percentage of the screen diagonal.
    Drag(float dragTimeThreshold, float dragDistanceThreshold);

    GestureListeners<DragEventData> DragEventHandler;

    // Both unchanged: here the distance is in pixels.
    void SetDrag(float dragTimeThreshold, float dragDistanceThreshold);
    void AddDragEvent(Callback dragEvent);
    void Update() override;

    float DragTimeThreshold() const { return _dragTimeThreshold; }
    float DragDistanceThreshold() const { return _dragDistanceThreshold; }
    // The record as it stands; it records DragEnded at a release although nothing is raised then.
    const DragEventData& CurrentEventData() const { return _dragEventData; }

private:
    DragEventData _dragEventData;
    glm::vec2 _pressedPosition{0.0f};
    glm::vec2 _releasedPosition{0.0f};
    glm::vec2 _lastPosition{0.0f};
    float _screenResolutionMagnitude = 0.0f;
    float _totalDragTime = 0.0f;
    float _dragTimeThreshold = 0.0f;
    float _dragDistanceThreshold = 0.0f;
};

}  // namespace Pelmora::Core
