#pragma once
// The value-animation engine: tweens of floats, vectors, colours and rotations through getter
// and setter functions, delayed calls and sequences. The frame loop advances it once a frame
// (step 6) with the game delta and the real delta; tests construct their own and call Advance.
//
// Time: tweens and sequences run on game time unless SetRealTime; delayed calls run on real
// time unless told otherwise. A tween first advances in the update after it was created (one
// created inside an update waits for the next), reads its start value then (after its delay),
// and a duration of 0 completes in that first update. Loops and sequence steps are placed on
// one timeline, so time left over at a loop's end goes into the next loop and nothing drifts.
//
// Callbacks may create, kill and complete tweens (their own included) at any time; memory of a
// killed tween is reused only after the outermost engine call returns.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/lifetime.h"
#include "platform/core/vec.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/internal/slot_pool.h"
#include "platform/tween/tween.h"
#include "platform/tween/internal/tween_value.h"

// Each kind of tween has its own slots (platform/tween/tween_slots.h).
struct TweenSlotCore;
struct TimedTweenSlot;
struct TweenSlotExtras;
struct ValueTweenSlot;
struct ShakeTweenSlot;
struct DelayedCallSlot;
struct SequenceSlot;

class TweenEngine : public Lifetime {
  public:
    TweenEngine();
    ~TweenEngine() override;

    /// Advances every playing tween and sequence: by realDelta those on real time, by gameDelta
    /// the others. Negative deltas count as 0. Not re-entrant (a call from a callback is refused).
    void Advance(float gameDelta, float realDelta);

    /// Tweens the value that getter reads and setter writes to end over duration seconds, with
    /// the default ease. Quaternions take the shortest path.
    template <class G, class S, class T = std::decay_t<std::invoke_result_t<G&>>>
    requires TweenValueType<T> && std::invocable<S&, T> Tween To(G getter, S setter,
                                                                 std::type_identity_t<T> end,
                                                                 float duration) {
        return CreateTween(
            TweenValueKindOf<T>(),
            [g = std::move(getter)](TweenValue& out) { out = PackTweenValue(static_cast<T>(g())); },
            [s = std::move(setter)](const TweenValue& v) { s(UnpackTweenValue<T>(v)); }, PackTweenValue(end),
            duration);
    }
    /// Tweens *value; the pointee must outlive the tween (link the tween to its owner).
    template <TweenValueType T>
    Tween To(T* value, std::type_identity_t<T> end, float duration) {
        return To([value] { return *value; }, [value](T v) { *value = v; }, end, duration);
    }
    /// Tweens from a given start rather than the current value; relative mode does not apply.
    template <TweenValueType T, class S>
    requires std::invocable<S&, T> Tween FromTo(T from, std::type_identity_t<T> to, float duration,
                                                S setter) {
        return CreateFromTo(
            TweenValueKindOf<T>(), PackTweenValue(from),
            [s = std::move(setter)](const TweenValue& v) { s(UnpackTweenValue<T>(v)); }, PackTweenValue(to),
            duration);
    }
    /// Shakes a position around where it is when the shake starts, and returns it there at the
    /// end. strength: largest offset per axis (an axis of 0 stays still); vibrato: direction
    /// changes per second; randomness: degrees (0..180) by which each change may stray from
    /// the opposite of the last; fadeOut: offsets shrink towards the end. Draws from Random.
    /// The shake writes changes, so it adds to other tweens of the same value. Linear ease.
    template <class G, class S>
    requires std::same_as<std::decay_t<std::invoke_result_t<G&>>, Vec3> && std::invocable<S&, Vec3> Tween
    Shake(G getter, S setter, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
          bool fadeOut = true) {
        return CreateShake([g = std::move(getter)] { return static_cast<Vec3>(g()); },
                           [s = std::move(setter)](Vec3 v) { s(v); }, duration, strength, vibrato, randomness,
                           fadeOut);
    }
    /// Calls fn once after seconds (of real time unless realTime is false).
    Tween DelayedCall(float seconds, std::function<void()> fn, bool realTime = true);
    /// A new empty sequence, playing (an empty sequence completes in its first update unless
    /// something is added before it).
    Sequence CreateSequence();

    /// Ends every tween and sequence whose target is target: killed, or completed (callbacks
    /// run, in creation order) when complete is true. Tweens inside sequences that have this
    /// target are killed either way; their sequence runs on. Returns how many ended.
    int KillTweensOf(const void* target, bool complete = false);
    /// Whether a live tween or sequence (or a tween inside one) has this target.
    bool IsTweening(const void* target) const;
    /// Kills everything; no callbacks run.
    void KillAll();
    /// Live tweens and sequences outside sequences (a sequence counts once).
    size_t ActiveCount() const;
    /// Makes room for this many simultaneous value tweens and sequences without allocating
    /// later (shakes and delayed calls have slots of their own, made as they are needed).
    void Reserve(size_t tweens, size_t sequences);

  private:
    template <class>
    friend class TweenHandle;
    friend class Tween;
    friend class Sequence;

    struct CallScope;
    struct Entry {
        uint32_t id;
        uint32_t generation;
    };

    Tween CreateTween(TweenValueKind kind, TweenGetter getter, TweenSetter setter, TweenValue end,
                      float duration);
    Tween CreateFromTo(TweenValueKind kind, TweenValue from, TweenSetter setter, TweenValue to,
                       float duration);
    Tween CreateShake(std::function<Vec3()> getter, std::function<void(Vec3)> setter, float duration,
                      Vec3 strength, int vibrato, float randomness, bool fadeOut);
    /// Puts a new slot on the update list and hands out its handle.
    template <class Handle>
    Handle Track(uint32_t id, uint32_t generation) {
        running.push_back({id, generation});
        return Handle(this, id, generation);
    }

    // Slots by id: the id's kind picks the pool. Storage is reused only when no engine call runs.
    TweenSlotCore& CoreAt(uint32_t id) const;
    TweenSlotExtras& ExtrasAt(uint32_t id) const;
    TweenSlotCore* Find(uint32_t id, uint32_t generation) const;
    TweenSlotExtras* FindExtras(uint32_t id, uint32_t generation) const;
    /// A live tween (value tween, shake or delayed call); nullptr for a sequence.
    TimedTweenSlot* FindTween(uint32_t id, uint32_t generation) const;
    void Release(uint32_t id);
    void FreeSlot(uint32_t id);
    template <class S>
    void FreeIn(SlotPool<S>& pool, uint32_t index);
    void FlushPending();

    // Tweens of every kind.
    template <class S>
    void AdvanceTop(S& s, Entry e, double game, double real);
    /// s is the live tween id names.
    bool AdvanceTween(uint32_t id, TimedTweenSlot& s, double time);
    void RewindTween(uint32_t id);
    /// Marks a top-level tween or sequence finished, releases it unless kept, and runs its
    /// completion callback last.
    void FinishTop(uint32_t id);
    template <class S>
    void FinishTop(uint32_t id, S& s);
    void CompleteTween(uint32_t id);

    // Sequences (sequences.cpp).
    void AdvanceSequence(uint32_t id, double time);
    bool RunItems(uint32_t id, double local);
    void RewindSequence(SequenceSlot& s);
    void CompleteSequence(uint32_t id);
    void AddToSequence(uint32_t seq, uint32_t seqGeneration, double time, const Tween& tween);
    void AddCallback(uint32_t seq, uint32_t seqGeneration, double time, std::function<void()> fn);
    SequenceSlot* FindSequence(uint32_t id, uint32_t generation) const;

    // Handle operations; all ignore a dead handle.
    TweenSlotCore* Control(uint32_t id, uint32_t generation, bool changesTiming);
    void Kill(uint32_t id, uint32_t generation);
    void Complete(uint32_t id, uint32_t generation);
    void Restart(uint32_t id, uint32_t generation);

    SlotPool<ValueTweenSlot> values;
    SlotPool<ShakeTweenSlot> shakes;
    SlotPool<DelayedCallSlot> delayedCalls;
    SlotPool<SequenceSlot> sequences;
    std::vector<uint32_t> pendingFree;  // ids released while an engine call runs
    std::vector<uint32_t> flushBatch;
    std::vector<Entry> running;  // top-level tweens and sequences of every kind, in creation order
    int callDepth = 0;
    bool updating = false;
    bool flushing = false;
    bool runningDirty = false;
};
