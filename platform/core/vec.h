/*
 * Provides float arithmetic for positions, rotations and colours, nearly all of it inline and by
 * value. Rotations are built by AngleAxis or Euler, combined with the quaternion product and
 * applied with Quat * Vec3. These steps assume unit length: Inverse and the vector product don't
 * check it, so a quaternion that has drifted must go through Normalized first. Angles are degrees
 * at the interface and radians only inside the functions. The interpolation helpers don't clamp t;
 * callers that need the range 0..1 can use Clamp01.
 */
#pragma once
// Small value types shared by every layer: vectors, quaternions and colours (matrices: mat4.h).

#include <cmath>

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    // Compares floats exactly, with no tolerance: results that differ by rounding are unequal, and
    // a NaN component makes a vector unequal even to itself.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    /// Component-wise product.
    constexpr Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Skips the square root, so it suits comparisons against a squared distance, and unlike Length
    // it is constexpr.
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        float l = Length();
        // Lengths up to 1e-12 give the zero vector rather than a division by almost 0. A NaN
        // length fails the comparison too and also gives zero, so the result is not guaranteed to
        // have length 1.
        return l > 1e-12f ? *this / l : Vec3{};
    }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments sets the sign: Cross(Right, Up) is Forward, and Cross(Up, Right)
    // is its negative.
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    // t outside 0..1 extrapolates: with t = 2 the result lies as far beyond b as b is from a.
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
};
inline constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}

/// Homogeneous point or vector: (x, y, z) with w = 1 for points, 0 for directions.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vec4(Vec3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr bool operator==(const Vec4&) const = default;
    // Drops w without dividing by it, so a point whose w is no longer 1 must be divided by the
    // caller.
    constexpr Vec3 Xyz() const { return {x, y, z}; }
};

/// Unit quaternion for rotations; (x, y, z) vector part, w scalar part.
struct Quat {
    // The defaults form the identity rotation, which Identity() and the fallback in Normalized()
    // rely on.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat Identity() { return {}; }
    constexpr bool operator==(const Quat&) const = default;

    // Hamilton product, which is not commutative: (a * b) * v equals a * (b * v), so the
    // right-hand rotation acts first. Euler depends on this for its order.
    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    /// Rotates a vector.
    constexpr Vec3 operator*(Vec3 v) const {
        // Expands q * v * conjugate(q) into two cross products, valid only for a unit quaternion.
        // A 90 degree turn about Up applied to Forward: u = (0, 0.707, 0) and w = 0.707 give t =
        // (1.414, 0, 0), then (0, 0, 1) + (1, 0, 0) + (0, 0, -1) = (1, 0, 0), which is Right.
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    // Reverses the rotation axis; this equals the inverse only at unit length, since nothing is
    // divided by the squared length.
    constexpr Quat Conjugate() const { return {-x, -y, -z, w}; }
    /// Inverse of a unit quaternion.
    constexpr Quat Inverse() const { return Conjugate(); }
    Quat Normalized() const {
        float l = std::sqrt(x * x + y * y + z * z + w * w);
        // A quaternion too short to normalise becomes the identity, so the caller still gets a
        // usable rotation.
        return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Quat{};
    }
    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 a = axis.Normalized();
        // A quaternion stores half the angle: 90 degrees gives h = 45 degrees in radians, so both
        // s and w are about 0.707.
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    /// Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw).
    static Quat Euler(float xDeg, float yDeg, float zDeg) {
        return AngleAxis(yDeg, Vec3::Up()) * AngleAxis(xDeg, Vec3::Right()) *
               AngleAxis(zDeg, Vec3::Forward());
    }
    static Quat Euler(Vec3 deg) { return Euler(deg.x, deg.y, deg.z); }
    /// Euler angles in degrees (each in [0, 360)) such that Euler(EulerAngles()) is this rotation.
    Vec3 EulerAngles() const;
    // For unit quaternions this is the cosine of half the angle between them, up to sign; Slerp
    // and Angle build on it.
    static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    /// Shortest-path spherical interpolation.
    static Quat Slerp(Quat a, Quat b, float t);
    /// Angle between two rotations in degrees.
    static float Angle(Quat a, Quat b);
};

struct Rgba {
    // The default colour is opaque white, not transparent black.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Rgba operator+(Rgba o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Rgba operator-(Rgba o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Scales alpha along with the colour channels. Lerp needs that, as it blends all four the same
    // way.
    constexpr Rgba operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr bool operator==(const Rgba&) const = default;
    static constexpr Rgba Lerp(Rgba x, Rgba y, float t) { return x + (y - x) * t; }
    /// From 0xRRGGBB with an alpha of 1.
    static constexpr Rgba Hex(unsigned rgb) {
        // Takes one byte per channel and ignores bits above the low 24. 0xFF8000 gives r = 255/255
        // = 1, g = 128/255 = about 0.502 and b = 0.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, 1.0f};
    }
};

inline constexpr float Clamp01(float v) {
    // NaN fails both comparisons and is returned unchanged.
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
