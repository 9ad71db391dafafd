#pragma once
// 4x4 float matrices for placements and projections. Column-major (m[column * 4 + row]), the
// layout OpenGL ES takes as is; points are columns, so A * B applies B first.
// Spaces follow the game's: y up, and a camera looks along its +z. Projections map that view
// space to OpenGL's clip space (x, y and z of the visible volume in [-1, 1] after the divide;
// z = -1 on the near plane).

#include <optional>

#include "platform/core/vec.h"

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Mat4 Identity() { return {}; }
    /// From rows as written on paper (row-major arguments).
    static constexpr Mat4 FromRows(float r00, float r01, float r02, float r03, float r10, float r11,
                                   float r12, float r13, float r20, float r21, float r22, float r23,
                                   float r30, float r31, float r32, float r33) {
        Mat4 a;
        const float rows[16] = {r00, r01, r02, r03, r10, r11, r12, r13,
                                r20, r21, r22, r23, r30, r31, r32, r33};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) a.m[c * 4 + r] = rows[r * 4 + c];
        return a;
    }

    constexpr float At(int row, int column) const { return m[column * 4 + row]; }
    constexpr float& At(int row, int column) { return m[column * 4 + row]; }
    constexpr Vec4 Column(int column) const {
        return {m[column * 4], m[column * 4 + 1], m[column * 4 + 2], m[column * 4 + 3]};
    }
    constexpr bool operator==(const Mat4&) const = default;

    constexpr Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c) {
            float b0 = b.m[c * 4], b1 = b.m[c * 4 + 1], b2 = b.m[c * 4 + 2], b3 = b.m[c * 4 + 3];
            for (int row = 0; row < 4; ++row)
                r.m[c * 4 + row] = m[row] * b0 + m[4 + row] * b1 + m[8 + row] * b2 + m[12 + row] * b3;
        }
        return r;
    }
    constexpr Vec4 operator*(Vec4 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
    }

    /// An affine point transform (w = 1, the bottom row ignored).
    constexpr Vec3 PointToWorld(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    /// A direction or offset (w = 0): rotated and scaled, never translated.
    constexpr Vec3 TransformVector(Vec3 v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }
    /// A point through a projection, divided by the resulting w (a w of 0 gives infinities).
    Vec3 ProjectPoint(Vec3 p) const;
    /// The translation column.
    constexpr Vec3 Translation() const { return {m[12], m[13], m[14]}; }

    constexpr Mat4 Transposed() const {
        Mat4 t;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) t.At(r, c) = At(c, r);
        return t;
    }
    float Determinant() const;
    /// The inverse; none when the matrix is singular (a determinant of 0, or one too small for
    /// the inverse to stay finite).
    std::optional<Mat4> Inverse() const;
    /// The inverse of a rotation plus a translation (no scale, no projection): the transposed
    /// rotation and the rotated, negated translation. Wrong for anything else; use Inverse().
    Mat4 RigidInverse() const;

    static Mat4 Translate(Vec3 t);
    static Mat4 Rotate(Quat q);
    static Mat4 Scale(Vec3 s);
    /// Translate(t) * Rotate(r) * Scale(s): scales first, then rotates, then moves.
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    /// The inverse of TRS(t, r, s), exact without a general inverse. An axis scaled by 0 maps
    /// back to 0 on that axis (the placement cannot be undone there; nothing becomes infinite).
    static Mat4 InverseTRS(Vec3 t, Quat r, Vec3 s);

    /// Perspective projection: vertical field of view in degrees, width / height, and the
    /// distances of the near and far planes in front of the eye (0 < near < far).
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    /// Orthographic projection of the view-space box [left, right] x [bottom, top] x [near, far].
    static Mat4 Orthographic(float left, float right, float bottom, float top, float nearPlane,
                             float farPlane);
    /// The view matrix (world to view space) of an eye at `eye` looking at `target`, with `up`
    /// leaning towards view +y. A target on the eye, or an up along the line of sight, falls
    /// back to looking along world +z, or to another up.
    static Mat4 LookAt(Vec3 eye, Vec3 target, Vec3 up = Vec3::Up());
};
