/*
 * Computes easing progress with one closed formula per ease. Evaluate settles t at or beyond the
 * ends first, so the formulas see only values strictly between 0 and 1 and the end results are
 * exact whatever the rounding. Power eases share Pow and InOutPow, and the bounce eases are all
 * built from OutBounce.
 */
#include "platform/tween/easing.h"

#include <cmath>

#include "platform/core/vec.h"

namespace {
constexpr float BACK = 1.70158f;
constexpr float BACK_IN_OUT = BACK * 1.525f;
// Multiplies the sine arguments below. With t scaled by 10 one full swing takes 0.3 of the
// duration; ELASTIC_IN_OUT, with t scaled by 20, gives 0.225.
constexpr float ELASTIC = 2.0f * kPi / 3.0f;
constexpr float ELASTIC_IN_OUT = 2.0f * kPi / 4.5f;

// Four parabolas of equal steepness, each shifted to its own lowest point, meet at 1. The second
// spans 1/d to 2/d around 1.5/d: it dips to 0.75 and is back at 1 at both ends, since n *
// (0.5/d)^2 is 0.25.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Pow(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

// In-out from an in-ease of power n: the two halves meet at (0.5, 0.5).
float InOutPow(float t, int n) {
    // With n = 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875, so the second half mirrors the
    // first.
    return t < 0.5f ? Pow(2.0f * t, n) * 0.5f : 1.0f - Pow(2.0f - 2.0f * t, n) * 0.5f;
}
}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0)) return 0;  // also catches NaN
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) * 0.5f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return InOutPow(t, 2);
        case Ease::InCubic:
            return Pow(t, 3);
        case Ease::OutCubic:
            return 1.0f - Pow(1.0f - t, 3);
        case Ease::InOutCubic:
            return InOutPow(t, 3);
        case Ease::InQuart:
            return Pow(t, 4);
        case Ease::OutQuart:
            return 1.0f - Pow(1.0f - t, 4);
        case Ease::InOutQuart:
            return InOutPow(t, 4);
        case Ease::InQuint:
            return Pow(t, 5);
        case Ease::OutQuint:
            return 1.0f - Pow(1.0f - t, 5);
        case Ease::InOutQuint:
            return InOutPow(t, 5);
        // The exponential curves are shifted so that they meet 0 and 1 exactly.
        case Ease::InExpo:
            // The unshifted power is 0x1p-10 at t = 0; subtracting that and dividing by what
            // remains of the range stretches the curve back to 1.
            return (std::exp2(10.0f * t - 10.0f) - 0x1p-10f) / (1.0f - 0x1p-10f);
        case Ease::OutExpo:
            return (1.0f - std::exp2(-10.0f * t)) / (1.0f - 0x1p-10f);
        case Ease::InOutExpo:
            return t < 0.5f ? (std::exp2(20.0f * t - 10.0f) - 0x1p-10f) / (1.0f - 0x1p-10f) * 0.5f
                            : 1.0f - (std::exp2(10.0f - 20.0f * t) - 0x1p-10f) / (1.0f - 0x1p-10f) * 0.5f;
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) * 0.5f
                            : (std::sqrt(1.0f - Pow(2.0f - 2.0f * t, 2)) + 1.0f) * 0.5f;
        case Ease::InBack:
            // The result is negative until t passes BACK / (BACK + 1), about 0.63, which makes the
            // pull back before the start.
            return (BACK + 1.0f) * t * t * t - BACK * t * t;
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + (BACK + 1.0f) * u * u * u + BACK * u * u;
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                float u = 2.0f * t;
                return u * u * ((BACK_IN_OUT + 1.0f) * u - BACK_IN_OUT) * 0.5f;
            }
            // Here u runs from -1 to 0. Both halves give 0.5 at the middle, for any value of
            // BACK_IN_OUT.
            float u = 2.0f * t - 2.0f;
            return (u * u * ((BACK_IN_OUT + 1.0f) * u + BACK_IN_OUT) + 2.0f) * 0.5f;
        }
        case Ease::InElastic:
            // The offset 10.75 puts the sine at -1 when t = 1, so the curve arrives at 1; 0.75 in
            // OutElastic does the same at t = 0, so it leaves from 0.
            return -std::exp2(10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * ELASTIC);
        case Ease::OutElastic:
            return std::exp2(-10.0f * t) * std::sin((t * 10.0f - 0.75f) * ELASTIC) + 1.0f;
        case Ease::InOutElastic:
            // At t = 0.5 the sine is -1 and the power is 1, so both branches give 0.5 and join
            // without a jump.
            return t < 0.5f
                       ? -(std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * ELASTIC_IN_OUT)) *
                             0.5f
                       : std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * ELASTIC_IN_OUT) *
                                 0.5f +
                             1.0f;
        case Ease::InBounce:
            // Flips both time and value, so the small bounces come first.
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f
                            : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
    }
    // Reached only by a value that is no enumerator, which then eases linearly.
    return t;
}
