/*
 * Checks quaternion rotation against known axis turns, and compares rotations by the angle between
 * them, since different Euler triples can describe the same one.
 */
#include "platform/core/vec.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Quat, RotatesVectorsAboutEachAxis) {
    ExpectNear(Quat::AngleAxis(90, Vec3::Up()) * Vec3::Forward(), Vec3::Right());
    ExpectNear(Quat::AngleAxis(90, Vec3::Right()) * Vec3::Up(), Vec3::Forward());
    ExpectNear(Quat::AngleAxis(90, Vec3::Forward()) * Vec3::Right(), Vec3::Up());
}

TEST(Quat, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 180}, {80, 10, 0}, {0, 0, 0}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_NEAR(Quat::Angle(q, back), 0, 0.05) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Quat, SlerpFollowsTheShortArc) {
    // 350 degrees is the same heading as -10, so the middle of the short arc is 0; the long way
    // round would give 180.
    Quat a = Quat::AngleAxis(10, Vec3::Up()), b = Quat::AngleAxis(350, Vec3::Up());
    Quat mid = Quat::Slerp(a, b, 0.5f);
    EXPECT_NEAR(Quat::Angle(mid, Quat::Identity()), 0, 0.05);
}

}  // namespace
