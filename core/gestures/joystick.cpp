/*
 * Follows a pointer press as a virtual stick and reports its deflection to listeners. Update
 * maintains the centre and the offset from press, hold and release, then the offset's length
 * decides whether Invoke fills the record and raises it. The diagonal and unit-vector helpers here
 * also serve the drag and swipe recognizers.
 */
#include "core/gestures/joystick.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

#include "platform/input/input.h"

namespace Pelmora::Core {
namespace detail {

float ScreenDiagonal()
{
    // 64-bit values keep the squares from overflowing; 1920 × 1080 sums to 4852800, a diagonal of
    // about 2203.
    const std::int64_t w = platform::Input::ScreenWidth();
    const std::int64_t h = platform::Input::ScreenHeight();
    return std::sqrt(static_cast<float>(w * w + h * h));
}

glm::vec2 UnitOrZero(glm::vec2 v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec2(0.0f);
}

}  // namespace detail

namespace {
const JoyStick::Callback& NoOp()
{
    static const JoyStick::Callback noOp = [](JoystickEventData) {};
    return noOp;
}
}  // namespace

JoyStick::JoyStick(float joystickRange, float threshold)
{
    JoystickEventHandler.push_back(NoOp());
    // Must precede SetJoyStick, which scales both arguments by it.
    _screenResolutionMagnitude = detail::ScreenDiagonal();
    SetJoyStick(joystickRange, threshold);
}

void JoyStick::SetJoyStick(float joystickRange, float threshold)
{
    _joystickRange = _screenResolutionMagnitude * joystickRange;
    _threshHold = _screenResolutionMagnitude * threshold * 0.1f;
}

void JoyStick::AddJoystickEvent(Callback joystickEvent)
{
    detail::Register(*this, JoystickEventHandler, std::move(joystickEvent));
}

void JoyStick::Update()
{
    using platform::Input;
    const glm::vec2 pointer = Input::PointerPosition();
    if (Input::PointerDown()) {
        _joystickCenter = pointer;
        _currentIndicatorPosition = pointer;
        _isJoystickPlaced = true;
    }
    // Without a press seen first, the centre would still be the default origin.
    if (Input::PointerHeld() && _isJoystickPlaced) {
        _currentIndicatorPosition = pointer;
        _deltaPosition = pointer - _joystickCenter;
        const float length = glm::length(_deltaPosition);
        // With a range of 100 and the pointer 130 to the right, the centre moves 30 right and the
        // offset becomes 100.
        if (length > _joystickRange) {
            // Dragged after the pointer, so that the pointer lies on the rim.
            _joystickCenter += detail::UnitOrZero(_deltaPosition) * (length - _joystickRange);
            _deltaPosition = _currentIndicatorPosition - _joystickCenter;
        }
    }
    if (Input::PointerUp()) {
        _currentIndicatorPosition = _joystickCenter;
        // Listeners get one event with a zero offset; any positive threshold then fails the test
        // below, so the release is not raised twice.
        _deltaPosition = glm::vec2(0.0f);
        Invoke();
    }
    _isJoystickTriggered = glm::length(_deltaPosition) >= _threshHold;
    if (_isJoystickTriggered)
        Invoke();
}

void JoyStick::Invoke()
{
    _joystickEventData.JoystickCenter = _joystickCenter;
    // An offset of (30, 40) with range 100 has length 50 and gives (0.3, 0.4).
    _joystickEventData.PositionDifference =
        detail::UnitOrZero(_deltaPosition) * (std::min(glm::length(_deltaPosition), _joystickRange) / _joystickRange);
    _joystickEventData.JoystickRange = _joystickRange;
    detail::Raise(JoystickEventHandler, _joystickEventData);
}

}  // namespace Pelmora::Core
