/*
 * Reads the clocks from one shared state that is filled in elsewhere; the time scale is the only
 * value set here.
 */
#include "platform/base/time.h"

#include <algorithm>

namespace platform {

detail::TimeState& detail::Clock()
{
    static TimeState state;
    return state;
}

float Time::DeltaTime()
{
    const auto& c = detail::Clock();
    return c.inPhysicsStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::UnscaledDeltaTime() { return detail::Clock().unscaledDeltaTime; }
float Time::FixedDeltaTime() { return detail::Clock().fixedDeltaTime; }
// The clock itself stays a double; only the returned copy loses precision.
float Time::Now() { return static_cast<float>(detail::Clock().now); }
float Time::RealTime() { return static_cast<float>(detail::Clock().realTime); }
float Time::TimeScale() { return detail::Clock().timeScale; }
// A negative scale becomes 0, and so does NaN, because std::max returns its first argument when
// the comparison fails.
void Time::SetTimeScale(float scale) { detail::Clock().timeScale = std::max(0.0f, scale); }
std::int64_t Time::FrameCount() { return detail::Clock().frameCount; }

}  // namespace platform
