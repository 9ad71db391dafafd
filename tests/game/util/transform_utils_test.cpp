/*
 * Checks the arithmetic between percentages and world units for a view centred on the origin. The
 * fixture writes the camera values straight into the ScreenUtils statics, so no engine, scene or
 * camera is needed, and zeroes them afterwards because they would carry over into later tests.
 * Positions are shifted by half the view, while sizes are plain fractions of it.
 */
#include "game/util/transform_utils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/util/screen_utils.h"

namespace {

// The view of a camera with orthographicSize 5 and aspect 0.5: W = 5, H = 10.
struct PercentViewTest : ::testing::Test {
    PercentViewTest() {
        ScreenUtils::orthographicSize = 5;
        ScreenUtils::aspect = 0.5f;
    }
    ~PercentViewTest() override {
        ScreenUtils::orthographicSize = 0;
        ScreenUtils::aspect = 0;
    }
};

void ExpectVec2(Vec2 actual, Vec2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

TEST_F(PercentViewTest, ViewSizeComesFromTheCapturedCamera) {
    EXPECT_FLOAT_EQ(TransformUtils::ScreenWidth(), 5);
    EXPECT_FLOAT_EQ(TransformUtils::ScreenHeight(), 10);
    EXPECT_FLOAT_EQ(ScreenUtils::ScreenWidth(), 5);
    EXPECT_FLOAT_EQ(ScreenUtils::ScreenHeight(), 10);
}

TEST_F(PercentViewTest, PercentToXYCentresOnTheOrigin) {
    ExpectVec2(TransformUtils::PercentToXY(50, 50), {0, 0});
    ExpectVec2(TransformUtils::PercentToXY(0, 0), {-2.5f, -5});
    ExpectVec2(TransformUtils::PercentToXY(100, 100), {2.5f, 5});
    // Percentages are not clamped to 0..100: (-0.5 - 0.5) * 10 = -10, a full half view below the
    // bottom edge.
    ExpectVec2(TransformUtils::PercentToXY(50, -50), {0, -10});
    EXPECT_FLOAT_EQ(TransformUtils::PercentToX(100), 2.5f);
}

TEST_F(PercentViewTest, PositionsAndSizesConvertBackToPercent) {
    EXPECT_FLOAT_EQ(TransformUtils::XToPercent(2.5f), 100);
    EXPECT_FLOAT_EQ(TransformUtils::YToPercent(-5), 0);
    // The second argument replaces the captured view size: 5 / 20 + 0.5 is 75 %, where the view's
    // own height of 10 would give 100 %.
    EXPECT_FLOAT_EQ(TransformUtils::XToPercent(0, 20), 50);
    EXPECT_FLOAT_EQ(TransformUtils::YToPercent(5, 20), 75);
    EXPECT_FLOAT_EQ(TransformUtils::WidthToPercent(1), 20);
    EXPECT_FLOAT_EQ(TransformUtils::HeightToPercent(1), 10);
    // The values below 0 and above 100 show that neither direction clamps, since a clamp would
    // break the round trip.
    for (float p : {-50.0f, 0.0f, 12.5f, 50.0f, 100.0f, 150.0f}) {
        EXPECT_NEAR(TransformUtils::XToPercent(TransformUtils::PercentToX(p)), p, 1e-4f);
        EXPECT_NEAR(TransformUtils::YToPercent(TransformUtils::PercentToY(p)), p, 1e-4f);
    }
}

TEST_F(PercentViewTest, PercentToScaleIsAPartOfTheView) {
    ExpectVec2(TransformUtils::PercentToScale(20, 50), {1, 5});
    EXPECT_FLOAT_EQ(TransformUtils::PercentToScaleX(100), 5);
    EXPECT_FLOAT_EQ(TransformUtils::PercentToScaleY(10), 1);
}

}  // namespace
