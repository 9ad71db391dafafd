#pragma once
// An authored curve: keyframes joined by cubic Hermite segments, the way designers draw easing
// and wobble curves. Used as a tween's ease and directly (curved motion, warps).

#include <cstddef>
#include <initializer_list>
#include <vector>

/// One key: at time, value, with the slopes (value per unit of time) arriving and leaving.
/// An infinite slope on either side of a segment holds the left value (a step).
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    /// Keys in any order; they are sorted by time (keys with equal times keep their order).
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

    /// Straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// Smooth start and stop from (t0, v0) to (t1, v1): flat tangents at both keys.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    /// The same value from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float value);

    /// Value at time t. Before the first key it is the first key's value, after the last the
    /// last key's value; an empty curve is 0 everywhere. A NaN time reads as the first key.
    float Evaluate(float t) const;

    /// Inserts a key at its place in time (after keys with the same time).
    void AddKey(Keyframe key);
    const std::vector<Keyframe>& Keys() const { return keys; }
    size_t Length() const { return keys.size(); }
    bool Empty() const { return keys.empty(); }
    /// Replaces the keys with another curve's, reusing this curve's storage.
    void Assign(const AnimationCurve& other) { keys.assign(other.keys.begin(), other.keys.end()); }
    void Clear() { keys.clear(); }

  private:
    std::vector<Keyframe> keys;
};
