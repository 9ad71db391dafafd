// The engine's own work: the update list, slot lifetimes across the kinds' pools, handle
// operations and searches. What each kind does in an update lives in its own file.

#include "platform/tween/tween_engine.h"

#include "platform/device/debug_log.h"
#include "platform/tween/internal/tween_slots.h"

// Counts how deep engine calls are nested, and frees released slots when the outermost one ends. A
// Kill made by a callback during Advance goes from depth 1 to 2 and back, frees nothing, and
// leaves the slot's storage in place until Advance closes its own scope.
struct TweenEngine::CallScope {
    TweenEngine& engine;
    explicit CallScope(TweenEngine& e) : engine(e) { ++engine.callDepth; }
    ~CallScope() {
        if (--engine.callDepth == 0) engine.FlushPending();
    }
    // A copy would lower the depth a second time without having raised it.
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
};

TweenEngine::TweenEngine() = default;

TweenEngine::~TweenEngine() {
    // Handles held elsewhere must read the engine as gone before its storage goes.
    EndLifetime();
}

// ---------------------------------------------------------------------------------------------
// Slots

TweenSlotCore& TweenEngine::CoreAt(uint32_t id) const {
    // Does not check the generation, so the id must come from a checked handle or an entry whose
    // generation the caller compares itself.
    const uint32_t index = IndexOfId(id);
    switch (KindOfId(id)) {
        case TweenKind::Value:
            return values.At(index);
        case TweenKind::Shake:
            return shakes.At(index);
        case TweenKind::DelayedCall:
            return delayedCalls.At(index);
        case TweenKind::Sequence:
            break;
    }
    return sequences.At(index);
}

TweenSlotExtras& TweenEngine::ExtrasAt(uint32_t id) const {
    const uint32_t index = IndexOfId(id);
    switch (KindOfId(id)) {
        case TweenKind::Value:
            return values.At(index).extras;
        case TweenKind::Shake:
            return shakes.At(index).extras;
        case TweenKind::DelayedCall:
            return delayedCalls.At(index).extras;
        case TweenKind::Sequence:
            break;
    }
    return sequences.At(index).extras;
}

// Gives null for a sequence id, so code that handles a sequence's items as timed tweens never
// receives a sequence.
TimedTweenSlot* TweenEngine::FindTween(uint32_t id, uint32_t generation) const {
    const uint32_t index = IndexOfId(id);
    switch (KindOfId(id)) {
        case TweenKind::Value:
            return values.Find(index, generation);
        case TweenKind::Shake:
            return shakes.Find(index, generation);
        case TweenKind::DelayedCall:
            return delayedCalls.Find(index, generation);
        case TweenKind::Sequence:
            break;
    }
    return nullptr;
}

TweenSlotExtras* TweenEngine::FindExtras(uint32_t id, uint32_t generation) const {
    return Find(id, generation) != nullptr ? &ExtrasAt(id) : nullptr;
}

TweenSlotCore* TweenEngine::Find(uint32_t id, uint32_t generation) const {
    if (KindOfId(id) == TweenKind::Sequence) return sequences.Find(IndexOfId(id), generation);
    return FindTween(id, generation);
}

// Ends a slot's life without running its callbacks. A second call finds live already false and
// returns, so an id is queued for freeing once per life.
void TweenEngine::Release(uint32_t id) {
    TweenSlotCore& s = CoreAt(id);
    if (!s.live) return;
    s.live = false;
    // Raising the generation turns existing handles stale at once, before the storage is freed. 0
    // is skipped on wrap-around because a default handle carries it: 4294967295 is followed by 1.
    if (++s.generation == 0) s.generation = 1;
    if (!s.nested) runningDirty = true;
    if (KindOfId(id) == TweenKind::Sequence) {
        // An item may have been released earlier and its slot taken by another tween; comparing
        // the generation keeps that newer tween alive.
        for (const SequenceItem& item : sequences.At(IndexOfId(id)).items)
            if (!item.isCallback && FindTween(item.id, item.generation)) Release(item.id);
    }
    // A callback of this slot may be running right now: its storage stays until the
    // outermost engine call returns.
    if (callDepth > 0)
        pendingFree.push_back(id);
    else
        FreeSlot(id);
}

// held is declared before Give and destroyed after it, so whatever it has taken over from the slot
// ends when the slot is already back in the pool.
template <class S>
void TweenEngine::FreeIn(SlotPool<S>& pool, uint32_t index) {
    const typename S::Held held(pool.At(index));
    pool.Give(index);
}

void TweenEngine::FreeSlot(uint32_t id) {
    const uint32_t index = IndexOfId(id);
    switch (KindOfId(id)) {
        case TweenKind::Value:
            FreeIn(values, index);
            break;
        case TweenKind::Shake:
            FreeIn(shakes, index);
            break;
        case TweenKind::DelayedCall:
            FreeIn(delayedCalls, index);
            break;
        case TweenKind::Sequence:
            FreeIn(sequences, index);
            break;
    }
}

void TweenEngine::FlushPending() {
    // Destroying a callback's captures can call the engine again, and that call's scope comes back
    // here at depth 0. It returns at once, and the loop below picks up the ids it queued.
    if (flushing) return;
    flushing = true;
    while (!pendingFree.empty()) {
        // The swap lets new releases go into pendingFree while this batch is walked, and both
        // vectors keep their capacity for reuse.
        flushBatch.swap(pendingFree);
        for (uint32_t id : flushBatch) FreeSlot(id);
        flushBatch.clear();
    }
    flushing = false;
}

// pendingFree and flushBatch trade buffers on each flush, so both need the full capacity.
void TweenEngine::Reserve(size_t tweens, size_t sequenceCount) {
    const size_t want = tweens + sequenceCount;
    running.reserve(want);
    pendingFree.reserve(want);
    flushBatch.reserve(want);
    values.Reserve(tweens);
    sequences.Reserve(sequenceCount);
}

// ---------------------------------------------------------------------------------------------
// Advance

template <class S>
void TweenEngine::AdvanceTop(S& s, Entry e, double game, double real) {
    // The entry is stale: its slot was released, reused, or moved into a sequence, which now
    // drives it. It is only marked here because Advance is still walking the list.
    if (!s.live || s.generation != e.generation || s.nested) {
        runningDirty = true;
        return;
    }
    // A tween kept after its end stays in the list without moving, so that Restart can let it run
    // again.
    if (s.paused || s.completed) return;
    if (s.LinkDead()) {
        Release(e.id);
        return;
    }
    const double time = s.elapsed + (s.realTime ? real : game);
    if constexpr (std::is_same_v<S, SequenceSlot>) {
        AdvanceSequence(e.id, time);
    } else {
        // The setter or change callback may have killed or completed this tween during the call,
        // so its state is checked again before the completion callback is run.
        if (AdvanceTweenSlot(s, time) && s.live && s.generation == e.generation && !s.completed)
            FinishTop(e.id);
    }
}

void TweenEngine::Advance(float gameDelta, float realDelta) {
    if (updating) {
        DebugLog::Warning("TweenEngine::Advance called from inside an update; ignored");
        return;
    }
    // Negative and NaN deltas fail the comparison and count as 0, so an update does not turn time
    // back.
    const double game = gameDelta > 0 ? gameDelta : 0;
    const double real = realDelta > 0 ? realDelta : 0;
    updating = true;
    {
        // The scope closes before updating is cleared and before the sweep below. Code run by
        // destroyed captures thus cannot start another update, and entries it releases are swept
        // in this same call.
        CallScope scope(*this);
        // Tweens created by callbacks during this update are appended and wait for the next one.
        const size_t count = running.size();
        for (size_t i = 0; i < count; ++i) {
            // The entry is copied because a callback may append to running and move its storage.
            const Entry e = running[i];
            const uint32_t index = IndexOfId(e.id);
            switch (KindOfId(e.id)) {
                case TweenKind::Value:
                    AdvanceTop(values.At(index), e, game, real);
                    break;
                case TweenKind::Shake:
                    AdvanceTop(shakes.At(index), e, game, real);
                    break;
                case TweenKind::DelayedCall:
                    AdvanceTop(delayedCalls.At(index), e, game, real);
                    break;
                case TweenKind::Sequence:
                    AdvanceTop(sequences.At(index), e, game, real);
                    break;
            }
        }
    }
    updating = false;
    if (runningDirty) {
        // Comparing generations matters for reused slots: the entry of the earlier tween goes,
        // while the entry of the new tween in the same slot stays.
        std::erase_if(running, [this](const Entry& e) {
            const TweenSlotCore& s = CoreAt(e.id);
            return !s.live || s.generation != e.generation || s.nested;
        });
        runningDirty = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Tweens of every kind

bool TweenEngine::AdvanceTween(uint32_t id, TimedTweenSlot& s, double time) {
    // The casts rely on s being the very slot that id names, since the kind is read from the id
    // alone.
    switch (KindOfId(id)) {
        case TweenKind::Value:
            return AdvanceTweenSlot(static_cast<ValueTweenSlot&>(s), time);
        case TweenKind::Shake:
            return AdvanceTweenSlot(static_cast<ShakeTweenSlot&>(s), time);
        case TweenKind::DelayedCall:
            return AdvanceTweenSlot(static_cast<DelayedCallSlot&>(s), time);
        case TweenKind::Sequence:
            break;
    }
    return false;
}

void TweenEngine::RewindTween(uint32_t id) {
    const uint32_t index = IndexOfId(id);
    switch (KindOfId(id)) {
        case TweenKind::Value:
            RewindTweenSlot(values.At(index));
            break;
        case TweenKind::Shake:
            RewindTweenSlot(shakes.At(index));
            break;
        case TweenKind::DelayedCall:
            RewindTweenSlot(delayedCalls.At(index));
            break;
        case TweenKind::Sequence:
            break;
    }
}

// Marks the slot completed before any callback runs, so a Complete made from the callback does
// nothing.
template <class S>
void TweenEngine::FinishTop(uint32_t id, S& s) {
    s.completed = true;
    if (s.releaseWhenDone) {
        // The callback is moved to the stack and the slot released before it runs, so inside it
        // the tween's handle is already dead. A moved-from std::function has an unspecified value,
        // hence the explicit null.
        std::function<void()> fn = std::move(s.extras.onComplete);
        s.extras.onComplete = nullptr;
        Release(id);
        if (fn) fn();
    } else if (s.extras.onComplete) {
        // Here the slot keeps its callback, because a Restart must be able to run it again at the
        // next end; the copy stays whole while it runs.
        std::function<void()> fn = s.extras.onComplete;
        fn();
    }
}

void TweenEngine::FinishTop(uint32_t id) {
    const uint32_t index = IndexOfId(id);
    switch (KindOfId(id)) {
        case TweenKind::Value:
            FinishTop(id, values.At(index));
            break;
        case TweenKind::Shake:
            FinishTop(id, shakes.At(index));
            break;
        case TweenKind::DelayedCall:
            FinishTop(id, delayedCalls.At(index));
            break;
        case TweenKind::Sequence:
            FinishTop(id, sequences.At(index));
            break;
    }
}

void TweenEngine::CompleteTween(uint32_t id) {
    TweenSlotCore& s = CoreAt(id);
    // Saved before the jump: the setter or change callback may release the slot, which raises
    // s.generation, and the lookup at the end then fails and skips the completion.
    const uint32_t generation = s.generation;
    if (s.completed) return;
    if (s.LinkDead()) {
        Release(id);
        return;
    }
    const uint32_t index = IndexOfId(id);
    switch (KindOfId(id)) {
        case TweenKind::Value:
            JumpToEnd(values.At(index));
            break;
        case TweenKind::Shake:
            JumpToEnd(shakes.At(index));
            break;
        case TweenKind::DelayedCall:
            JumpToEnd(delayedCalls.At(index));
            break;
        case TweenKind::Sequence:
            return;
    }
    if (s.onChange) s.onChange();
    if (Find(id, generation)) FinishTop(id);
}

// ---------------------------------------------------------------------------------------------
// Handle operations and queries

TweenSlotCore* TweenEngine::Control(uint32_t id, uint32_t generation, bool changesTiming) {
    // Returns null for a dead handle, and also for a tween inside a sequence when the call would
    // change its timing. Callers treat both as nothing to do.
    TweenSlotCore* s = Find(id, generation);
    if (s != nullptr && s->nested && changesTiming) {
        DebugLog::Warning("Tween: a tween inside a sequence is controlled by its sequence; ignored");
        return nullptr;
    }
    return s;
}

void TweenEngine::Kill(uint32_t id, uint32_t generation) {
    if (Control(id, generation, true) == nullptr) return;
    // Freed at the end of the scope, after every tween of a killed sequence is released.
    CallScope scope(*this);
    Release(id);
}

void TweenEngine::Complete(uint32_t id, uint32_t generation) {
    if (Control(id, generation, true) == nullptr) return;
    CallScope scope(*this);
    if (KindOfId(id) == TweenKind::Sequence)
        CompleteSequence(id);
    else
        CompleteTween(id);
}

void TweenEngine::Restart(uint32_t id, uint32_t generation) {
    TweenSlotCore* s = Control(id, generation, true);
    if (s == nullptr) return;
    CallScope scope(*this);
    ++s->epoch;
    const bool isSequence = KindOfId(id) == TweenKind::Sequence;
    if (isSequence) {
        SequenceSlot& seq = sequences.At(IndexOfId(id));
        // Rewinding can write start values through setters, and those may kill this sequence, so
        // the handle is looked up again afterwards. A sequence that never started has nothing to
        // rewind.
        if (seq.started) RewindSequence(seq);
        if (!Find(id, generation)) return;
        for (SequenceItem& item : seq.items) item.done = false;
        seq.loopIndex = 0;
    } else {
        RewindTween(id);
        if (!Find(id, generation)) return;
    }
    s->elapsed = 0;
    // A sequence starts afresh, while a tween keeps its flag, so the start values it read the
    // first time are used again and not replaced by the current ones.
    s->started = isSequence ? false : s->started;
    s->completed = false;
    s->paused = false;
}

// Collects the matches first and acts afterwards, because completion callbacks may add or end
// tweens while the loops run. The result counts tweens inside sequences as well: one free tween
// and two nested ones with this target give 3.
int TweenEngine::KillTweensOf(const void* target, bool complete) {
    if (target == nullptr) return 0;
    CallScope scope(*this);
    std::vector<Entry> top;
    std::vector<uint32_t> inner;
    for (const Entry& e : running) {
        const TweenSlotCore* s = Find(e.id, e.generation);
        if (s != nullptr && !s->nested && ExtrasAt(e.id).target == target) top.push_back(e);
    }
    // Nested tweens are driven by their sequence and not by the running list, so the pools are
    // searched for them.
    auto collectInner = [&](const auto& pool, TweenKind kind) {
        for (uint32_t i = 0; i < pool.Count(); ++i) {
            const auto& s = pool.At(i);
            if (s.live && s.nested && s.extras.target == target) inner.push_back(MakeTweenId(kind, i));
        }
    };
    collectInner(values, TweenKind::Value);
    collectInner(shakes, TweenKind::Shake);
    collectInner(delayedCalls, TweenKind::DelayedCall);
    int count = 0;
    // Nested tweens are released even when complete is set, and their sequence runs on without
    // them. No callback runs between collecting and releasing, and the scope delays freeing, so
    // bare ids still name the same slots.
    for (uint32_t id : inner) {
        if (!CoreAt(id).live) continue;
        Release(id);
        ++count;
    }
    for (const Entry& e : top) {
        // The completion callback of an earlier entry may have ended this one already; it is then
        // not counted.
        if (Find(e.id, e.generation) == nullptr) continue;
        ++count;
        if (!complete)
            Release(e.id);
        else if (KindOfId(e.id) == TweenKind::Sequence)
            CompleteSequence(e.id);
        else
            CompleteTween(e.id);
        // A tween kept after its end (no auto-kill) still has to go.
        if (Find(e.id, e.generation)) Release(e.id);
    }
    return count;
}

// Looks only at live and target, so paused tweens, nested ones, and finished ones that were kept
// also answer true.
bool TweenEngine::IsTweening(const void* target) const {
    if (target == nullptr) return false;
    auto any = [target](const auto& pool) {
        for (uint32_t i = 0; i < pool.Count(); ++i) {
            const auto& s = pool.At(i);
            if (s.live && s.extras.target == target) return true;
        }
        return false;
    };
    return any(values) || any(shakes) || any(delayedCalls) || any(sequences);
}

// Sequences go first and take their tweens with them, so the later passes release just those still
// live. No completion callbacks run.
void TweenEngine::KillAll() {
    CallScope scope(*this);
    auto killAll = [this](const auto& pool, TweenKind kind) {
        for (uint32_t i = 0; i < pool.Count(); ++i)
            if (pool.At(i).live) Release(MakeTweenId(kind, i));
    };
    killAll(sequences, TweenKind::Sequence);
    killAll(values, TweenKind::Value);
    killAll(shakes, TweenKind::Shake);
    killAll(delayedCalls, TweenKind::DelayedCall);
}

// Entries of released tweens can remain in the list until the next Advance, so each is looked up
// first. A sequence counts as one however many tweens it holds, and paused tweens count too.
size_t TweenEngine::ActiveCount() const {
    size_t n = 0;
    for (const Entry& e : running) {
        const TweenSlotCore* s = Find(e.id, e.generation);
        if (s != nullptr && !s->nested) ++n;
    }
    return n;
}
