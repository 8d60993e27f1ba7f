#pragma once

#include <cstdint>

namespace platform {

// The clocks of the running frame. Game time (DeltaTime, Now) follows the time scale; real time does not.
// Inside OnPhysicsStep, DeltaTime() is the physics step.
class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static float Now();
    static float RealTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static std::int64_t FrameCount();
};

namespace detail {
struct TimeState {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    double now = 0.0;
    double realTime = 0.0;
    float timeScale = 1.0f;
    std::int64_t frameCount = 0;
    bool inPhysicsStep = false;
};
TimeState& Clock();
}  // namespace detail

}  // namespace platform
