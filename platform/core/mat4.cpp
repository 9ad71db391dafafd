/*
 * Builds placement, view and projection matrices and inverts them. Determinant and Inverse share
 * one set of 2x2 minors, so the general inverse needs no elimination or pivoting. RigidInverse and
 * InverseTRS avoid that work by using the known structure of their input: a rotation is undone by
 * its transpose, and the offset is then carried through the inverted 3x3 part and negated.
 */
#include "platform/core/mat4.h"

#include <cmath>

Vec3 Mat4::ProjectPoint(Vec3 p) const {
    Vec4 c = *this * Vec4{p, 1};
    return {c.x / c.w, c.y / c.w, c.z / c.w};
}

namespace {
// The 2x2 minors of rows 0-1 and of rows 2-3 that Laplace expansion along those rows needs.
struct Minors {
    // Both arrays list the column pairs in the order 01, 02, 03, 12, 13, 23; s takes them from
    // rows 0 and 1, c from rows 2 and 3. The index arithmetic in the determinant and the inverse
    // depends on this order.
    float s[6], c[6];
};

Minors MinorsOf(const Mat4& a) {
    auto e = [&](int r, int col) { return a.At(r, col); };
    return {{e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1), e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2),
             e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3), e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2),
             e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3), e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3)},
            {e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1), e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2),
             e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3), e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2),
             e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3), e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3)}};
}

// Multiplies each minor in s by the one in c over the two remaining columns, such as s[0] (columns
// 01) by c[5] (columns 23), with the signs of the Laplace expansion.
float DeterminantOf(const Minors& n) {
    const float* s = n.s;
    const float* c = n.c;
    return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
}
}  // namespace

float Mat4::Determinant() const {
    return DeterminantOf(MinorsOf(*this));
}

std::optional<Mat4> Mat4::Inverse() const {
    Minors n = MinorsOf(*this);
    float det = DeterminantOf(n);
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    const float* s = n.s;
    const float* c = n.c;
    auto e = [&](int r, int col) { return At(r, col); };
    float inv = 1.0f / det;
    // The adjugate divided by the determinant: the first two columns draw on the minors of rows 2
    // and 3, the last two on those of rows 0 and 1.
    Mat4 r = FromRows((e(1, 1) * c[5] - e(1, 2) * c[4] + e(1, 3) * c[3]) * inv,
                      (-e(0, 1) * c[5] + e(0, 2) * c[4] - e(0, 3) * c[3]) * inv,
                      (e(3, 1) * s[5] - e(3, 2) * s[4] + e(3, 3) * s[3]) * inv,
                      (-e(2, 1) * s[5] + e(2, 2) * s[4] - e(2, 3) * s[3]) * inv,

                      (-e(1, 0) * c[5] + e(1, 2) * c[2] - e(1, 3) * c[1]) * inv,
                      (e(0, 0) * c[5] - e(0, 2) * c[2] + e(0, 3) * c[1]) * inv,
                      (-e(3, 0) * s[5] + e(3, 2) * s[2] - e(3, 3) * s[1]) * inv,
                      (e(2, 0) * s[5] - e(2, 2) * s[2] + e(2, 3) * s[1]) * inv,

                      (e(1, 0) * c[4] - e(1, 1) * c[2] + e(1, 3) * c[0]) * inv,
                      (-e(0, 0) * c[4] + e(0, 1) * c[2] - e(0, 3) * c[0]) * inv,
                      (e(3, 0) * s[4] - e(3, 1) * s[2] + e(3, 3) * s[0]) * inv,
                      (-e(2, 0) * s[4] + e(2, 1) * s[2] - e(2, 3) * s[0]) * inv,

                      (-e(1, 0) * c[3] + e(1, 1) * c[1] - e(1, 2) * c[0]) * inv,
                      (e(0, 0) * c[3] - e(0, 1) * c[1] + e(0, 2) * c[0]) * inv,
                      (-e(3, 0) * s[3] + e(3, 1) * s[1] - e(3, 2) * s[0]) * inv,
                      (e(2, 0) * s[3] - e(2, 1) * s[1] + e(2, 2) * s[0]) * inv);
    // A nonzero determinant can still be too small: 1 / 1e-40 overflows a float to infinity.
    for (float v : r.m)
        if (!std::isfinite(v)) return std::nullopt;
    return r;
}

Mat4 Mat4::RigidInverse() const {
    Mat4 r;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.At(row, col) = At(col, row);
    // Undoing p -> R * p + t gives R^T * p - R^T * t, so the offset must be rotated before it is
    // negated.
    Vec3 t = r.TransformVector(Translation());
    r.At(0, 3) = -t.x;
    r.At(1, 3) = -t.y;
    r.At(2, 3) = -t.z;
    return r;
}

Mat4 Mat4::Translate(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Expects a unit quaternion; with any other length the result is not a pure rotation.
Mat4 Mat4::Rotate(Quat q) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    return FromRows(1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 0,  //
                    2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 0,  //
                    2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y), 0,  //
                    0, 0, 0, 1);
}

Mat4 Mat4::Scale(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
    Mat4 r = Rotate(q);
    // Scaling the columns of the rotation equals multiplying by Scale(s) on the right, without a
    // full matrix product.
    for (int row = 0; row < 3; ++row) {
        r.At(row, 0) *= s.x;
        r.At(row, 1) *= s.y;
        r.At(row, 2) *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::InverseTRS(Vec3 t, Quat q, Vec3 s) {
    // Scale^-1 * Rotate^T * Translate(-t), row by row.
    Mat4 rt = Rotate(q).Transposed();
    auto recip = [](float v) { return v != 0 ? 1.0f / v : 0.0f; };
    const float inv[3] = {recip(s.x), recip(s.y), recip(s.z)};
    Mat4 r;
    // The inverse scale is applied last, so it multiplies rows, where TRS multiplies columns.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r.At(row, col) = rt.At(row, col) * inv[row];
    Vec3 back = r.TransformVector(t);
    r.At(0, 3) = -back.x;
    r.At(1, 3) = -back.y;
    r.At(2, 3) = -back.z;
    return r;
}

// The last row copies view z into w, which makes the divide shrink distant points. With near 1 and
// far 3 the depth row is 2z - 3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    float f = 1.0f / std::tan(fovYDegrees * 0.5f * kDeg2Rad);
    float depth = farPlane - nearPlane;
    return FromRows(f / aspect, 0, 0, 0,                                                      //
                    0, f, 0, 0,                                                               //
                    0, 0, (farPlane + nearPlane) / depth, -2 * farPlane * nearPlane / depth,  //
                    0, 0, 1, 0);
}

// Each axis is scaled and shifted on its own: left 0 and right 10 give x / 5 - 1, so 0 maps to -1
// and 10 to 1. Opposite bounds must differ, or this divides by zero.
Mat4 Mat4::Orthographic(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
    float w = right - left, h = top - bottom, d = farPlane - nearPlane;
    return FromRows(2 / w, 0, 0, -(right + left) / w,          //
                    0, 2 / h, 0, -(top + bottom) / h,          //
                    0, 0, 2 / d, -(farPlane + nearPlane) / d,  //
                    0, 0, 0, 1);
}

Mat4 Mat4::LookAt(Vec3 eye, Vec3 target, Vec3 up) {
    Vec3 f = (target - eye).Normalized();
    if (f == Vec3{}) f = Vec3::Forward();
    Vec3 r = Vec3::Cross(up, f).Normalized();
    // The substitute up must not be nearly parallel to f, or the cross product would vanish again;
    // world up serves unless f is steep.
    if (r == Vec3{}) r = Vec3::Cross(std::fabs(f.y) < 0.9f ? Vec3::Up() : Vec3::Forward(), f).Normalized();
    // Already of unit length, as f and r are perpendicular unit vectors.
    Vec3 u = Vec3::Cross(f, r);
    return FromRows(r.x, r.y, r.z, -Vec3::Dot(r, eye),  //
                    u.x, u.y, u.z, -Vec3::Dot(u, eye),  //
                    f.x, f.y, f.z, -Vec3::Dot(f, eye),  //
                    0, 0, 0, 1);
}
