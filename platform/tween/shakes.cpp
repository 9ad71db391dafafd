// Shakes: a position swung from side to side around where it was when the shake started, and
// back there at the end. A shake writes changes, so it adds to other tweens of the same value.

#include "platform/device/random.h"
#include "platform/tween/tween_engine.h"
#include "platform/tween/internal/tween_slots.h"

namespace {

void Start(ShakeTweenSlot& s) {
    s.started = true;
    s.segment = -1;
    s.applied = Vec3{};
}

Vec3 Offset(ShakeTweenSlot& s, float progress) {
    const int n = s.segments;
    const double pos = static_cast<double>(std::clamp(progress, 0.0f, 1.0f)) * n;
    const int seg = std::clamp(static_cast<int>(std::floor(pos)), 0, n - 1);
    const float f = static_cast<float>(std::clamp(pos - seg, 0.0, 1.0));
    // Axes with no strength stay still, so directions are drawn in the remaining ones only.
    const Vec3 mask{s.strength.x != 0 ? 1.0f : 0.0f, s.strength.y != 0 ? 1.0f : 0.0f,
                    s.strength.z != 0 ? 1.0f : 0.0f};
    auto draw = [&]() {
        Vec3 d = Random::InsideUnitSphere().Scaled(mask);
        return d.SqrLength() > 1e-6f ? d.Normalized() : mask.Normalized();
    };
    if (seg < s.segment) s.segment = -1;  // time went back (a new loop): a fresh shake
    while (s.segment < seg) {
        const int next = ++s.segment;  // this segment runs from waypoint next to next + 1
        s.from = next == 0 ? Vec3{} : s.to;
        const int point = next + 1;
        if (point >= n) {
            s.to = Vec3{};
            continue;
        }
        if (point == 1) {
            s.direction = draw();
        } else {
            // Swing to the other side, strayed by up to `randomness` degrees.
            const float planar = mask.x + mask.y + mask.z;
            Vec3 axis = planar == 2.0f ? Vec3::One() - mask : Vec3::Cross(s.direction, draw());
            if (axis.SqrLength() < 1e-6f) axis = Vec3::Cross(s.direction, Vec3::Right() + Vec3::Up() * 0.5f);
            const Quat turn = Quat::AngleAxis(Random::Range(-s.randomness, s.randomness), axis);
            Vec3 d = (turn * -s.direction).Scaled(mask);
            s.direction = d.SqrLength() > 1e-6f ? d.Normalized() : -s.direction;
        }
        const float fade = s.fadeOut ? 1.0f - static_cast<float>(point) / static_cast<float>(n) : 1.0f;
        s.to = s.direction.Scaled(s.strength) * fade;
    }
    return Vec3::Lerp(s.from, s.to, f);
}

// Loops restart the shake whatever the loop type: a shake has no direction to run back in.
void Apply(ShakeTweenSlot& s, float u) {
    if (!s.setter) return;
    const float e = s.useCurve ? s.curve.Evaluate(u) : Evaluate(s.ease, u);
    const Vec3 offset = Offset(s, e);
    const Vec3 now = s.getter() + (offset - s.applied);
    s.applied = offset;
    s.setter(now);
}

}  // namespace

bool AdvanceTweenSlot(ShakeTweenSlot& s, double time) {
    s.elapsed = time;
    if (time < s.delay) return false;
    if (!s.started) Start(s);
    const LoopPoint p = Locate(s, time - s.delay);
    Apply(s, p.u);
    if (s.onChange) s.onChange();
    return p.finished;
}

void JumpToEnd(ShakeTweenSlot& s) {
    if (!s.started) Start(s);
    s.elapsed = std::max(s.elapsed, static_cast<double>(s.delay));
    s.completed = true;  // a Complete from the change callback is a no-op
    Apply(s, 1.0f);
}

void RewindTweenSlot(ShakeTweenSlot& s) {
    if (s.started && !s.LinkDead() && s.setter) s.setter(s.getter() - s.applied);
    s.applied = Vec3{};
    s.segment = -1;
    s.elapsed = 0;
    s.completed = false;
}

Tween TweenEngine::CreateShake(std::function<Vec3()> getter, std::function<void(Vec3)> setter, float duration,
                               Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    const uint32_t index = shakes.Take();
    ShakeTweenSlot& s = shakes.At(index);
    s.Reset();
    s.getter = std::move(getter);
    s.setter = std::move(setter);
    s.SetDuration(duration);
    s.strength = strength;
    s.segments = std::max(2, static_cast<int>(std::lround(std::max(vibrato, 0) * s.duration)));
    s.randomness = std::clamp(std::isfinite(randomness) ? randomness : 0.0f, 0.0f, 180.0f);
    s.fadeOut = fadeOut;
    return Track<Tween>(MakeTweenId(TweenKind::Shake, index), s.generation);
}
