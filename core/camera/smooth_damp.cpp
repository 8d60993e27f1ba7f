/*
 * Eases a value towards a goal one step at a time, with the caller keeping one velocity per
 * smoothed value between calls.
 */
#include "core/camera/smooth_damp.h"

#include <algorithm>

namespace Pelmora::Core {

float SmoothDamp(float current, float goal, float& velocity, float smoothTime, float deltaTime)
{
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A close fit of e^-x that stays stable for large steps.
    const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - goal;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * k;
    float result = goal + (change + temp) * k;
    // True when the step has reached or passed the goal from the side it started on; snapping
    // there prevents oscillation.
    if ((goal > current) == (result > goal)) {
        result = goal;
        velocity = deltaTime > 0.0f ? (result - goal) / deltaTime : 0.0f;
    }
    return result;
}

}  // namespace Pelmora::Core
