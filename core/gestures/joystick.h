#pragma once

#include <functional>

#include <glm/vec2.hpp>

#include "core/gestures/i_gesture_event.h"

namespace Pelmora::Core {

struct JoystickEventData {
    // From the centre towards the pointer, of length min(distance, range) / range: inside the unit circle.
    glm::vec2 PositionDifference{0.0f};
    glm::vec2 JoystickCenter{0.0f};  // screen pixels
    float JoystickRange = 0.0f;      // screen pixels
};

// A virtual joystick: its centre is where the pointer went down, dragged along when the pointer goes farther
// than the range. Both constructor arguments are fractions of the screen diagonal (read once, here); the
// threshold counts in tenths of it.
class JoyStick final : public IGestureEvent {
public:
    using Callback = std::function<void(JoystickEventData)>;

    JoyStick(float joystickRange, float threshold);

    GestureListeners<JoystickEventData> JoystickEventHandler;

    void SetJoyStick(float joystickRange, float threshold);
    void AddJoystickEvent(Callback joystickEvent);
    void Update() override;

    const JoystickEventData& LastEventData() const { return _joystickEventData; }
    float ScreenResolutionMagnitude() const { return _screenResolutionMagnitude; }
    float JoystickRange() const { return _joystickRange; }
    float ThreshHold() const { return _threshHold; }
    glm::vec2 JoystickCenter() const { return _joystickCenter; }
    glm::vec2 CurrentIndicatorPosition() const { return _currentIndicatorPosition; }
    bool IsJoystickTriggered() const { return _isJoystickTriggered; }

private:
    void Invoke();

    JoystickEventData _joystickEventData;
    float _screenResolutionMagnitude = 0.0f;
    float _joystickRange = 0.0f;
    float _threshHold = 0.0f;
    glm::vec2 _joystickCenter{0.0f};
    glm::vec2 _deltaPosition{0.0f};
    glm::vec2 _currentIndicatorPosition{0.0f};
    bool _isJoystickPlaced = false;
    bool _isJoystickTriggered = false;
};

namespace detail {
// √(width² + height²) of the screen, the sum formed in integers.
float ScreenDiagonal();
// The unit vector of v, or zero for a zero vector.
glm::vec2 UnitOrZero(glm::vec2 v);
}  // namespace detail

}  // namespace Pelmora::Core
