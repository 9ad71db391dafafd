#pragma once
// Easing functions: map normalised time (0..1) to progress. Every ease starts at 0 and ends at
// 1; back and elastic eases leave the range in between.

#include <cstdint>

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// The ease of every tween that names none: quadratic ease-out.
constexpr Ease kDefaultEase = Ease::OutQuad;

/// Number of values in Ease (for tables and tests).
constexpr int EASE_COUNT = static_cast<int>(Ease::InOutBounce) + 1;

/// Progress of the given ease at normalised time t; t is clamped to 0..1.
float Evaluate(Ease ease, float t);
