// Handle calls: each finds its slot by id and generation and does nothing for a dead handle.

#include "platform/device/debug_log.h"
#include "platform/tween/tween_engine.h"
#include "platform/tween/internal/tween_slots.h"

// The generation tells this tween apart from a later one that takes over the same slot, so an old
// handle cannot steer the newcomer.
template <class Self>
TweenHandle<Self>::TweenHandle(TweenEngine* e, uint32_t i, uint32_t g) : engine(e), id(i), generation(g) {}

template <class Self>
bool TweenHandle<Self>::IsActive() const {
    TweenEngine* e = engine.Get();
    return e != nullptr && e->Find(id, generation) != nullptr;
}

template <class Self>
bool TweenHandle<Self>::IsPlaying() const {
    // Only the slot's own flags count, so a tween still waiting out its delay is playing, while a
    // finished one held by KeepWhenDone is active but not playing.
    TweenEngine* e = engine.Get();
    if (e == nullptr) return false;
    const TweenSlotCore* s = e->Find(id, generation);
    return s != nullptr && !s->paused && !s->completed;
}

template <class Self>
void TweenHandle<Self>::Kill() {
    if (TweenEngine* e = engine.Get()) e->Kill(id, generation);
}

template <class Self>
void TweenHandle<Self>::Complete() {
    if (TweenEngine* e = engine.Get()) e->Complete(id, generation);
}

template <class Self>
void TweenHandle<Self>::Pause() {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(id, generation, true)) s->paused = true;
}

template <class Self>
void TweenHandle<Self>::Play() {
    // Clears the pause flag and nothing else: a completed tween stays completed and needs Restart
    // to run again.
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(id, generation, true)) s->paused = false;
}

template <class Self>
void TweenHandle<Self>::Restart() {
    if (TweenEngine* e = engine.Get()) e->Restart(id, generation);
}

template <class Self>
Self& TweenHandle<Self>::Delayed(float seconds) {
    // Negative, NaN and infinite delays become 0. A value tween's elapsed time includes the delay,
    // so a change while it runs moves it: at 3 s elapsed, raising the delay from 1 to 2 takes it
    // from 2 s into its loops back to 1 s.
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(id, generation, true)) s->delay = SanitizeSeconds(seconds);
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::Repeat(int count, Loop type) {
    if (TweenEngine* e = engine.Get()) {
        if (auto* s = e->Control(id, generation, true)) {
            // The count is the total number of plays, not the extra ones: 3 plays three times, 0
            // and 1 both play once, and any negative count is stored as -1 for endless.
            s->loops = count < 0 ? -1 : std::max(count, 1);
            if (KindOfId(id) == TweenKind::Sequence && type != Loop::Restart) {
                DebugLog::Warning("Sequence: loops always restart");
                type = Loop::Restart;
            }
            s->loopType = type;
        }
    }
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::Label(const void* target) {
    // The target is a bare address that KillTweensOf and IsTweening search by; it does not keep
    // the object alive.
    if (TweenEngine* e = engine.Get())
        if (auto* x = e->FindExtras(id, generation)) x->target = target;
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::LinkTo(std::shared_ptr<const LifeState> life) {
    // Shares the owner's life state, not the owner, so the alive flag can still be read after the
    // owner has gone. A null state means no link, and LinkDead then stays false.
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(id, generation, false)) s->link = std::move(life);
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::SetRealTime(bool realTime) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(id, generation, false)) s->realTime = realTime;
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::KeepWhenDone(bool keep) {
    // Stored inverted. A kept tween holds its slot after finishing, so its handle still works for
    // Restart.
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(id, generation, false)) s->releaseWhenDone = !keep;
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::WhenDone(std::function<void()> fn) {
    // There is one completion callback per slot, so a second call replaces the first.
    if (TweenEngine* e = engine.Get())
        if (auto* x = e->FindExtras(id, generation)) x->onComplete = std::move(fn);
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::OnChange(std::function<void()> fn) {
    // A value tween runs this after its setter in each update past the delay, so the callback sees
    // the new value.
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(id, generation, false)) s->onChange = std::move(fn);
    return Me();
}

// The member templates are defined in this source, so other sources can link only against the
// handle types instantiated here; a new one needs its own line.
template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

// Eases apply to value tweens and shakes; a delayed call has no value to ease.
Tween& Tween::Eased(Ease ease) {
    // Ease fields live in each kind's own slot rather than in the shared core, hence the direct
    // pool lookup by kind. The last Eased call wins: this one switches a curve off, the curve
    // overload switches it on.
    if (TweenEngine* e = engine.Get()) {
        const uint32_t index = IndexOfId(id);
        if (KindOfId(id) == TweenKind::Value) {
            if (ValueTweenSlot* s = e->values.Find(index, generation)) {
                s->ease = ease;
                s->useCurve = false;
            }
        } else if (KindOfId(id) == TweenKind::Shake) {
            if (ShakeTweenSlot* s = e->shakes.Find(index, generation)) {
                s->ease = ease;
                s->useCurve = false;
            }
        }
    }
    return *this;
}

Tween& Tween::Eased(const AnimationCurve& curve) {
    if (TweenEngine* e = engine.Get()) {
        const uint32_t index = IndexOfId(id);
        if (KindOfId(id) == TweenKind::Value) {
            if (ValueTweenSlot* s = e->values.Find(index, generation)) {
                s->curve.Assign(curve);
                s->useCurve = true;
            }
        } else if (KindOfId(id) == TweenKind::Shake) {
            if (ShakeTweenSlot* s = e->shakes.Find(index, generation)) {
                s->curve.Assign(curve);
                s->useCurve = true;
            }
        }
    }
    return *this;
}

// Shakes always write changes and delayed calls write nothing, so only value tweens take it.
Tween& Tween::ByOffset(bool relative) {
    // In relative mode the end is a change, not a destination: an end of 5 on a value of 2 leads
    // to 7. Set it before the tween starts, because Start reads the start value only for absolute
    // tweens. FromTo tweens have no getter, so the flag does nothing there.
    if (TweenEngine* e = engine.Get())
        if (KindOfId(id) == TweenKind::Value)
            if (ValueTweenSlot* s = e->values.Find(IndexOfId(id), generation)) s->relative = relative;
    return *this;
}

float Tween::Duration() const {
    // The length of one loop, without delay or repeats: 2 s played three times still gives 2.
    // Sequences and dead handles give 0.
    TweenEngine* e = engine.Get();
    const TimedTweenSlot* s = e ? e->FindTween(id, generation) : nullptr;
    return s ? s->duration : 0.0f;
}
