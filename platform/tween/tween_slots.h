#pragma once
// The slots behind tween handles, one pool per kind: value tweens, shakes, delayed calls and
// sequences. A handle's id carries the kind in its top bits, so every lookup goes straight to
// the right pool. Only the tween engine's own sources include this.
//
// Each slot puts what every update touches first (the core, then its kind's working fields)
// and what only creation, completion and searches touch (the extras and the rest) last.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/lifetime.h"
#include "platform/core/vec.h"
#include "platform/tween/animation_curve.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween.h"
#include "platform/tween/internal/tween_value.h"

enum class TweenKind : uint8_t { Value, Shake, DelayedCall, Sequence };

constexpr uint32_t TWEEN_KIND_SHIFT = 30;
constexpr uint32_t TWEEN_INDEX_MASK = (1u << TWEEN_KIND_SHIFT) - 1;

inline uint32_t MakeTweenId(TweenKind kind, uint32_t index) {
    return (static_cast<uint32_t>(kind) << TWEEN_KIND_SHIFT) | index;
}
inline TweenKind KindOfId(uint32_t id) {
    return static_cast<TweenKind>(id >> TWEEN_KIND_SHIFT);
}
inline uint32_t IndexOfId(uint32_t id) {
    return id & TWEEN_INDEX_MASK;
}

/// Seconds as given, or 0 when negative or not finite.
inline float SanitizeSeconds(float seconds) {
    return seconds > 0 && std::isfinite(seconds) ? seconds : 0;
}

/// What every kind has and every update reads.
struct TweenSlotCore {
    uint32_t generation = 1;
    bool live = false;
    bool nested = false;  // driven by a sequence
    bool paused = false;
    bool started = false;
    bool completed = false;
    bool realTime = false;
    bool releaseWhenDone = true;
    Loop loopType = Loop::Restart;
    int loops = 1;
    uint32_t epoch = 0;  // bumped by restart and complete, so a running pass notices
    float delay = 0;
    double elapsed = 0;  // since creation (sequence-local inside a sequence), delay included
    std::shared_ptr<const LifeState> link;
    std::function<void()> onChange;

    bool LinkDead() const { return link && !link->alive; }
    /// A freshly taken slot: everything but the generation back to its defaults.
    void ResetCore() {
        live = true;
        nested = paused = started = completed = realTime = false;
        releaseWhenDone = true;
        loopType = Loop::Restart;
        loops = 1;
        epoch = 0;
        delay = 0;
        elapsed = 0;
    }
};

/// What every kind has but only completion and searches read.
struct TweenSlotExtras {
    std::function<void()> onComplete;
    const void* target = nullptr;
};

/// The callables every freed slot held. A slot's callables are destroyed only once the slot is
/// back in its pool: destroying a callable may run code that calls back into the engine.
struct HeldCallables {
    std::function<void()> onChange, onComplete;
    std::shared_ptr<const LifeState> link;

    HeldCallables(TweenSlotCore& core, TweenSlotExtras& extras)
        : onChange(std::move(core.onChange)),
          onComplete(std::move(extras.onComplete)),
          link(std::move(core.link)) {
        core.onChange = nullptr;
        extras.onComplete = nullptr;
    }
};

/// The kinds that run for a duration, loop by loop: value tweens, shakes and delayed calls.
struct TimedTweenSlot : TweenSlotCore {
    double perSecond = 0;  // 1 / duration: updates multiply instead of dividing
    float duration = 0;

    void SetDuration(float seconds) {
        duration = SanitizeSeconds(seconds);
        perSecond = duration > 0 ? 1.0 / duration : 0;
    }
};

/// Where a tween stands at a time since its delay ended.
struct LoopPoint {
    int loop = 0;
    float u = 1;  // normalised time within the loop
    bool finished = false;
};

inline LoopPoint Locate(const TimedTweenSlot& s, double t) {
    LoopPoint p;
    if (s.duration <= 0) {
        p.finished = true;
        p.loop = s.loops > 0 ? s.loops - 1 : 0;
        return p;
    }
    const double loops = t * s.perSecond;
    const double done = std::floor(loops);
    if (s.loops > 0 && done >= s.loops) {
        p.finished = true;
        p.loop = s.loops - 1;
    } else {
        p.loop = static_cast<int>(std::min(done, static_cast<double>(std::numeric_limits<int>::max() - 1)));
        p.u = static_cast<float>(std::clamp(loops - done, 0.0, 1.0));
    }
    return p;
}

/// The loop a completed tween ends in: the last one, or the current one of endless loops.
inline int FinalLoop(const TimedTweenSlot& s) {
    if (s.loops > 0) return s.loops - 1;
    if (s.duration <= 0) return 0;
    const double t = std::max(0.0, s.elapsed - s.delay);
    return static_cast<int>(
        std::min(std::floor(t / s.duration), static_cast<double>(std::numeric_limits<int>::max() - 1)));
}

// ---------------------------------------------------------------------------------------------
// Value tweens (value_tweens.cpp)

struct ValueTweenSlot : TimedTweenSlot {
    TweenValueKind kind = TweenValueKind::Float;
    Ease ease = kDefaultEase;
    bool relative = false;
    bool useCurve = false;
    TweenValue start, end, applied;
    TweenSetter setter;
    TweenSlotExtras extras;
    TweenGetter getter;  // null for FromTo
    AnimationCurve curve;

    void Reset() {
        ResetCore();
        kind = TweenValueKind::Float;
        ease = kDefaultEase;
        relative = useCurve = false;
        start = end = applied = TweenValue{};
        extras.target = nullptr;
    }
    struct Held : HeldCallables {
        TweenGetter getter;
        TweenSetter setter;
        explicit Held(ValueTweenSlot& s)
            : HeldCallables(s, s.extras), getter(std::move(s.getter)), setter(std::move(s.setter)) {
            s.getter = nullptr;
            s.setter = nullptr;
            s.curve.Clear();
        }
    };
};

/// One update at a time since creation; true once the last loop ended.
bool AdvanceTweenSlot(ValueTweenSlot& s, double time);
/// Jumps to the end of the final loop (reading the start first if it never started).
void JumpToEnd(ValueTweenSlot& s);
/// Undoes what the tween wrote and goes back to time 0.
void RewindTweenSlot(ValueTweenSlot& s);

// ---------------------------------------------------------------------------------------------
// Shakes (shakes.cpp)

struct ShakeTweenSlot : TimedTweenSlot {
    Ease ease = Ease::Linear;
    bool useCurve = false;
    bool fadeOut = false;
    // The path runs through waypoints 0..segments; 0 and the last are the start.
    int segments = 0;
    int segment = -1;  // segment whose end points are in from/to
    float randomness = 0;
    Vec3 strength;
    Vec3 applied;  // the offset written so far
    Vec3 from, to, direction;
    std::function<Vec3()> getter;
    std::function<void(Vec3)> setter;
    TweenSlotExtras extras;
    AnimationCurve curve;

    void Reset() {
        ResetCore();
        ease = Ease::Linear;
        useCurve = fadeOut = false;
        segments = 0;
        segment = -1;
        randomness = 0;
        strength = applied = from = to = direction = Vec3{};
        extras.target = nullptr;
    }
    struct Held : HeldCallables {
        std::function<Vec3()> getter;
        std::function<void(Vec3)> setter;
        explicit Held(ShakeTweenSlot& s)
            : HeldCallables(s, s.extras), getter(std::move(s.getter)), setter(std::move(s.setter)) {
            s.getter = nullptr;
            s.setter = nullptr;
            s.curve.Clear();
        }
    };
};

bool AdvanceTweenSlot(ShakeTweenSlot& s, double time);
void JumpToEnd(ShakeTweenSlot& s);
void RewindTweenSlot(ShakeTweenSlot& s);

// ---------------------------------------------------------------------------------------------
// Delayed calls (delayed_calls.cpp): a duration and a completion callback, no value.

struct DelayedCallSlot : TimedTweenSlot {
    TweenSlotExtras extras;

    void Reset() {
        ResetCore();
        extras.target = nullptr;
    }
    struct Held : HeldCallables {
        explicit Held(DelayedCallSlot& s) : HeldCallables(s, s.extras) {}
    };
};

bool AdvanceTweenSlot(DelayedCallSlot& s, double time);
void JumpToEnd(DelayedCallSlot& s);
void RewindTweenSlot(DelayedCallSlot& s);

// ---------------------------------------------------------------------------------------------
// Sequences (sequences.cpp)

struct SequenceItem {
    double start = 0;
    uint32_t id = 0;  // the tween's; unused for a callback
    uint32_t generation = 0;
    std::function<void()> callback;
    bool isCallback = false;
    bool done = false;  // callback ran / tween reached its end, in the current loop
};

struct SequenceSlot : TweenSlotCore {
    int loopIndex = 0;  // the loop being played
    double length = 0;
    double lastStart = 0;
    std::vector<SequenceItem> items;  // sorted by start time
    TweenSlotExtras extras;

    void Reset() {
        ResetCore();
        loopIndex = 0;
        length = lastStart = 0;
        extras.target = nullptr;
    }
    struct Held : HeldCallables {
        explicit Held(SequenceSlot& s) : HeldCallables(s, s.extras) {
            // Item storage is kept for the slot's next sequence.
            for (SequenceItem& item : s.items) item.callback = nullptr;
            s.items.clear();
        }
    };
};
