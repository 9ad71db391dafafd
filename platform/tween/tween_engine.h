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

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/lifetime.h"
#include "platform/core/vec.h"
#include "platform/tween/tween.h"

/// The kinds of value a tween can animate.
template <class T>
concept TweenValueType = std::same_as<T, float> || std::same_as<T, Vec2> || std::same_as<T, Vec3> ||
    std::same_as<T, Rgba> || std::same_as<T, Quat>;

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
            KindOf<T>(), [g = std::move(getter)](Value& out) { out = Pack(static_cast<T>(g())); },
            [s = std::move(setter)](const Value& v) { s(Unpack<T>(v)); }, Pack(end), duration);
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
            KindOf<T>(), Pack(from), [s = std::move(setter)](const Value& v) { s(Unpack<T>(v)); }, Pack(to),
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
        return CreateShake([g = std::move(getter)](Value& out) { out = Pack(static_cast<Vec3>(g())); },
                           [s = std::move(setter)](const Value& v) { s(Unpack<Vec3>(v)); }, duration,
                           strength, vibrato, randomness, fadeOut);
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
    /// Makes room for this many simultaneous tweens and sequences without allocating later.
    void Reserve(size_t tweens, size_t sequences);

  private:
    template <class>
    friend class TweenHandle;
    friend class Tween;
    friend class Sequence;

    enum class Kind : uint8_t { None, Float, Vec2, Vec3, Rgba, Quat, Shake };
    struct Value {
        float v[4] = {0, 0, 0, 0};
    };
    using Getter = std::function<void(Value&)>;
    using Setter = std::function<void(const Value&)>;
    struct Slot;
    struct SequenceItem;
    struct CallScope;
    struct Entry {
        uint32_t slot;
        uint32_t generation;
    };

    template <class T>
    static constexpr Kind KindOf() {
        if constexpr (std::is_same_v<T, float>)
            return Kind::Float;
        else if constexpr (std::is_same_v<T, Vec2>)
            return Kind::Vec2;
        else if constexpr (std::is_same_v<T, Vec3>)
            return Kind::Vec3;
        else if constexpr (std::is_same_v<T, Rgba>)
            return Kind::Rgba;
        else
            return Kind::Quat;
    }
    static Value Pack(float f) { return {{f, 0, 0, 0}}; }
    static Value Pack(Vec2 p) { return {{p.x, p.y, 0, 0}}; }
    static Value Pack(Vec3 p) { return {{p.x, p.y, p.z, 0}}; }
    static Value Pack(Rgba c) { return {{c.r, c.g, c.b, c.a}}; }
    static Value Pack(Quat q) { return {{q.x, q.y, q.z, q.w}}; }
    template <class T>
    static T Unpack(const Value& v) {
        if constexpr (std::is_same_v<T, float>)
            return v.v[0];
        else if constexpr (std::is_same_v<T, Vec2>)
            return {v.v[0], v.v[1]};
        else if constexpr (std::is_same_v<T, Vec3>)
            return {v.v[0], v.v[1], v.v[2]};
        else if constexpr (std::is_same_v<T, Rgba>)
            return {v.v[0], v.v[1], v.v[2], v.v[3]};
        else
            return {v.v[0], v.v[1], v.v[2], v.v[3]};
    }

    Tween CreateTween(Kind kind, Getter getter, Setter setter, Value end, float duration);
    Tween CreateFromTo(Kind kind, Value from, Setter setter, Value to, float duration);
    Tween CreateShake(Getter getter, Setter setter, float duration, Vec3 strength, int vibrato,
                      float randomness, bool fadeOut);

    // Slots: stable storage (chunks never move), reused only when no engine call is running.
    Slot& At(uint32_t index) const;
    Slot* Find(uint32_t index, uint32_t generation) const;
    uint32_t Allocate();
    void Release(uint32_t index);
    void FreeSlot(uint32_t index);
    void FlushPending();
    bool Alive(uint32_t index, uint32_t generation, uint32_t epoch) const;

    // Tweens.
    void StartTween(Slot& s);
    bool AdvanceTween(Slot& s, double time);
    void Apply(Slot& s, int loop, float u);
    void RewindTween(Slot& s);
    Vec3 ShakeOffset(Slot& s, float progress);
    /// Marks a top-level tween or sequence finished, releases it unless kept, and runs its
    /// completion callback last.
    void FinishTop(uint32_t index);
    void CompleteTween(uint32_t index);

    // Sequences.
    void AdvanceSequence(uint32_t index, double time);
    bool RunItems(uint32_t index, double local);
    void RewindSequence(Slot& s);
    void CompleteSequence(uint32_t index);
    void AddToSequence(uint32_t seq, uint32_t seqGeneration, double time, const Tween& tween);
    void AddCallback(uint32_t seq, uint32_t seqGeneration, double time, std::function<void()> fn);

    // Handle operations; all ignore a dead handle.
    Slot* Control(uint32_t index, uint32_t generation, bool changesTiming);
    void Kill(uint32_t index, uint32_t generation);
    void Complete(uint32_t index, uint32_t generation);
    void Restart(uint32_t index, uint32_t generation);

    std::vector<std::unique_ptr<Slot[]>> chunks;
    uint32_t slotCount = 0;
    std::vector<uint32_t> freeSlots;
    std::vector<uint32_t> pendingFree;  // released while an engine call runs
    std::vector<uint32_t> flushBatch;
    std::vector<Entry> running;  // top-level tweens and sequences in creation order
    int callDepth = 0;
    bool updating = false;
    bool flushing = false;
    bool runningDirty = false;
};

/// The tween engine of the current Engine (Engine::Current().Tweens()). Without an engine it
/// logs an error and returns an engine that never updates, so the tweens made there never play.
TweenEngine& CurrentTweens();
