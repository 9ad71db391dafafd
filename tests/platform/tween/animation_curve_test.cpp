/*
 * Checks how a curve turns a time into a value. Each test builds a curve from a helper or from a
 * list of keys, evaluates it at chosen times and compares the result with a number worked out by
 * hand. The four numbers of a key are its time, value, incoming slope and outgoing slope. Times
 * outside the keys, a curve without keys, keys sharing a time and infinite slopes have
 * expectations of their own.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/tween/animation_curve.h"

namespace {

TEST(AnimationCurve, LinearHelperIsAStraightLineClampedOutside) {
    AnimationCurve c = AnimationCurve::Linear(1, 10, 3, 20);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 10);
    EXPECT_FLOAT_EQ(c.Evaluate(1.5f), 12.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 15);
    EXPECT_FLOAT_EQ(c.Evaluate(3), 20);
    EXPECT_FLOAT_EQ(c.Evaluate(0), 10);
    EXPECT_FLOAT_EQ(c.Evaluate(100), 20);
    // NaN lies neither before nor after a key, yet it must give a finite answer, here the first
    // key's value.
    EXPECT_FLOAT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 10);
}

TEST(AnimationCurve, EaseInOutIsSmoothstep) {
    AnimationCurve c = AnimationCurve::EaseInOut(0, 0, 1, 1);
    for (float t = 0; t <= 1.0f; t += 0.125f) EXPECT_NEAR(c.Evaluate(t), t * t * (3 - 2 * t), 1e-6f) << t;
    // Scaled in time and value.
    AnimationCurve d = AnimationCurve::EaseInOut(2, 4, 4, 0);
    EXPECT_NEAR(d.Evaluate(3), 2, 1e-6f);
    // A quarter of the way in, smoothstep gives 0.0625 * 2.5 = 0.15625, so the value has fallen
    // from 4 to 3.375.
    EXPECT_NEAR(d.Evaluate(2.5f), 4 - 4 * 0.15625f, 1e-5f);
}

TEST(AnimationCurve, ConstantEmptyAndSingleKey) {
    EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 1, 0.7f).Evaluate(0.4f), 0.7f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0);
    AnimationCurve single{{0.5f, 3, 1, 1}};
    EXPECT_FLOAT_EQ(single.Evaluate(-1), 3);
    EXPECT_FLOAT_EQ(single.Evaluate(2), 3);
}

TEST(AnimationCurve, TangentsShapeTheSegment) {
    // Hermite: h10 * dt * m0 + h11 * dt * m1 on top of the value blend.
    AnimationCurve c{{0, 0, 0, 2}, {2, 1, -1, 0}};
    // Time 0.5 in a segment 2 long gives s = 0.25, and the sum below comes to 0.5625 + 0.15625 +
    // 0.09375 = 0.8125.
    const float s = 0.25f, dt = 2;
    const float h00 = 2 * s * s * s - 3 * s * s + 1, h10 = s * s * s - 2 * s * s + s;
    const float h01 = -2 * s * s * s + 3 * s * s, h11 = s * s * s - s * s;
    EXPECT_NEAR(c.Evaluate(0.5f), h00 * 0 + h10 * dt * 2 + h01 * 1 + h11 * dt * -1, 1e-6f);
    // The slope leaving the first key is its out-tangent.
    EXPECT_NEAR((c.Evaluate(1e-3f) - c.Evaluate(0)) / 1e-3f, 2, 0.01f);
}

TEST(AnimationCurve, KeysAreSortedAndMiddleKeysAreHit) {
    AnimationCurve c{{1, 0, 0, 0}, {0, 0, 0, 0}, {0.25f, 0.06f, 0, 0}, {0.75f, -0.06f, 0, 0}};
    ASSERT_EQ(c.Length(), 4u);
    EXPECT_FLOAT_EQ(c.Keys()[0].time, 0);
    EXPECT_FLOAT_EQ(c.Keys()[3].time, 1);
    EXPECT_FLOAT_EQ(c.Evaluate(0.25f), 0.06f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.75f), -0.06f);
    // With flat tangents at 0.06 and -0.06 the segment is symmetric, so it crosses zero halfway.
    EXPECT_NEAR(c.Evaluate(0.5f), 0, 1e-6f);
    c.AddKey({0.5f, 1, 0, 0});
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1);
}

TEST(AnimationCurve, InfiniteTangentHoldsTheLeftValue) {
    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurve c{{0, 1, 0, inf}, {1, 5, 0, 0}};
    EXPECT_FLOAT_EQ(c.Evaluate(0.99f), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 5);
}

TEST(AnimationCurve, KeysSharingATimeJumpWithoutDividingByZero) {
    AnimationCurve c{{0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}};
    EXPECT_FLOAT_EQ(c.Evaluate(0.49f), 0);
    // At the shared time itself the later of the two keys wins.
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 1);
}

}  // namespace
