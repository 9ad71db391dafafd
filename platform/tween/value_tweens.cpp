// Value tweens: floats, vectors, colours and rotations between a start and an end, absolute or
// relative (writing changes, so that several on one value add up).

#include "platform/tween/tween_engine.h"
#include "platform/tween/internal/tween_slots.h"

namespace {

// Runs once the delay is over, so the start is the value at that moment and not at creation.
// Without a getter, the start stored by CreateFromTo stays.
void Start(ValueTweenSlot& s) {
    s.started = true;
    // Identity is the "nothing applied yet" of rotations, since Apply multiplies by the inverse of
    // this.
    s.applied = s.kind == TweenValueKind::Quat ? PackTweenValue(Quat::Identity()) : TweenValue{};
    if (s.relative && s.getter) return;  // changes are applied to whatever the value is then
    if (s.getter) s.getter(s.start);
}

void Apply(ValueTweenSlot& s, int loop, float u) {
    if (!s.setter) return;
    // Odd loops run back: loop 1 at u 0.25 evaluates the ease at 0.75, so an even number of loops
    // ends at the start value.
    const bool backwards = s.loopType == Loop::PingPong && (loop & 1);
    const float tt = backwards ? 1.0f - u : u;
    const float e = s.useCurve ? s.curve.Evaluate(tt) : Evaluate(s.ease, tt);
    // Whole loops add up, so each begins where the last ended: from 10 to 14, loop 2 at an eased
    // 0.5 gives 2.5 and writes 20.
    const float coef = s.loopType == Loop::Accumulate ? static_cast<float>(loop) + e : e;

    if (s.kind == TweenValueKind::Quat) {
        const Quat endQ = UnpackTweenValue<Quat>(s.end);
        if (s.relative && s.getter) {
            const Quat offset = Quat::Slerp(Quat::Identity(), endQ, e);
            TweenValue cur;
            s.getter(cur);
            // The old offset is the rightmost factor, so its inverse must be multiplied on the
            // right, before the new offset goes on.
            const Quat now =
                UnpackTweenValue<Quat>(cur) * UnpackTweenValue<Quat>(s.applied).Inverse() * offset;
            s.applied = PackTweenValue(offset);
            s.setter(PackTweenValue(now.Normalized()));
        } else {
            s.setter(PackTweenValue(Quat::Slerp(UnpackTweenValue<Quat>(s.start), endQ, e)));
        }
        return;
    }
    const int n = ComponentsOf(s.kind);
    TweenValue out;
    if (s.relative && s.getter) {
        s.getter(out);
        for (int i = 0; i < n; ++i) {
            const float offset = s.end.v[i] * coef;
            // Writes only the difference from the last offset, so other writers' changes survive:
            // with 3 applied, 4 due and a current value of 13, it writes 14.
            out.v[i] += offset - s.applied.v[i];
            s.applied.v[i] = offset;
        }
    } else {
        for (int i = 0; i < n; ++i) out.v[i] = s.start.v[i] + (s.end.v[i] - s.start.v[i]) * coef;
    }
    s.setter(out);
}

}  // namespace

bool AdvanceTweenSlot(ValueTweenSlot& s, double time) {
    s.elapsed = time;
    // The getter and setter stay untouched during the delay; a time equal to the delay already
    // starts the tween.
    if (time < s.delay) return false;
    if (!s.started) Start(s);
    const LoopPoint p = Locate(s, time - s.delay);
    Apply(s, p.loop, p.u);
    if (s.onChange) s.onChange();
    return p.finished;
}

void JumpToEnd(ValueTweenSlot& s) {
    if (!s.started) Start(s);
    const int loop = FinalLoop(s);
    // Completing during the delay counts the delay as served.
    s.elapsed = std::max(s.elapsed, static_cast<double>(s.delay));
    s.completed = true;  // a Complete from the change callback is a no-op
    Apply(s, loop, 1.0f);
}

// Relative tweens take back only their own share; absolute ones write the start value. A dead link
// skips both, as the owner behind the getter and setter is gone.
void RewindTweenSlot(ValueTweenSlot& s) {
    if (s.started && !s.LinkDead() && s.setter) {
        if (s.relative && s.getter) {
            TweenValue cur;
            s.getter(cur);
            if (s.kind == TweenValueKind::Quat) {
                s.setter(
                    PackTweenValue((UnpackTweenValue<Quat>(cur) * UnpackTweenValue<Quat>(s.applied).Inverse())
                                       .Normalized()));
            } else {
                const int n = ComponentsOf(s.kind);
                for (int i = 0; i < n; ++i) cur.v[i] -= s.applied.v[i];
                s.setter(cur);
            }
        } else {
            s.setter(s.start);
        }
    }
    s.applied = s.kind == TweenValueKind::Quat ? PackTweenValue(Quat::Identity()) : TweenValue{};
    // The started flag is left alone here; while it is set, the next run uses the start already
    // read.
    s.elapsed = 0;
    s.completed = false;
}

Tween TweenEngine::CreateTween(TweenValueKind kind, TweenGetter getter, TweenSetter setter, TweenValue end,
                               float duration) {
    const uint32_t index = values.Take();
    ValueTweenSlot& s = values.At(index);
    // Reset must come first, as it would wipe the settings below. It keeps the slot's generation,
    // which goes into the handle.
    s.Reset();
    s.kind = kind;
    s.getter = std::move(getter);
    s.setter = std::move(setter);
    s.end = end;
    s.SetDuration(duration);
    return Track<Tween>(MakeTweenId(TweenKind::Value, index), s.generation);
}

Tween TweenEngine::CreateFromTo(TweenValueKind kind, TweenValue from, TweenSetter setter, TweenValue to,
                                float duration) {
    Tween t = CreateTween(kind, nullptr, std::move(setter), to, duration);
    // Set after CreateTween, whose Reset clears the start.
    values.At(IndexOfId(t.id)).start = from;
    return t;
}
