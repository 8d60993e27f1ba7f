#pragma once

namespace platform {

// Robert Penner's easing equations. OutQuad is the default of every tween that names no ease.
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The eased fraction for `t` in 0..1 (clamped). It is 0 at t = 0 and 1 at t = 1; Back and Elastic leave 0..1
// on the way.
float EaseValue(Ease ease, float t);

}  // namespace platform
