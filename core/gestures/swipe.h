#pragma once

#include <deque>
#include <functional>

#include <glm/vec2.hpp>

#include "core/gestures/i_gesture_event.h"

namespace Pelmora::Core {

enum class SwipeType { UpDown = 0, LeftRight = 1, FourWay = 2, EightWay = 3 };

enum class Direction { Up = 0, Right = 1, Down = 2, Left = 3, UpLeft = 4, DownLeft = 5, DownRight = 6, UpRight = 7 };

struct SwipeEventData : IGestureEventData {
    Direction Dir = Direction::Up;
    glm::vec2 DeltaPosition{0.0f};  // unit vector of the average velocity, screen axes
};

// Quick strokes: keeps the pointer movement of the last posCount frames, and at release turns its average
// velocity into one direction of the swipe type's set, each with a window of ±angleThreshold degrees.
//
// Requirements:
// - The angle threshold is lowered to the type's cap (80 for UpDown and LeftRight, 40 for FourWay, 20 for
//   EightWay) whenever a stroke passes the speed test, and stays lowered, so the windows never overlap.
// - Windows are open intervals; between them a stroke is no swipe.
// - A recognised swipe is raised once, in the frame of the release.
class Swipe final : public IGestureEvent {
public:
    using Callback = std::function<void(SwipeEventData)>;

    struct DeltaPositionTime {
        DeltaPositionTime(glm::vec2 pos, float time) : deltaPosition(pos), positionTime(time) {}
        glm::vec2 deltaPosition;  // pixels moved during one frame
        float positionTime;       // that frame's duration
    };

    Swipe(float angleThreshold, SwipeType swipeType, float distanceThreshold);

    GestureListeners<SwipeEventData> SwipeEventHandler;
    SwipeEventData swipeEventData;
    std::deque<DeltaPositionTime> DeltaPositionTimes;

    // Drops the samples collected so far.
    void SetSwipe(float angleThreshold, SwipeType swipeType, float distanceThreshold);
    // Changes the window length used from the next sample on.
    void CreateQueue(int posCount);
    void CheckSwipe();
    void AddSwipeEvent(Callback swipeEvent);
    void Update() override;

    float AngleThreshold() const { return _angleThreshold; }
    float DistanceThreshold() const { return _distanceThreshold; }
    SwipeType GetSwipeType() const { return _swipeType; }
    int PosCount() const { return _posCount; }

private:
    void LetItSwipe(glm::vec2 deltaPosition);

    bool _isSwipeTriggered = false;
    glm::vec2 _deltaPositionOneShot{0.0f};
    glm::vec2 _firstPosition{0.0f};
    glm::vec2 _lastPosition{0.0f};
    float _angleThreshold = 20.0f;
    float _distanceThreshold = 0.0f;
    SwipeType _swipeType = SwipeType::LeftRight;
    int _posCount = 10;
};

}  // namespace Pelmora::Core
