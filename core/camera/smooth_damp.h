#pragma once

namespace Pelmora::Core {

// Moves `current` towards `goal` as a critically damped spring with smoothing time `smoothTime` (floored at
// 0.0001 s), without a speed limit, keeping its velocity in `velocity`. It never overshoots: a step that would
// pass the goal lands on it with zero velocity.
float SmoothDamp(float current, float goal, float& velocity, float smoothTime, float deltaTime);

}  // namespace Pelmora::Core
