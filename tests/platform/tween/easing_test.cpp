/*
 * Checks the easing functions, which map a time from 0 to 1 onto a progress value. The first tests
 * loop over the whole enum by index and verify what the eases share: fixed end points, no jumps
 * near them, and symmetry within a family. The later ones compare single eases with closed-form
 * numbers and check which of them may overshoot the range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/easing.h"

namespace {

Ease At(int i) {
    return static_cast<Ease>(i);
}

TEST(Easing, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < EASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(Evaluate(At(i), 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(At(i), 1.0f), 1.0f);
        // Outside the range the time is clamped.
        EXPECT_FLOAT_EQ(Evaluate(At(i), -0.5f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(At(i), 1.5f), 1.0f);
        // NaN counts as the start, so a broken time cannot spread into the animated value.
        EXPECT_FLOAT_EQ(Evaluate(At(i), NAN), 0.0f);
    }
}

TEST(Easing, EveryEaseIsContinuousNearItsEnds) {
    // A missing normalisation (the raw exponential curves) shows up as a jump at 0 or 1.
    for (int i = 0; i < EASE_COUNT; ++i) {
        SCOPED_TRACE(i);
        // The circular eases are vertical at one end, hence the tiny step.
        EXPECT_NEAR(Evaluate(At(i), 1e-7f), 0.0f, 6e-4f);
        // The circular ease-in sets the tolerance: one float step below 1 it is still about
        // sqrt(2.4e-7) = 4.9e-4 short of its end.
        EXPECT_NEAR(Evaluate(At(i), 1.0f - 1e-7f), 1.0f, 6e-4f);
    }
}

TEST(Easing, InIsTheMirrorOfOutAndInOutIsPointSymmetric) {
    // Families are laid out In, Out, InOut after Linear.
    for (int first = static_cast<int>(Ease::InSine); first < EASE_COUNT; first += 3) {
        Ease in = At(first), out = At(first + 1), inOut = At(first + 2);
        SCOPED_TRACE(first);
        for (float t = 0.05f; t < 1.0f; t += 0.05f) {
            EXPECT_NEAR(Evaluate(in, t), 1.0f - Evaluate(out, 1.0f - t), 2e-5f) << t;
            EXPECT_NEAR(Evaluate(inOut, t), 1.0f - Evaluate(inOut, 1.0f - t), 2e-5f) << t;
        }
        EXPECT_NEAR(Evaluate(inOut, 0.5f), 0.5f, 1e-5f);
    }
}

TEST(Easing, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked by hand from the formulas. InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and OutBounce
    // at 0.5 is 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625. OutExpo divides by 1 - 1/1024
    // because the raw curve stops just short of 1.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::InSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},
        {Ease::OutSine, 0.5f, std::sin(0.25f * 3.14159265f)},
        {Ease::InOutSine, 0.25f, (1.0f - std::cos(0.25f * 3.14159265f)) / 2},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // the first bounce touches the floor
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InCirc, 0.6f, 0.2f},
        {Ease::OutExpo, 0.5f, (1.0f - 1.0f / 32) / (1.0f - 1.0f / 1024)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << static_cast<int>(c.ease) << " at " << c.t;
}

TEST(Easing, BackAndElasticLeaveTheRangeOthersDoNot) {
    // Starting from 0 is enough, since the loop looks for a dip below 0 and for peaks above 1.
    float lowestBack = 0, highestOutBack = 0, highestOutElastic = 0;
    for (float t = 0; t <= 1.0f; t += 0.01f) {
        lowestBack = std::min(lowestBack, Evaluate(Ease::InBack, t));
        highestOutBack = std::max(highestOutBack, Evaluate(Ease::OutBack, t));
        highestOutElastic = std::max(highestOutElastic, Evaluate(Ease::OutElastic, t));
        for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::InOutCubic, Ease::OutExpo, Ease::OutBounce,
                       Ease::InOutSine}) {
            EXPECT_GE(Evaluate(e, t), -1e-6f);
            EXPECT_LE(Evaluate(e, t), 1.0f + 1e-6f);
        }
    }
    EXPECT_NEAR(lowestBack, -0.1f, 0.005f);  // the classic 10 % wind-up
    EXPECT_NEAR(highestOutBack, 1.1f, 0.005f);
    EXPECT_GT(highestOutElastic, 1.3f);
}

TEST(Easing, DefaultIsQuadraticEaseOut) {
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

}  // namespace
