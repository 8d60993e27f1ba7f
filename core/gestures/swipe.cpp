/*
 * Samples pointer movement while the pointer is held and reduces it to one direction on release.
 * CheckSwipe averages the samples into a velocity and tests its speed; LetItSwipe converts that
 * velocity to an angle and searches the windows of the current swipe type. The outcome is left in
 * swipeEventData and a flag, which Update reads last, so the event goes out in the same call.
 */
#include "core/gestures/swipe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "core/gestures/joystick.h"
#include "platform/input/input.h"
#include "platform/base/time.h"

namespace Pelmora::Core {
namespace {

const Swipe::Callback& NoOp()
{
    static const Swipe::Callback noOp = [](SwipeEventData) {};
    return noOp;
}

struct Window {
    Direction direction;
    float centre;
};

constexpr Window UP{Direction::Up, 90}, DOWN{Direction::Down, 270}, LEFT{Direction::Left, 180},
    RIGHT{Direction::Right, 0}, UP_RIGHT{Direction::UpRight, 45}, UP_LEFT{Direction::UpLeft, 135},
    DOWN_LEFT{Direction::DownLeft, 225}, DOWN_RIGHT{Direction::DownRight, 315};

bool InWindow(const Window& w, float angle, float t)
{
    // This window straddles the wrap at 360: with t = 20, both 350 and 10 match, while 340 does
    // not.
    if (w.direction == Direction::Right)
        return angle < t || angle > 360.0f - t;
    return angle > w.centre - t && angle < w.centre + t;
}

}  // namespace

Swipe::Swipe(float angleThreshold, SwipeType swipeType, float distanceThreshold)
    : _angleThreshold(angleThreshold), _distanceThreshold(distanceThreshold), _swipeType(swipeType)
{
    SwipeEventHandler.push_back(NoOp());
}

void Swipe::SetSwipe(float angleThreshold, SwipeType swipeType, float distanceThreshold)
{
    _angleThreshold = angleThreshold;
    _swipeType = swipeType;
    _distanceThreshold = distanceThreshold;
    DeltaPositionTimes.clear();
}

void Swipe::CreateQueue(int posCount) { _posCount = posCount; }

void Swipe::AddSwipeEvent(Callback swipeEvent) { detail::Register(*this, SwipeEventHandler, std::move(swipeEvent)); }

void Swipe::Update()
{
    using platform::Input;
    // Seeds the first sample, which would otherwise measure from the end of the previous stroke.
    if (Input::PointerDown())
        _lastPosition = Input::PointerPosition();
    if (Input::PointerHeld()) {
        _firstPosition = _lastPosition;
        _lastPosition = Input::PointerPosition();
        _deltaPositionOneShot = _lastPosition - _firstPosition;
        // Makes room before appending, in a loop because CreateQueue may have lowered the count by
        // several. A count of zero or less still leaves the newest sample.
        while (!DeltaPositionTimes.empty() && static_cast<int>(DeltaPositionTimes.size()) >= _posCount)
            DeltaPositionTimes.pop_front();
        DeltaPositionTimes.emplace_back(_deltaPositionOneShot, platform::Time::DeltaTime());
    }
    if (Input::PointerUp()) {
        CheckSwipe();
        DeltaPositionTimes.clear();
    }
    if (_isSwipeTriggered) {
        // Cleared after the raise: a throwing listener leaves it set, and the swipe is raised again next frame.
        detail::Raise(SwipeEventHandler, swipeEventData);
        _isSwipeTriggered = false;
    }
}

void Swipe::CheckSwipe()
{
    glm::vec2 s(0.0f);
    float t = 0.0f;
    for (const DeltaPositionTime& sample : DeltaPositionTimes) {
        s += sample.deltaPosition;
        t += sample.positionTime;
    }
    // No samples means t is 0, which must not reach the division. Ten samples of 12 pixels lasting
    // 0.016 each give 120 / 0.16 = 750, the speed compared with the threshold.
    if (t > 0.0f && _distanceThreshold <= glm::length(s) / t)
        LetItSwipe(s / t);
}

void Swipe::LetItSwipe(glm::vec2 deltaPosition)
{
    const int type = static_cast<int>(_swipeType);
    // The value indexes both tables below, so anything outside them is turned away first.
    if (type < 0 || type > 3)
        return;
    static constexpr float CAPS[] = {80.0f, 80.0f, 40.0f, 20.0f};
    // A threshold of 30 becomes 20 for EightWay; with centres 45 degrees apart, that leaves gaps
    // of 5 degrees.
    _angleThreshold = std::min(_angleThreshold, CAPS[type]);

    const glm::vec2 u = detail::UnitOrZero(deltaPosition);
    // A standing pointer has no direction; it counts as no swipe.
    if (u == glm::vec2(0.0f)) {
        _isSwipeTriggered = false;
        return;
    }
    // atan2 yields -180 to 180, while the centres run from 0 to 315: straight down comes out as
    // -90 and becomes 270.
    float angle = std::atan2(u.y, u.x) * 180.0f / std::numbers::pi_v<float>;
    if (angle < 0.0f)
        angle += 360.0f;

    // Rows follow the numeric order of SwipeType, as CAPS does; a new type needs an entry in both.
    static const std::vector<Window> WINDOWS[] = {
        {UP, DOWN},
        {LEFT, RIGHT},
        {UP, DOWN, LEFT, RIGHT},
        {UP, DOWN, LEFT, RIGHT, UP_RIGHT, UP_LEFT, DOWN_LEFT, DOWN_RIGHT},
    };
    for (const Window& w : WINDOWS[type])
        if (InWindow(w, angle, _angleThreshold)) {
            swipeEventData.Dir = w.direction;
            swipeEventData.DeltaPosition = u;
            _isSwipeTriggered = true;
            return;
        }
    _isSwipeTriggered = false;
}

}  // namespace Pelmora::Core
