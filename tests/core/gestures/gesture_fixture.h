/*
 * Drives pointer gestures against a simulated screen and collects the events they raise, each
 * pointer action being followed by a world step so that the recognizers get a frame in which to
 * see it.
 */
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include <glm/vec2.hpp>

#include "core/gestures/gesture.h"
#include "tests/support/test_world.h"

namespace core_tests {

// A 1080 × 1920 screen, 60 frames a second, and a finger.
struct GestureFixture {
    rolvand::testing::TestWorld world;

    static float Diagonal() { return std::sqrt(1080.0f * 1080.0f + 1920.0f * 1920.0f); }
    float Dt() const { return world.FrameTime(); }

    void Press(glm::vec2 p) { world.Pointer().Press(p); world.Step(); }
    void MoveTo(glm::vec2 p) { world.Pointer().MoveTo(p); world.Step(); }
    void Release() { world.Pointer().Release(); world.Step(); }
    void Idle(int frames = 1) { world.Step(frames); }
};

// Collects what a recognizer raises.
template <class Data>
struct Recorder {
    std::vector<Data> events;
    // The listener keeps a raw pointer to this recorder, so the recorder must stay in place and
    // alive for as long as the hub can still raise events.
    auto Listener() { return [this](Data d) { events.push_back(d); }; }
    std::size_t TakeCount()
    {
        const std::size_t n = events.size();
        events.clear();
        return n;
    }
};

inline glm::vec2 AtAngle(float degrees, float length)
{
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    return {std::cos(r) * length, std::sin(r) * length};
}

}  // namespace core_tests
