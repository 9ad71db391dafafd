#pragma once
// Handles to running value animations. A handle names its tween by kind, slot and generation,
// so it stays safe to hold after the tween ended, and after the engine is gone: every call on a
// dead handle does nothing (queries answer false or 0).
//
//   Tween t = engine.To(&alpha, 1.0f, 0.3f).Eased(Ease::OutExpo).WhenDone([] { ... });
//   t.Kill();      // stops where it stands, no completion callback
//   t.Complete();  // jumps to the end value and runs the completion callback

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/lifetime.h"
#include "platform/tween/animation_curve.h"
#include "platform/tween/easing.h"

class TweenEngine;
class Tween;
class Sequence;

/// How a loop follows the previous one: from the start again, backwards, or continuing from
/// where the previous ended (each loop adds the change once more; rotations restart instead).
enum class Loop : uint8_t { Restart, PingPong, Accumulate };

/// What tweens and sequences have in common. Options take effect on the next update; set them
/// before the first one (delays and loops of a tween inside a sequence belong to the sequence
/// once it is added and are not changed any more).
template <class Self>
class TweenHandle {
  public:
    /// Exists: not killed and not ended (a tween kept with KeepWhenDone() stays after its end).
    bool IsActive() const;
    /// Exists, is not paused and has not reached its end.
    bool IsPlaying() const;
    /// Ends it where it stands; no completion callback. A sequence's tweens go with it; tweens
    /// its callbacks started run on.
    void Kill();
    /// Jumps to the end (the end of the last loop; of the current loop when loops are
    /// infinite) and runs the completion callback; a sequence first runs its remaining
    /// callbacks in time order. A tween whose linked target died ends silently instead.
    void Complete();
    void Pause();
    void Play();
    /// Back to the start values and time 0, playing.
    void Restart();

    /// Seconds before it starts; start values are read when the delay is over.
    Self& Delayed(float seconds);
    /// count 1 plays once, -1 forever; 0 counts as 1.
    Self& Repeat(int count, Loop type = Loop::Restart);
    /// Identifies it for TweenEngine::KillTweensOf; never dereferenced.
    Self& Label(const void* target);
    /// Ends it silently (no setter call, no callback) as soon as the lifetime is over.
    Self& LinkTo(std::shared_ptr<const LifeState> life);
    Self& LinkTo(const Lifetime& owner) { return LinkTo(owner.LifeToken()); }
    /// Runs on real time instead of game time (ignored inside a sequence).
    Self& SetRealTime(bool realTime = true);
    /// The tween stays after its end (not playing) so that Restart can replay it;
    /// it then lives until killed.
    Self& KeepWhenDone(bool keep = true);
    /// Runs once when it reaches its end (or is completed); never on Kill.
    Self& WhenDone(std::function<void()> fn);
    /// Runs after every update that changed its value. Do not replace a callback from inside itself.
    Self& OnChange(std::function<void()> fn);

  protected:
    TweenHandle() = default;
    TweenHandle(TweenEngine* engine, uint32_t id, uint32_t generation);
    Self& Me() { return static_cast<Self&>(*this); }

    Ref<TweenEngine> engine;
    uint32_t id = 0;  // the kind of slot in the top bits, the slot's index below
    uint32_t generation = 0;

    friend class TweenEngine;
    friend class Sequence;
};

/// A tween of one value (or a delayed call, which has no value).
class Tween : public TweenHandle<Tween> {
  public:
    Tween() = default;

    Tween& Eased(Ease ease);
    /// Progress is the curve evaluated at normalised time (0..1); the curve is copied.
    Tween& Eased(const AnimationCurve& curve);
    /// The end value given becomes a change added to the value the tween finds when it
    /// starts. Relative tweens write changes, not values, so several on one value add up.
    Tween& ByOffset(bool relative = true);
    /// Seconds of one loop; 0 for a dead handle.
    float Duration() const;

  private:
    friend class TweenEngine;
    friend class Sequence;
    Tween(TweenEngine* e, uint32_t i, uint32_t g) : TweenHandle(e, i, g) {}
};

/// A timeline of tweens and callbacks at absolute times (seconds from the sequence's start).
/// Its tweens are driven by it: their start values are read when the timeline reaches them.
/// Callbacks at the same time run in the order they were added. A sequence's loops restart
/// (PingPong and Accumulate are treated as Restart); each loop first rewinds its tweens.
class Sequence : public TweenHandle<Sequence> {
  public:
    Sequence() = default;

    /// Adds the tween after everything added so far. The tween must be fresh (never updated,
    /// in no other sequence) and have finite loops; otherwise one log line and nothing changes.
    Sequence& Then(const Tween& tween);
    /// Adds the tween at the start time of the item added last.
    Sequence& With(const Tween& tween);
    Sequence& At(float time, const Tween& tween);
    Sequence& Wait(float seconds);
    Sequence& Then(std::function<void()> fn);
    Sequence& At(float time, std::function<void()> fn);
    /// Seconds of one loop: the end of its last item; 0 for a dead handle.
    float Duration() const;

  private:
    friend class TweenEngine;
    Sequence(TweenEngine* e, uint32_t i, uint32_t g) : TweenHandle(e, i, g) {}
};
