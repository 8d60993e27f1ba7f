#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace platform {

// Turns the fingers of a touch screen into the one pointer of Input: the first finger down is the pointer.
//
// Other fingers never move the pointer while it is held. With multi-touch on, a finger still down when the
// pointer's finger lifts takes over with a new press at its next move; with multi-touch off
// (Input::SetMultiTouchEnabled(false)) a finger that landed while another was down is ignored until it lifts.
// Positions are pixels from the bottom-left corner.
class TouchPointer {
public:
    void FingerDown(std::int64_t finger, glm::vec2 position);
    void FingerMoved(std::int64_t finger, glm::vec2 position);
    void FingerUp(std::int64_t finger, glm::vec2 position);
    // Every finger is gone (the window lost focus).
    void Cancel();

    bool HasPointer() const { return _hasPrimary; }

private:
    struct Finger {
        std::int64_t id;
        bool landedAlone;  // no other finger was down when it landed
    };
    std::vector<Finger> _down;
    std::int64_t _primary = 0;
    bool _hasPrimary = false;
    glm::vec2 _last{0.0f};
};

}  // namespace platform
