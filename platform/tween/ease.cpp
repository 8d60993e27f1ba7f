/*
 * Turns a fraction of elapsed time into an eased fraction, with one closed formula per Ease. The
 * input is clamped first, and the formulas rely on that range. Nothing is remembered between
 * calls. In-out curves that switch formula do so at t = 0.5, where both halves give 0.5.
 */
#include "platform/tween/ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float BACK = 1.70158f;
constexpr float BACK_IN_OUT = BACK * 1.525f;

// Four parabolas of the same steepness, joined where each reaches 1. The offsets inside the
// squares place each low point and the added constants set its height: 0, 0.75, 0.9375, then
// 0.984375. Since d * d equals n, the first piece ends at exactly n / (d * d) = 1.
float OutBounce(float t)
{
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d)
        return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    // At t = 1 this leaves 0.125 / d, whose square times n is 0.015625, so the last piece also
    // ends on 1.
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float EaseValue(Ease ease, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    // Runs from -1 to 0, so powers of u describe a curve settling at the end. For InOutQuad at t =
    // 0.75, u is -0.25 and the result is 1 - 2 * 0.0625 = 0.875.
    const float u = t - 1.0f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * u * u;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return u * u * u + 1.0f;
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 4.0f * u * u * u + 1.0f;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1.0f - u * u * u * u;
    case Ease::InOutQuart: return t < 0.5f ? 8.0f * t * t * t * t : 1.0f - 8.0f * u * u * u * u;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1.0f + u * u * u * u * u;
    case Ease::InOutQuint: return t < 0.5f ? 16.0f * t * t * t * t * t : 1.0f + 16.0f * u * u * u * u * u;
    case Ease::InSine: return 1.0f - std::cos(t * PI / 2.0f);
    case Ease::OutSine: return std::sin(t * PI / 2.0f);
    case Ease::InOutSine: return -(std::cos(PI * t) - 1.0f) / 2.0f;
    // The exponential curves only approach their ends, so the ends are set exactly.
    case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * u);
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        if (t <= 0.0f || t >= 1.0f)
            return t;
        return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    // The clamp keeps the value under the root from going negative, here and in the other circular
    // curves.
    case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc: return std::sqrt(1.0f - u * u);
    case Ease::InOutCirc:
        return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                        : (std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f)) + 1.0f) / 2.0f;
    // The subtracted square wins early on, so the curve dips below 0 first: about -0.088 at t =
    // 0.5.
    case Ease::InBack: return (BACK + 1.0f) * t * t * t - BACK * t * t;
    case Ease::OutBack: return 1.0f + (BACK + 1.0f) * u * u * u + BACK * u * u;
    case Ease::InOutBack: {
        const float s = 2.0f * t;
        if (t < 0.5f)
            return s * s * ((BACK_IN_OUT + 1.0f) * s - BACK_IN_OUT) / 2.0f;
        const float v = s - 2.0f;
        return (v * v * ((BACK_IN_OUT + 1.0f) * v + BACK_IN_OUT) + 2.0f) / 2.0f;
    }
    case Ease::InElastic:
        if (t <= 0.0f || t >= 1.0f)
            return t;
        return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * (2.0f * PI / 3.0f));
    case Ease::OutElastic:
        if (t <= 0.0f || t >= 1.0f)
            return t;
        return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * PI / 3.0f)) + 1.0f;
    case Ease::InOutElastic: {
        if (t <= 0.0f || t >= 1.0f)
            return t;
        // At t = 0.5 this sine is -1, which makes both branches below give 0.5.
        const float s = std::sin((20.0f * t - 11.125f) * (2.0f * PI / 4.5f));
        return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) * s) / 2.0f
                        : (std::pow(2.0f, -20.0f * t + 10.0f) * s) / 2.0f + 1.0f;
    }
    // The bounce is played backwards and upside down, so one helper serves all three bounce
    // curves.
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
        return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
    }
    // Reached only by a value outside the enum, which is then treated as linear.
    return t;
}

}  // namespace platform
