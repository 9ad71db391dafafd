#pragma once
// The values a tween animates, packed into four floats so that one kind of slot serves
// floats, vectors, colours and rotations alike.

#include <concepts>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "platform/core/vec.h"

/// The kinds of value a tween can animate.
template <class T>
concept TweenValueType = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> ||
    std::same_as<T, Rgba> || std::same_as<T, Quat>;

enum class TweenValueKind : uint8_t { Float, Vec2, Vec3, Rgba, Quat };

struct TweenValue {
    float v[4] = {0, 0, 0, 0};
};

using TweenGetter = std::function<void(TweenValue&)>;
using TweenSetter = std::function<void(const TweenValue&)>;

/// How many of the four floats a kind uses.
inline int ComponentsOf(TweenValueKind kind) {
    constexpr int counts[] = {1, 2, 3, 4, 4};
    return counts[static_cast<uint8_t>(kind)];
}

template <TweenValueType T>
constexpr TweenValueKind TweenValueKindOf() {
    if constexpr (std::is_same_v<T, float>)
        return TweenValueKind::Float;
    else if constexpr (std::is_same_v<T, Vec2>)
        return TweenValueKind::Vec2;
    else if constexpr (std::is_same_v<T, Vec3>)
        return TweenValueKind::Vec3;
    else if constexpr (std::is_same_v<T, Rgba>)
        return TweenValueKind::Rgba;
    else
        return TweenValueKind::Quat;
}

inline TweenValue PackTweenValue(float f) {
    return {{f, 0, 0, 0}};
}
inline TweenValue PackTweenValue(Vec2 p) {
    return {{p.x, p.y, 0, 0}};
}
inline TweenValue PackTweenValue(Vec3 p) {
    return {{p.x, p.y, p.z, 0}};
}
inline TweenValue PackTweenValue(Rgba c) {
    return {{c.r, c.g, c.b, c.a}};
}
inline TweenValue PackTweenValue(Quat q) {
    return {{q.x, q.y, q.z, q.w}};
}

template <TweenValueType T>
T UnpackTweenValue(const TweenValue& v) {
    if constexpr (std::is_same_v<T, float>)
        return v.v[0];
    else if constexpr (std::is_same_v<T, Vec2>)
        return {v.v[0], v.v[1]};
    else if constexpr (std::is_same_v<T, Vec3>)
        return {v.v[0], v.v[1], v.v[2]};
    else
        return {v.v[0], v.v[1], v.v[2], v.v[3]};
}
