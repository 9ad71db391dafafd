// Sequences: tweens and callbacks placed at absolute times on one timeline. The sequence drives
// its tweens (they are off the engine's update list) and loops by rewinding them.

#include "platform/device/debug_log.h"
#include "platform/tween/tween_engine.h"
#include "platform/tween/internal/tween_slots.h"

namespace {
// A sequence whose loops are far shorter than a frame skips loops beyond this many per update
// rather than stalling the frame.
constexpr int MAX_LOOP_PASSES = 1000;

/// Where a tween added at start ends: after its delay and all its loops.
double EndOf(const TimedTweenSlot& s, double start) {
    // Delay counts once, the duration once per loop: start 1, delay 0.5, duration 2 and 3 loops
    // end at 7.5. A negative loop count would pull the end backwards, so AddToSequence sets it to
    // 1 before calling this.
    return start + static_cast<double>(s.delay) + static_cast<double>(s.duration) * s.loops;
}

// The slot still holds the same sequence, and no restart or completion began since epoch.
bool Unchanged(const SequenceSlot& s, uint32_t generation, uint32_t epoch) {
    // Reading s after its release is fine because pool slots never move; a reused slot shows by
    // its generation.
    return s.live && s.generation == generation && s.epoch == epoch;
}

void Insert(SequenceSlot& s, SequenceItem item) {
    // upper_bound puts a new item after those with the same start, so equal times run in the order
    // added. RunItems stops at the first item that starts too late and so depends on this sorting.
    auto at = std::upper_bound(s.items.begin(), s.items.end(), item.start,
                               [](double t, const SequenceItem& it) { return t < it.start; });
    s.items.insert(at, std::move(item));
}
}  // namespace

Sequence TweenEngine::CreateSequence() {
    const uint32_t index = sequences.Take();
    SequenceSlot& s = sequences.At(index);
    // Take may hand back a slot that an ended sequence used, so its old state is cleared first.
    s.Reset();
    return Track<Sequence>(MakeTweenId(TweenKind::Sequence, index), s.generation);
}

SequenceSlot* TweenEngine::FindSequence(uint32_t id, uint32_t generation) const {
    // Each kind has its own pool, so an index means nothing until the kind in the id has been
    // checked.
    return KindOfId(id) == TweenKind::Sequence ? sequences.Find(IndexOfId(id), generation) : nullptr;
}

// Turns total time into a loop number and a time within that loop, and plays every loop passed on
// the way to its end. With length 2 and 3 loops, t = 5 gives target 2 and local 1; t = 7 gives
// target 3, so it is finished, target drops to 2 and local is the full 2.
void TweenEngine::AdvanceSequence(uint32_t id, double time) {
    SequenceSlot& s = sequences.At(IndexOfId(id));
    const uint32_t generation = s.generation;
    s.elapsed = time;
    if (time < s.delay) return;
    s.started = true;
    const double t = time - s.delay;
    const double length = s.length;
    if (length <= 0) {
        // A callback may have lengthened it; then it plays on from the next update.
        if (RunItems(id, 0) && s.length <= 0) FinishTop(id);
        return;
    }
    double target = std::floor(t / length);
    const bool finished = s.loops > 0 && target >= s.loops;
    if (s.loops > 0) target = std::min(target, static_cast<double>(s.loops - 1));
    int passes = 0;
    while (s.loopIndex < target) {
        if (++passes > MAX_LOOP_PASSES) {
            // The passes already made ended with a rewind, so the loop jumped to starts fresh. The
            // bound keeps the cast within int for a sequence that loops without end.
            s.loopIndex =
                static_cast<int>(std::min(target, static_cast<double>(std::numeric_limits<int>::max() - 1)));
            break;
        }
        // False means a callback ended, restarted or completed the sequence, so nothing more of
        // this update may touch it.
        if (!RunItems(id, length)) return;
        const uint32_t epoch = s.epoch;
        RewindSequence(s);
        if (!Unchanged(s, generation, epoch)) return;
        ++s.loopIndex;
    }
    const double local = finished ? length : t - s.loopIndex * length;
    if (!RunItems(id, local)) return;
    // When a callback made the sequence longer during this pass, it isn't finished yet and plays
    // on.
    if (finished && s.length <= length) FinishTop(id);
}

// Plays one loop up to local, skipping items already done in it. Suppose tweens from 0 end at 1
// and 3 and a callback sits at 2: one update to 4 fires the completion at 1, the callback, then
// the completion at 3. Returns false as soon as a callback has changed the sequence's run.
bool TweenEngine::RunItems(uint32_t id, double local) {
    SequenceSlot& s = sequences.At(IndexOfId(id));
    const uint32_t generation = s.generation;
    const uint32_t epoch = s.epoch;
    // Completion callbacks of the sequence's tweens belong at their end times, which can lie
    // after later callbacks when one update covers a long stretch: they wait here, in end order.
    struct Ended {
        double end;
        uint32_t id, generation;
    };
    std::vector<Ended> ended;
    auto fireEnded = [&](double upTo) {
        while (!ended.empty() && ended.front().end <= upTo) {
            Ended e = ended.front();
            ended.erase(ended.begin());
            // An earlier callback may have released this tween; its completion is then dropped.
            if (Find(e.id, e.generation) == nullptr) continue;
            const TweenSlotExtras& extras = ExtrasAt(e.id);
            if (!extras.onComplete) continue;
            // Called through a copy, since the callback may release the slot that holds the
            // original.
            std::function<void()> fn = extras.onComplete;
            fn();
            if (!Unchanged(s, generation, epoch)) return false;
        }
        return true;
    };
    // By index: callbacks may add items (the vector may grow) or end this sequence.
    for (size_t i = 0; i < s.items.size(); ++i) {
        if (s.items[i].start > local) break;
        if (s.items[i].done) continue;
        if (s.items[i].isCallback) {
            if (!fireEnded(s.items[i].start)) return false;
            // Marked before the call, while i still names this item: the callback may insert
            // others ahead of it.
            s.items[i].done = true;
            if (s.items[i].callback) {
                // A copy again: adding items can reallocate the vector and destroy the function
                // while it runs.
                std::function<void()> fn = s.items[i].callback;
                fn();
                if (!Unchanged(s, generation, epoch)) return false;
            }
            continue;
        }
        const uint32_t childId = s.items[i].id;
        const uint32_t childGeneration = s.items[i].generation;
        TimedTweenSlot* child = FindTween(childId, childGeneration);
        if (child == nullptr) {
            s.items[i].done = true;
            continue;
        }
        if (child->LinkDead()) {
            Release(childId);
            s.items[i].done = true;
            continue;
        }
        const double start = s.items[i].start;
        const bool finished = AdvanceTween(childId, *child, local - start);
        if (!Unchanged(s, generation, epoch)) return false;
        if (!finished) continue;
        s.items[i].done = true;
        // Looked up again because the tween's own callbacks may have released it during the
        // advance.
        child = FindTween(childId, childGeneration);
        if (child != nullptr && !child->completed) {
            child->completed = true;
            const double end = EndOf(*child, start);
            auto at = std::upper_bound(ended.begin(), ended.end(), end,
                                       [](double t, const Ended& e) { return t < e.end; });
            ended.insert(at, Ended{end, childId, childGeneration});
        }
    }
    // Whatever ended after the last callback reached still has to fire in this pass.
    return fireEnded(std::numeric_limits<double>::infinity());
}

// Readies the items for another loop; loopIndex is left to the caller.
void TweenEngine::RewindSequence(SequenceSlot& s) {
    // Latest first, so that where several tweens touched a value the earliest start wins.
    for (size_t i = s.items.size(); i-- > 0;) {
        SequenceItem& item = s.items[i];
        item.done = false;
        if (item.isCallback) continue;
        if (FindTween(item.id, item.generation)) RewindTween(item.id);
    }
}

// Plays all remaining loops at once, so their callbacks still run. An endless sequence only plays
// its current loop to the end.
void TweenEngine::CompleteSequence(uint32_t id) {
    SequenceSlot& s = sequences.At(IndexOfId(id));
    const uint32_t generation = s.generation;
    if (s.completed) return;
    if (s.LinkDead()) {
        Release(id);
        return;
    }
    s.started = true;
    const uint32_t epoch = ++s.epoch;  // a pass of an update in progress stops
    const double length = std::max(0.0, s.length);
    if (length > 0 && s.loops > 0) {
        int passes = 0;
        while (s.loopIndex < s.loops - 1) {
            if (++passes > MAX_LOOP_PASSES) {
                s.loopIndex = s.loops - 1;
                break;
            }
            if (!RunItems(id, length)) return;
            RewindSequence(s);
            if (!Unchanged(s, generation, epoch)) return;
            ++s.loopIndex;
        }
    }
    if (!RunItems(id, length)) return;
    // Delay 0.5, length 2 and 3 loops give 6.5; an endless sequence counts as one loop.
    s.elapsed = std::max(s.elapsed, s.delay + length * std::max(1, s.loops));
    FinishTop(id);
}

void TweenEngine::AddToSequence(uint32_t seq, uint32_t seqGeneration, double time, const Tween& tween) {
    SequenceSlot* s = FindSequence(seq, seqGeneration);
    if (s == nullptr) return;
    // Ids are indexes into one engine's pools, so another engine's id could name an unrelated
    // tween here.
    if (tween.engine.Get() != this) {
        DebugLog::Warning("Sequence: the tween belongs to another engine or is gone; not added");
        return;
    }
    TimedTweenSlot* child = FindTween(tween.id, tween.generation);
    if (child == nullptr || child->nested || child->started || child->elapsed > 0) {
        DebugLog::Warning("Sequence: only a fresh tween outside any sequence can be added; not added");
        return;
    }
    if (child->loops < 0) {
        DebugLog::Warning("Sequence: a tween with infinite loops plays once inside a sequence");
        child->loops = 1;
    }
    // From now on the check above refuses this tween, so it can't be added twice.
    child->nested = true;
    runningDirty = true;
    time = std::max(0.0, time);
    SequenceItem item;
    item.start = time;
    item.id = tween.id;
    item.generation = tween.generation;
    Insert(*s, std::move(item));
    s->length = std::max(s->length, EndOf(*child, time));
    s->lastStart = time;
}

void TweenEngine::AddCallback(uint32_t seq, uint32_t seqGeneration, double time, std::function<void()> fn) {
    SequenceSlot* s = FindSequence(seq, seqGeneration);
    if (s == nullptr) return;
    time = std::max(0.0, time);
    SequenceItem item;
    item.start = time;
    item.isCallback = true;
    item.callback = std::move(fn);
    Insert(*s, std::move(item));
    // Without this, a callback later than every tween would lie beyond the loop's end and never be
    // reached.
    s->length = std::max(s->length, time);
    s->lastStart = time;
}

// ---------------------------------------------------------------------------------------------
// Sequence handles

Sequence& Sequence::Then(const Tween& tween) {
    // Starts at the current end, waits included: after a 2 second tween placed at 5, the next one
    // starts at 7.
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->FindSequence(id, generation)) e->AddToSequence(id, generation, s->length, tween);
    return *this;
}

Sequence& Sequence::With(const Tween& tween) {
    // Shares the start of the item added last, whether tween or callback.
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->FindSequence(id, generation)) e->AddToSequence(id, generation, s->lastStart, tween);
    return *this;
}

Sequence& Sequence::At(float time, const Tween& tween) {
    if (TweenEngine* e = engine.Get()) e->AddToSequence(id, generation, SanitizeSeconds(time), tween);
    return *this;
}

Sequence& Sequence::Wait(float seconds) {
    if (TweenEngine* e = engine.Get()) {
        if (auto* s = e->FindSequence(id, generation)) {
            // With length 3, Wait(2) moves the end to 5, while a With right after it starts at 3,
            // together with the wait.
            s->lastStart = s->length;
            s->length += SanitizeSeconds(seconds);
        }
    }
    return *this;
}

Sequence& Sequence::Then(std::function<void()> fn) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->FindSequence(id, generation))
            e->AddCallback(id, generation, s->length, std::move(fn));
    return *this;
}

Sequence& Sequence::At(float time, std::function<void()> fn) {
    if (TweenEngine* e = engine.Get()) e->AddCallback(id, generation, SanitizeSeconds(time), std::move(fn));
    return *this;
}

float Sequence::Duration() const {
    TweenEngine* e = engine.Get();
    const SequenceSlot* s = e ? e->FindSequence(id, generation) : nullptr;
    // Length of one loop, without the sequence's delay or loop count; 0 once the sequence is gone.
    return s ? static_cast<float>(s->length) : 0.0f;
}
