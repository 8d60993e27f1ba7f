/*
 * Keeps a list of the fingers that are down and feeds Input from one of them, the primary. Each
 * change of primary goes through a release and then a press, so readers never see the pointer jump
 * between fingers while held.
 */
#include "platform/input/touch_pointer.h"

#include <algorithm>

#include "platform/input/input.h"

namespace platform {

void TouchPointer::FingerDown(std::int64_t finger, glm::vec2 position)
{
    const bool alone = _down.empty();
    _down.push_back({finger, alone});
    if (!_hasPrimary && (alone || Input::MultiTouchEnabled())) {
        _primary = finger;
        _hasPrimary = true;
        _last = position;
        Input::Feed(true, position);
    }
}

void TouchPointer::FingerMoved(std::int64_t finger, glm::vec2 position)
{
    if (_hasPrimary) {
        if (finger == _primary) {
            _last = position;
            Input::Feed(true, position);
        }
        // While a primary exists, moves of other fingers end here.
        return;
    }
    // The pointer's finger has lifted; with multi-touch on, a finger still down takes over.
    const auto it = std::find_if(_down.begin(), _down.end(), [&](const Finger& f) { return f.id == finger; });
    // A finger that is not in the list, such as one still moving after Cancel, cannot take over.
    if (it != _down.end() && (Input::MultiTouchEnabled() || it->landedAlone)) {
        _primary = finger;
        _hasPrimary = true;
        _last = position;
        Input::Feed(true, position);
    }
}

void TouchPointer::FingerUp(std::int64_t finger, glm::vec2 position)
{
    std::erase_if(_down, [&](const Finger& f) { return f.id == finger; });
    if (_hasPrimary && finger == _primary) {
        _hasPrimary = false;
        _last = position;
        Input::Feed(false, position);
    }
}

void TouchPointer::Cancel()
{
    _down.clear();
    if (_hasPrimary) {
        _hasPrimary = false;
        // A cancel brings no position, so the release happens at the last one fed.
        Input::Feed(false, _last);
    }
}

}  // namespace platform
