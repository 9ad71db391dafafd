// Delayed calls: a completion callback after a wait (on real time unless told otherwise). They
// loop and report changes like any tween, with no value to write.

#include "platform/tween/tween_engine.h"
#include "platform/tween/internal/tween_slots.h"

bool AdvanceTweenSlot(DelayedCallSlot& s, double time) {
    s.elapsed = time;
    if (time < s.delay) return false;
    s.started = true;
    const bool finished = Locate(s, time - s.delay).finished;
    if (s.onChange) s.onChange();
    return finished;
}

void JumpToEnd(DelayedCallSlot& s) {
    s.started = true;
    s.elapsed = std::max(s.elapsed, static_cast<double>(s.delay));
    s.completed = true;
}

void RewindTweenSlot(DelayedCallSlot& s) {
    s.elapsed = 0;
    s.completed = false;
}

Tween TweenEngine::DelayedCall(float seconds, std::function<void()> fn, bool realTime) {
    const uint32_t index = delayedCalls.Take();
    DelayedCallSlot& s = delayedCalls.At(index);
    s.Reset();
    s.SetDuration(seconds);
    s.extras.onComplete = std::move(fn);
    s.realTime = realTime;
    return Track<Tween>(MakeTweenId(TweenKind::DelayedCall, index), s.generation);
}
