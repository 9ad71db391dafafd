/*
 * Checks the 4x4 matrix type against numbers worked by hand and against a second route to the same
 * result, such as a product of simple matrices or the general inverse. The tests also pin down the
 * conventions that callers rely on: points are multiplied on the right, +z points forward, and
 * clip space runs from -1 to 1 on each axis. Results are mostly compared through the ExpectNear
 * overloads, which allow for rounding.
 */
#include "platform/core/mat4.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A failure is reported at the line in this helper, not at the caller's, so the message adds the
// row and column.
void ExpectNear(const Mat4& a, const Mat4& b, float eps = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.At(r, c), b.At(r, c), eps) << "row " << r << ", column " << c;
}

// Turns about all three axes by different angles, so a swapped axis or a wrong sign shows in the
// results.
const Quat kTilt = Quat::Euler(30, -50, 70);

// The order of the factors matters in the last check: scaling (1, 1, 1) by 2 and then moving gives
// (3, 4, 5), while moving first would give (4, 6, 8).
TEST(Mat4, LayoutIsColumnMajorAndProductsApplyTheRightFactorFirst) {
    Mat4 a = Mat4::FromRows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(a.m[1], 5);  // row 1, column 0
    EXPECT_EQ(a.At(0, 3), 4);
    EXPECT_EQ(a.Column(2), (Vec4{3, 7, 11, 15}));
    Mat4 b = Mat4::FromRows(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0);
    // Worked by hand: b swaps columns 0-1 and 2-3 of a when on the right.
    EXPECT_EQ(a * b, Mat4::FromRows(2, 1, 4, 3, 6, 5, 8, 7, 10, 9, 12, 11, 14, 13, 16, 15));
    // Scale first, then move.
    ExpectNear((Mat4::Translate({1, 2, 3}) * Mat4::Scale({2, 2, 2})).PointToWorld({1, 1, 1}), {3, 4, 5});
}

TEST(Mat4, TrsScalesThenRotatesThenMoves) {
    struct Case {
        Vec3 t;
        Quat r;
        Vec3 s;
        Vec3 p;
    };
    const Case cases[] = {
        {{0, 0, 0}, Quat::AngleAxis(90, Vec3::Up()), {1, 1, 1}, {0, 0, 1}},
        {{1, -2, 3}, kTilt, {2, 0.5f, -3}, {0.3f, 4, -1}},
        {{5, 5, 5}, Quat::Euler(0, 0, 180), {0, 1, 1}, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        Mat4 m = Mat4::TRS(c.t, c.r, c.s);
        ExpectNear(m.PointToWorld(c.p), c.t + c.r * c.p.Scaled(c.s));
        // The translation must not reach a vector, so the expected value is the one above without
        // c.t.
        ExpectNear(m.TransformVector(c.p), c.r * c.p.Scaled(c.s));
        ExpectNear(m, Mat4::Translate(c.t) * Mat4::Rotate(c.r) * Mat4::Scale(c.s));
    }
    // Fixes the direction of positive angles: a quarter turn about up takes forward to right.
    ExpectNear(Mat4::Rotate(Quat::AngleAxis(90, Vec3::Up())).PointToWorld(Vec3::Forward()), Vec3::Right());
}

TEST(Mat4, InverseTimesItselfIsIdentity) {
    const Mat4 cases[] = {
        Mat4::TRS({1, -2, 3}, kTilt, {2, 0.5f, -3}),
        Mat4::Perspective(60, 1.5f, 0.3f, 1000),
        Mat4::Orthographic(-4, 6, -2, 3, 0.1f, 50),
        Mat4::LookAt({3, 4, 5}, {0, 1, 0}),
        Mat4::FromRows(2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -1, 3, 0, 2, 6),
    };
    for (const Mat4& m : cases) {
        std::optional<Mat4> inv = m.Inverse();
        // ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(inv);
        ExpectNear(m * *inv, Mat4::Identity());
        ExpectNear(*inv * m, Mat4::Identity());
    }
}

// The 4x4 example has its zero in the first row's third place, so three minors are enough: 2 * 92
// + 1 * 14 - 3 * 52 = 42.
TEST(Mat4, DeterminantsAndSingularMatrices) {
    EXPECT_NEAR(Mat4::Scale({2, 3, 4}).Determinant(), 24, 1e-4);
    EXPECT_NEAR(Mat4::TRS({9, 9, 9}, kTilt, {1, 1, 1}).Determinant(), 1, 1e-5);
    // Expanded along the first row.
    EXPECT_NEAR(Mat4::FromRows(2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -1, 3, 0, 2, 6).Determinant(), 42, 1e-3);
    EXPECT_FALSE(Mat4::Scale({1, 0, 1}).Inverse());
    // The second row is twice the first, so the determinant is 0 although no row or column is
    // empty.
    EXPECT_FALSE(Mat4::FromRows(1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1).Inverse());
    Mat4 huge = Mat4::Scale({1e-30f, 1e-30f, 1e-30f});
    EXPECT_FALSE(huge.Inverse());  // the inverse would overflow
}

TEST(Mat4, FastInversesMatchTheGeneralOne) {
    Mat4 rigid = Mat4::TRS({4, -1, 2}, kTilt, {1, 1, 1});
    // RigidInverse is only compared for a scale of 1; the scaled case below goes through
    // InverseTRS.
    ExpectNear(rigid.RigidInverse(), *rigid.Inverse());
    Vec3 t{1, 2, 3}, s{2, -0.5f, 4};
    ExpectNear(Mat4::InverseTRS(t, kTilt, s), *Mat4::TRS(t, kTilt, s).Inverse());
    // A flattened axis comes back as 0 rather than infinity; the others still invert.
    Mat4 flat = Mat4::InverseTRS({1, 1, 1}, Quat::Identity(), {2, 0, 1});
    // Less the translation the point is (4, 6, 2); x is halved to 2, the flattened y gives 0 and z
    // stays 2.
    ExpectNear(flat.PointToWorld({5, 7, 3}), {2, 0, 2});
}

TEST(Mat4, PerspectiveMapsTheFrustumToTheClipCube) {
    // 90 degrees: the top edge is where y equals the distance.
    Mat4 p = Mat4::Perspective(90, 2, 1, 100);
    ExpectNear(p.ProjectPoint({0, 0, 1}), {0, 0, -1});
    ExpectNear(p.ProjectPoint({0, 0, 100}), {0, 0, 1});
    // At distance 10 the half height is 10 and, with an aspect of 2, the half width is 20, so this
    // point is a corner. Depth is not linear in distance, so z is taken from a point on the axis:
    // it must not depend on x or y.
    ExpectNear(p.ProjectPoint({20, 10, 10}), {1, 1, p.ProjectPoint({0, 0, 10}).z});
    ExpectNear(p.ProjectPoint({-5, 0, 10}), {-0.25f, 0, p.ProjectPoint({0, 0, 10}).z});
    EXPECT_EQ((p * Vec4{1, 2, 7, 1}).w, 7);  // w carries the distance
}

TEST(Mat4, OrthographicMapsTheBoxToTheClipCube) {
    Mat4 o = Mat4::Orthographic(-4, 6, -2, 3, 1, 11);
    ExpectNear(o.ProjectPoint({-4, -2, 1}), {-1, -1, -1});
    ExpectNear(o.ProjectPoint({6, 3, 11}), {1, 1, 1});
    // The middle of the box: (-4 + 6) / 2 = 1, (-2 + 3) / 2 = 0.5 and (1 + 11) / 2 = 6. Unlike in
    // perspective, depth is linear here.
    ExpectNear(o.ProjectPoint({1, 0.5f, 6}), {0, 0, 0});
}

TEST(Mat4, LookAtPutsTheTargetOnTheViewAxis) {
    Vec3 eye{3, 4, 5}, target{0, 1, 1};
    Mat4 view = Mat4::LookAt(eye, target);
    ExpectNear(view.PointToWorld(eye), {0, 0, 0});
    // The offset is (-3, -3, -4), so the target lies sqrt(34), about 5.83, along +z.
    ExpectNear(view.PointToWorld(target), {0, 0, Vec3::Distance(eye, target)});
    EXPECT_GT(view.TransformVector(Vec3::Up()).y, 0);  // world up stays up
    ExpectNear(view * view.RigidInverse(), Mat4::Identity());
    // From the origin looking along +z the view is the world.
    ExpectNear(Mat4::LookAt({0, 0, 0}, {0, 0, 5}), Mat4::Identity());
    // Looking straight up, or at the eye itself, still gives a rotation.
    for (Mat4 odd : {Mat4::LookAt({0, 0, 0}, {0, 10, 0}), Mat4::LookAt(eye, eye)}) {
        // A determinant of 1 shows that the axes did not collapse where up and the view direction
        // are parallel or there is no direction at all.
        EXPECT_NEAR(odd.Determinant(), 1, 1e-4);
        ExpectNear(odd * odd.RigidInverse(), Mat4::Identity());
    }
    ExpectNear(Mat4::LookAt({0, 0, 0}, {0, 10, 0}).PointToWorld({0, 10, 0}), {0, 0, 10});
}

}  // namespace
