#include "platform/tween/tween_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/device/debug_log.h"
#include "platform/device/random.h"

namespace {
constexpr uint32_t CHUNK_BITS = 8;
constexpr uint32_t CHUNK_SIZE = 1u << CHUNK_BITS;
// A sequence whose loops are far shorter than a frame skips loops beyond this many per update
// rather than stalling the frame.
constexpr int MAX_LOOP_PASSES = 1000;

int Components(uint8_t kind) {
    constexpr int counts[] = {0, 1, 2, 3, 4, 4, 3};
    return counts[kind];
}

float Sanitize(float seconds) {
    return seconds > 0 && std::isfinite(seconds) ? seconds : 0;
}
}  // namespace

struct TweenEngine::SequenceItem {
    double start = 0;
    uint32_t slot = 0;
    uint32_t generation = 0;
    std::function<void()> callback;
    bool isCallback = false;
    bool done = false;  // callback ran / tween reached its end, in the current loop
};

struct TweenEngine::Slot {
    uint32_t generation = 1;
    bool live = false;
    bool isSequence = false;
    bool nested = false;
    bool paused = false;
    bool started = false;
    bool completed = false;
    bool realTime = false;
    bool relative = false;
    bool releaseWhenDone = true;
    bool useCurve = false;
    Kind kind = Kind::None;
    Ease ease = kDefaultEase;
    Loop loopType = Loop::Restart;
    int loops = 1;
    int loopIndex = 0;   // sequences: the loop being played
    uint32_t epoch = 0;  // bumped by restart and complete, so a running pass notices
    float delay = 0;
    float duration = 0;
    double perSecond = 0;  // 1 / duration: updates multiply instead of dividing
    double elapsed = 0;    // since creation (sequence-local inside a sequence), delay included
    // What every update touches comes first, so that a plain tween costs few cache lines.
    Value start, end, applied;
    Setter setter;
    std::function<void()> onChange;
    std::shared_ptr<const LifeState> link;
    Getter getter;
    std::function<void()> onComplete;
    const void* target = nullptr;
    AnimationCurve curve;

    // Shake: the path runs through waypoints 0..segments; 0 and the last are the start.
    Vec3 strength;
    int segments = 0;
    int segment = -1;  // segment whose end points are in from/to
    float randomness = 0;
    bool fadeOut = false;
    Vec3 from, to, direction;

    // Sequence.
    std::vector<SequenceItem> items;  // sorted by start time
    double length = 0;
    double lastStart = 0;

    bool LinkDead() const { return link && !link->alive; }
};

struct TweenEngine::CallScope {
    TweenEngine& engine;
    explicit CallScope(TweenEngine& e) : engine(e) { ++engine.callDepth; }
    ~CallScope() {
        if (--engine.callDepth == 0) engine.FlushPending();
    }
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

TweenEngine::Slot& TweenEngine::At(uint32_t index) const {
    return chunks[index >> CHUNK_BITS][index & (CHUNK_SIZE - 1)];
}

TweenEngine::Slot* TweenEngine::Find(uint32_t index, uint32_t generation) const {
    if (index >= slotCount) return nullptr;
    Slot& s = At(index);
    return s.live && s.generation == generation ? &s : nullptr;
}

bool TweenEngine::Alive(uint32_t index, uint32_t generation, uint32_t epoch) const {
    const Slot& s = At(index);
    return s.live && s.generation == generation && s.epoch == epoch;
}

uint32_t TweenEngine::Allocate() {
    uint32_t index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        if (slotCount == chunks.size() * CHUNK_SIZE) chunks.push_back(std::make_unique<Slot[]>(CHUNK_SIZE));
        index = slotCount++;
    }
    Slot& s = At(index);
    // Containers were emptied when the slot was freed; their storage is kept for reuse.
    s.live = true;
    s.isSequence = s.nested = s.paused = s.started = s.completed = false;
    s.realTime = s.relative = s.useCurve = false;
    s.releaseWhenDone = true;
    s.kind = Kind::None;
    s.ease = kDefaultEase;
    s.loopType = Loop::Restart;
    s.loops = 1;
    s.loopIndex = 0;
    s.epoch = 0;
    s.delay = s.duration = 0;
    s.elapsed = 0;
    s.start = s.end = s.applied = Value{};
    s.target = nullptr;
    s.segments = 0;
    s.segment = -1;
    s.length = s.lastStart = 0;
    return index;
}

void TweenEngine::Release(uint32_t index) {
    Slot& s = At(index);
    if (!s.live) return;
    s.live = false;
    if (++s.generation == 0) s.generation = 1;
    if (!s.nested) runningDirty = true;
    if (s.isSequence) {
        for (const SequenceItem& item : s.items)
            if (!item.isCallback && Find(item.slot, item.generation)) Release(item.slot);
    }
    // A callback of this slot may be running right now: its storage stays until the
    // outermost engine call returns.
    if (callDepth > 0)
        pendingFree.push_back(index);
    else
        FreeSlot(index);
}

void TweenEngine::FreeSlot(uint32_t index) {
    Slot& s = At(index);
    // Moved out first: destroying a callable may run code that calls back into the engine.
    Getter getter = std::move(s.getter);
    Setter setter = std::move(s.setter);
    std::function<void()> complete = std::move(s.onComplete);
    std::function<void()> update = std::move(s.onChange);
    std::shared_ptr<const LifeState> link = std::move(s.link);
    s.getter = nullptr;
    s.setter = nullptr;
    s.onComplete = nullptr;
    s.onChange = nullptr;
    s.curve.Clear();
    for (SequenceItem& item : s.items) item.callback = nullptr;
    s.items.clear();
    freeSlots.push_back(index);
}

void TweenEngine::FlushPending() {
    if (flushing) return;
    flushing = true;
    while (!pendingFree.empty()) {
        flushBatch.swap(pendingFree);
        for (uint32_t index : flushBatch) FreeSlot(index);
        flushBatch.clear();
    }
    flushing = false;
}

void TweenEngine::Reserve(size_t tweens, size_t sequences) {
    const size_t want = tweens + sequences;
    running.reserve(want);
    freeSlots.reserve(want);
    pendingFree.reserve(want);
    flushBatch.reserve(want);
    const uint32_t first = slotCount;
    while (slotCount < want) {
        if (slotCount == chunks.size() * CHUNK_SIZE) chunks.push_back(std::make_unique<Slot[]>(CHUNK_SIZE));
        ++slotCount;
    }
    // Lowest index on top, so the first tweens fill the first chunk.
    for (uint32_t i = slotCount; i-- > first;) freeSlots.push_back(i);
}

// ---------------------------------------------------------------------------------------------
// Creation

Tween TweenEngine::CreateTween(Kind kind, Getter getter, Setter setter, Value end, float duration) {
    uint32_t index = Allocate();
    Slot& s = At(index);
    s.kind = kind;
    s.getter = std::move(getter);
    s.setter = std::move(setter);
    s.end = end;
    s.duration = Sanitize(duration);
    s.perSecond = s.duration > 0 ? 1.0 / s.duration : 0;
    running.push_back({index, s.generation});
    return Tween(this, index, s.generation);
}

Tween TweenEngine::CreateFromTo(Kind kind, Value from, Setter setter, Value to, float duration) {
    Tween t = CreateTween(kind, nullptr, std::move(setter), to, duration);
    At(t.slot).start = from;
    return t;
}

Tween TweenEngine::CreateShake(Getter getter, Setter setter, float duration, Vec3 strength, int vibrato,
                               float randomness, bool fadeOut) {
    Tween t = CreateTween(Kind::Shake, std::move(getter), std::move(setter), Value{}, duration);
    Slot& s = At(t.slot);
    s.ease = Ease::Linear;
    s.strength = strength;
    s.segments = std::max(2, static_cast<int>(std::lround(std::max(vibrato, 0) * s.duration)));
    s.randomness = std::clamp(std::isfinite(randomness) ? randomness : 0.0f, 0.0f, 180.0f);
    s.fadeOut = fadeOut;
    return t;
}

Tween TweenEngine::DelayedCall(float seconds, std::function<void()> fn, bool realTime) {
    Tween t = CreateTween(Kind::None, nullptr, nullptr, Value{}, seconds);
    Slot& s = At(t.slot);
    s.onComplete = std::move(fn);
    s.realTime = realTime;
    return t;
}

Sequence TweenEngine::CreateSequence() {
    uint32_t index = Allocate();
    Slot& s = At(index);
    s.isSequence = true;
    running.push_back({index, s.generation});
    return Sequence(this, index, s.generation);
}

// ---------------------------------------------------------------------------------------------
// Advance

void TweenEngine::Advance(float gameDelta, float realDelta) {
    if (updating) {
        DebugLog::Warning("TweenEngine::Advance called from inside an update; ignored");
        return;
    }
    const double game = gameDelta > 0 ? gameDelta : 0;
    const double real = realDelta > 0 ? realDelta : 0;
    updating = true;
    {
        CallScope scope(*this);
        // Tweens created by callbacks during this update are appended and wait for the next one.
        const size_t count = running.size();
        for (size_t i = 0; i < count; ++i) {
            const Entry e = running[i];
            Slot& s = At(e.slot);
            if (!s.live || s.generation != e.generation || s.nested) {
                runningDirty = true;
                continue;
            }
            if (s.paused || s.completed) continue;
            if (s.LinkDead()) {
                Release(e.slot);
                continue;
            }
            const double time = s.elapsed + (s.realTime ? real : game);
            if (s.isSequence) {
                AdvanceSequence(e.slot, time);
            } else if (AdvanceTween(s, time) && Find(e.slot, e.generation) && !s.completed) {
                FinishTop(e.slot);
            }
        }
    }
    updating = false;
    if (runningDirty) {
        std::erase_if(running, [this](const Entry& e) {
            const Slot& s = At(e.slot);
            return !s.live || s.generation != e.generation || s.nested;
        });
        runningDirty = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Tweens

void TweenEngine::StartTween(Slot& s) {
    s.started = true;
    s.segment = -1;
    if (s.kind == Kind::Quat)
        s.applied = Pack(Quat::Identity());
    else
        s.applied = Value{};
    if (s.kind == Kind::None || s.kind == Kind::Shake) return;
    if (s.relative && s.getter) return;  // changes are applied to whatever the value is then
    if (s.getter) s.getter(s.start);
}

bool TweenEngine::AdvanceTween(Slot& s, double time) {
    s.elapsed = time;
    if (time < s.delay) return false;
    if (!s.started) StartTween(s);
    const double t = time - s.delay;
    int loop = 0;
    float u = 1;
    bool finished = false;
    if (s.duration <= 0) {
        finished = true;
        loop = s.loops > 0 ? s.loops - 1 : 0;
    } else {
        const double loops = t * s.perSecond;
        const double done = std::floor(loops);
        if (s.loops > 0 && done >= s.loops) {
            finished = true;
            loop = s.loops - 1;
        } else {
            loop = static_cast<int>(std::min(done, static_cast<double>(std::numeric_limits<int>::max() - 1)));
            u = static_cast<float>(std::clamp(loops - done, 0.0, 1.0));
        }
    }
    Apply(s, loop, u);
    if (s.onChange) s.onChange();
    return finished;
}

void TweenEngine::Apply(Slot& s, int loop, float u) {
    if (s.kind == Kind::None || !s.setter) return;
    const bool backwards = s.loopType == Loop::PingPong && (loop & 1) && s.kind != Kind::Shake;
    const float tt = backwards ? 1.0f - u : u;
    const float e = s.useCurve ? s.curve.Evaluate(tt) : Evaluate(s.ease, tt);
    const float coef = s.loopType == Loop::Accumulate ? static_cast<float>(loop) + e : e;

    if (s.kind == Kind::Shake) {
        const Vec3 offset = ShakeOffset(s, e);
        Value cur;
        s.getter(cur);
        cur.v[0] += offset.x - s.applied.v[0];
        cur.v[1] += offset.y - s.applied.v[1];
        cur.v[2] += offset.z - s.applied.v[2];
        s.applied = Pack(offset);
        s.setter(cur);
        return;
    }
    if (s.kind == Kind::Quat) {
        const Quat endQ = Unpack<Quat>(s.end);
        if (s.relative && s.getter) {
            const Quat offset = Quat::Slerp(Quat::Identity(), endQ, e);
            Value cur;
            s.getter(cur);
            const Quat now = Unpack<Quat>(cur) * Unpack<Quat>(s.applied).Inverse() * offset;
            s.applied = Pack(offset);
            s.setter(Pack(now.Normalized()));
        } else {
            s.setter(Pack(Quat::Slerp(Unpack<Quat>(s.start), endQ, e)));
        }
        return;
    }
    const int n = Components(static_cast<uint8_t>(s.kind));
    Value out;
    if (s.relative && s.getter) {
        s.getter(out);
        for (int i = 0; i < n; ++i) {
            const float offset = s.end.v[i] * coef;
            out.v[i] += offset - s.applied.v[i];
            s.applied.v[i] = offset;
        }
    } else {
        for (int i = 0; i < n; ++i) out.v[i] = s.start.v[i] + (s.end.v[i] - s.start.v[i]) * coef;
    }
    s.setter(out);
}

Vec3 TweenEngine::ShakeOffset(Slot& s, float progress) {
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

void TweenEngine::RewindTween(Slot& s) {
    if (s.started && !s.LinkDead() && s.setter) {
        if (s.kind == Kind::Shake || (s.relative && s.getter && s.kind != Kind::None)) {
            Value cur;
            s.getter(cur);
            if (s.kind == Kind::Quat) {
                s.setter(Pack((Unpack<Quat>(cur) * Unpack<Quat>(s.applied).Inverse()).Normalized()));
            } else {
                const int n = Components(static_cast<uint8_t>(s.kind));
                for (int i = 0; i < n; ++i) cur.v[i] -= s.applied.v[i];
                s.setter(cur);
            }
        } else if (s.kind != Kind::None) {
            s.setter(s.start);
        }
    }
    s.applied = s.kind == Kind::Quat ? Pack(Quat::Identity()) : Value{};
    s.segment = -1;
    s.elapsed = 0;
    s.completed = false;
}

void TweenEngine::FinishTop(uint32_t index) {
    Slot& s = At(index);
    s.completed = true;
    if (s.releaseWhenDone) {
        std::function<void()> fn = std::move(s.onComplete);
        s.onComplete = nullptr;
        Release(index);
        if (fn) fn();
    } else if (s.onComplete) {
        std::function<void()> fn = s.onComplete;
        fn();
    }
}

void TweenEngine::CompleteTween(uint32_t index) {
    Slot& s = At(index);
    const uint32_t generation = s.generation;
    if (s.completed) return;
    if (s.LinkDead()) {
        Release(index);
        return;
    }
    if (!s.started) StartTween(s);
    int loop = 0;
    if (s.loops > 0) {
        loop = s.loops - 1;
    } else if (s.duration > 0) {
        const double t = std::max(0.0, s.elapsed - s.delay);
        loop = static_cast<int>(
            std::min(std::floor(t / s.duration), static_cast<double>(std::numeric_limits<int>::max() - 1)));
    }
    s.elapsed = std::max(s.elapsed, static_cast<double>(s.delay));
    s.completed = true;  // a Complete from the update callback below is a no-op
    Apply(s, loop, 1.0f);
    if (s.onChange) s.onChange();
    if (Find(index, generation)) FinishTop(index);
}

// ---------------------------------------------------------------------------------------------
// Sequences

void TweenEngine::AdvanceSequence(uint32_t index, double time) {
    Slot& s = At(index);
    const uint32_t generation = s.generation;
    s.elapsed = time;
    if (time < s.delay) return;
    s.started = true;
    const double t = time - s.delay;
    const double length = s.length;
    if (length <= 0) {
        // A callback may have lengthened it; then it plays on from the next update.
        if (RunItems(index, 0) && s.length <= 0) FinishTop(index);
        return;
    }
    double target = std::floor(t / length);
    const bool finished = s.loops > 0 && target >= s.loops;
    if (s.loops > 0) target = std::min(target, static_cast<double>(s.loops - 1));
    int passes = 0;
    while (s.loopIndex < target) {
        if (++passes > MAX_LOOP_PASSES) {
            s.loopIndex =
                static_cast<int>(std::min(target, static_cast<double>(std::numeric_limits<int>::max() - 1)));
            break;
        }
        if (!RunItems(index, length)) return;
        const uint32_t epoch = s.epoch;
        RewindSequence(s);
        if (!Alive(index, generation, epoch)) return;
        ++s.loopIndex;
    }
    const double local = finished ? length : t - s.loopIndex * length;
    if (!RunItems(index, local)) return;
    if (finished && s.length <= length) FinishTop(index);
}

bool TweenEngine::RunItems(uint32_t index, double local) {
    Slot& s = At(index);
    const uint32_t generation = s.generation;
    const uint32_t epoch = s.epoch;
    // Completion callbacks of the sequence's tweens belong at their end times, which can lie
    // after later callbacks when one update covers a long stretch: they wait here, in end order.
    struct Ended {
        double end;
        uint32_t slot, generation;
    };
    std::vector<Ended> ended;
    auto fireEnded = [&](double upTo) {
        while (!ended.empty() && ended.front().end <= upTo) {
            Ended e = ended.front();
            ended.erase(ended.begin());
            Slot* child = Find(e.slot, e.generation);
            if (child == nullptr || !child->onComplete) continue;
            std::function<void()> fn = child->onComplete;
            fn();
            if (!Alive(index, generation, epoch)) return false;
        }
        return true;
    };
    // By index: callbacks may add items (the vector may grow) or end this sequence.
    for (size_t i = 0; i < s.items.size(); ++i) {
        if (s.items[i].start > local) break;
        if (s.items[i].done) continue;
        if (s.items[i].isCallback) {
            if (!fireEnded(s.items[i].start)) return false;
            s.items[i].done = true;
            if (s.items[i].callback) {
                std::function<void()> fn = s.items[i].callback;
                fn();
                if (!Alive(index, generation, epoch)) return false;
            }
            continue;
        }
        const uint32_t childIndex = s.items[i].slot;
        const uint32_t childGeneration = s.items[i].generation;
        Slot* child = Find(childIndex, childGeneration);
        if (child == nullptr) {
            s.items[i].done = true;
            continue;
        }
        if (child->LinkDead()) {
            Release(childIndex);
            s.items[i].done = true;
            continue;
        }
        const double start = s.items[i].start;
        const bool finished = AdvanceTween(*child, local - start);
        if (!Alive(index, generation, epoch)) return false;
        if (!finished) continue;
        s.items[i].done = true;
        child = Find(childIndex, childGeneration);
        if (child != nullptr && !child->completed) {
            child->completed = true;
            const double end = start + static_cast<double>(child->delay) +
                               static_cast<double>(child->duration) * child->loops;
            auto at = std::upper_bound(ended.begin(), ended.end(), end,
                                       [](double t, const Ended& e) { return t < e.end; });
            ended.insert(at, Ended{end, childIndex, childGeneration});
        }
    }
    return fireEnded(std::numeric_limits<double>::infinity());
}

void TweenEngine::RewindSequence(Slot& s) {
    // Latest first, so that where several tweens touched a value the earliest start wins.
    for (size_t i = s.items.size(); i-- > 0;) {
        SequenceItem& item = s.items[i];
        item.done = false;
        if (item.isCallback) continue;
        const uint32_t childIndex = item.slot;
        if (Slot* child = Find(childIndex, item.generation)) RewindTween(*child);
    }
}

void TweenEngine::CompleteSequence(uint32_t index) {
    Slot& s = At(index);
    const uint32_t generation = s.generation;
    if (s.completed) return;
    if (s.LinkDead()) {
        Release(index);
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
            if (!RunItems(index, length)) return;
            RewindSequence(s);
            if (!Alive(index, generation, epoch)) return;
            ++s.loopIndex;
        }
    }
    if (!RunItems(index, length)) return;
    s.elapsed = std::max(s.elapsed, s.delay + length * std::max(1, s.loops));
    FinishTop(index);
}

void TweenEngine::AddToSequence(uint32_t seq, uint32_t seqGeneration, double time, const Tween& tween) {
    Slot* s = Find(seq, seqGeneration);
    if (s == nullptr) return;
    if (tween.engine.Get() != this) {
        DebugLog::Warning("Sequence: the tween belongs to another engine or is gone; not added");
        return;
    }
    Slot* child = Find(tween.slot, tween.generation);
    if (child == nullptr || child->isSequence || child->nested || child->started || child->elapsed > 0) {
        DebugLog::Warning("Sequence: only a fresh tween outside any sequence can be added; not added");
        return;
    }
    if (child->loops < 0) {
        DebugLog::Warning("Sequence: a tween with infinite loops plays once inside a sequence");
        child->loops = 1;
    }
    child->nested = true;
    runningDirty = true;
    time = std::max(0.0, time);
    SequenceItem item;
    item.start = time;
    item.slot = tween.slot;
    item.generation = tween.generation;
    auto at = std::upper_bound(s->items.begin(), s->items.end(), time,
                               [](double t, const SequenceItem& it) { return t < it.start; });
    s->items.insert(at, std::move(item));
    const double length =
        static_cast<double>(child->delay) + static_cast<double>(child->duration) * child->loops;
    s->length = std::max(s->length, time + length);
    s->lastStart = time;
}

void TweenEngine::AddCallback(uint32_t seq, uint32_t seqGeneration, double time, std::function<void()> fn) {
    Slot* s = Find(seq, seqGeneration);
    if (s == nullptr) return;
    time = std::max(0.0, time);
    SequenceItem item;
    item.start = time;
    item.isCallback = true;
    item.callback = std::move(fn);
    auto at = std::upper_bound(s->items.begin(), s->items.end(), time,
                               [](double t, const SequenceItem& it) { return t < it.start; });
    s->items.insert(at, std::move(item));
    s->length = std::max(s->length, time);
    s->lastStart = time;
}

// ---------------------------------------------------------------------------------------------
// Handle operations and queries

TweenEngine::Slot* TweenEngine::Control(uint32_t index, uint32_t generation, bool changesTiming) {
    Slot* s = Find(index, generation);
    if (s != nullptr && s->nested && changesTiming) {
        DebugLog::Warning("Tween: a tween inside a sequence is controlled by its sequence; ignored");
        return nullptr;
    }
    return s;
}

void TweenEngine::Kill(uint32_t index, uint32_t generation) {
    if (Control(index, generation, true)) Release(index);
}

void TweenEngine::Complete(uint32_t index, uint32_t generation) {
    Slot* s = Control(index, generation, true);
    if (s == nullptr) return;
    CallScope scope(*this);
    if (s->isSequence)
        CompleteSequence(index);
    else
        CompleteTween(index);
}

void TweenEngine::Restart(uint32_t index, uint32_t generation) {
    Slot* s = Control(index, generation, true);
    if (s == nullptr) return;
    CallScope scope(*this);
    ++s->epoch;
    if (s->isSequence) {
        if (s->started) RewindSequence(*s);
        if (!Find(index, generation)) return;
        for (SequenceItem& item : s->items) item.done = false;
        s->loopIndex = 0;
    } else {
        RewindTween(*s);
        if (!Find(index, generation)) return;
    }
    s->elapsed = 0;
    s->started = s->isSequence ? false : s->started;
    s->completed = false;
    s->paused = false;
}

int TweenEngine::KillTweensOf(const void* target, bool complete) {
    if (target == nullptr) return 0;
    CallScope scope(*this);
    std::vector<Entry> top;
    std::vector<uint32_t> inner;
    for (const Entry& e : running) {
        const Slot* s = Find(e.slot, e.generation);
        if (s != nullptr && !s->nested && s->target == target) top.push_back(e);
    }
    for (uint32_t i = 0; i < slotCount; ++i) {
        const Slot& s = At(i);
        if (s.live && s.nested && s.target == target) inner.push_back(i);
    }
    int count = 0;
    for (uint32_t i : inner) {
        if (!At(i).live) continue;
        Release(i);
        ++count;
    }
    for (const Entry& e : top) {
        Slot* s = Find(e.slot, e.generation);
        if (s == nullptr) continue;
        ++count;
        if (!complete)
            Release(e.slot);
        else if (s->isSequence)
            CompleteSequence(e.slot);
        else
            CompleteTween(e.slot);
        // A tween kept after its end (no auto-kill) still has to go.
        if (Find(e.slot, e.generation)) Release(e.slot);
    }
    return count;
}

bool TweenEngine::IsTweening(const void* target) const {
    if (target == nullptr) return false;
    for (uint32_t i = 0; i < slotCount; ++i) {
        const Slot& s = At(i);
        if (s.live && s.target == target) return true;
    }
    return false;
}

void TweenEngine::KillAll() {
    CallScope scope(*this);
    for (uint32_t i = 0; i < slotCount; ++i)
        if (At(i).live) Release(i);
}

size_t TweenEngine::ActiveCount() const {
    size_t n = 0;
    for (const Entry& e : running) {
        const Slot* s = Find(e.slot, e.generation);
        if (s != nullptr && !s->nested) ++n;
    }
    return n;
}

// ---------------------------------------------------------------------------------------------
// Handles

template <class Self>
TweenHandle<Self>::TweenHandle(TweenEngine* e, uint32_t s, uint32_t g) : engine(e), slot(s), generation(g) {}

template <class Self>
bool TweenHandle<Self>::IsActive() const {
    TweenEngine* e = engine.Get();
    return e != nullptr && e->Find(slot, generation) != nullptr;
}

template <class Self>
bool TweenHandle<Self>::IsPlaying() const {
    TweenEngine* e = engine.Get();
    if (e == nullptr) return false;
    const TweenEngine::Slot* s = e->Find(slot, generation);
    return s != nullptr && !s->paused && !s->completed;
}

template <class Self>
void TweenHandle<Self>::Kill() {
    if (TweenEngine* e = engine.Get()) e->Kill(slot, generation);
}

template <class Self>
void TweenHandle<Self>::Complete() {
    if (TweenEngine* e = engine.Get()) e->Complete(slot, generation);
}

template <class Self>
void TweenHandle<Self>::Pause() {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(slot, generation, true)) s->paused = true;
}

template <class Self>
void TweenHandle<Self>::Play() {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(slot, generation, true)) s->paused = false;
}

template <class Self>
void TweenHandle<Self>::Restart() {
    if (TweenEngine* e = engine.Get()) e->Restart(slot, generation);
}

template <class Self>
Self& TweenHandle<Self>::SetDelay(float seconds) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(slot, generation, true)) s->delay = Sanitize(seconds);
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::Repeat(int count, Loop type) {
    if (TweenEngine* e = engine.Get()) {
        if (auto* s = e->Control(slot, generation, true)) {
            s->loops = count < 0 ? -1 : std::max(count, 1);
            if (s->isSequence && type != Loop::Restart) {
                DebugLog::Warning("Sequence: loops always restart");
                type = Loop::Restart;
            }
            s->loopType = type;
        }
    }
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::SetTarget(const void* target) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(slot, generation, false)) s->target = target;
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::LinkTo(std::shared_ptr<const LifeState> life) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(slot, generation, false)) s->link = std::move(life);
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::SetRealTime(bool realTime) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(slot, generation, false)) s->realTime = realTime;
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::KeepWhenDone(bool keep) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(slot, generation, false)) s->releaseWhenDone = !keep;
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::OnComplete(std::function<void()> fn) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(slot, generation, false)) s->onComplete = std::move(fn);
    return Me();
}

template <class Self>
Self& TweenHandle<Self>::OnChange(std::function<void()> fn) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(slot, generation, false)) s->onChange = std::move(fn);
    return Me();
}

template class TweenHandle<Tween>;
template class TweenHandle<Sequence>;

Tween& Tween::SetEase(Ease ease) {
    if (TweenEngine* e = engine.Get()) {
        if (auto* s = e->Control(slot, generation, false)) {
            s->ease = ease;
            s->useCurve = false;
        }
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (TweenEngine* e = engine.Get()) {
        if (auto* s = e->Control(slot, generation, false)) {
            s->curve.Assign(curve);
            s->useCurve = true;
        }
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Control(slot, generation, false)) s->relative = relative;
    return *this;
}

float Tween::Duration() const {
    TweenEngine* e = engine.Get();
    const TweenEngine::Slot* s = e ? e->Find(slot, generation) : nullptr;
    return s ? s->duration : 0.0f;
}

Sequence& Sequence::Then(const Tween& tween) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Find(slot, generation)) e->AddToSequence(slot, generation, s->length, tween);
    return *this;
}

Sequence& Sequence::With(const Tween& tween) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Find(slot, generation)) e->AddToSequence(slot, generation, s->lastStart, tween);
    return *this;
}

Sequence& Sequence::At(float time, const Tween& tween) {
    if (TweenEngine* e = engine.Get()) e->AddToSequence(slot, generation, Sanitize(time), tween);
    return *this;
}

Sequence& Sequence::Wait(float seconds) {
    if (TweenEngine* e = engine.Get()) {
        if (auto* s = e->Find(slot, generation)) {
            s->lastStart = s->length;
            s->length += Sanitize(seconds);
        }
    }
    return *this;
}

Sequence& Sequence::Then(std::function<void()> fn) {
    if (TweenEngine* e = engine.Get())
        if (auto* s = e->Find(slot, generation)) e->AddCallback(slot, generation, s->length, std::move(fn));
    return *this;
}

Sequence& Sequence::At(float time, std::function<void()> fn) {
    if (TweenEngine* e = engine.Get()) e->AddCallback(slot, generation, Sanitize(time), std::move(fn));
    return *this;
}

float Sequence::Duration() const {
    TweenEngine* e = engine.Get();
    const TweenEngine::Slot* s = e ? e->Find(slot, generation) : nullptr;
    return s ? static_cast<float>(s->length) : 0.0f;
}
