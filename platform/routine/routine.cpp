#include "platform/routine/routine.h"

#include <algorithm>
#include <unordered_set>

#include "platform/device/debug_log.h"
#include "platform/time/time.h"

namespace {
// Set while RoutineScheduler::ResumeEndOfFrame runs, so a wait for the end of the frame begun
// there means the end of the next frame.
bool inEndOfFramePass = false;

RoutineEntry& EntryOf(Routine::Handle h) {
    return *h.promise().entry;
}

void BeginWait(Routine::Handle h, WaitKind kind) {
    RoutineEntry& e = EntryOf(h);
    e.current = h;
    e.wait = kind;
    e.waitFrame = Time::FrameCount();
    e.pred = nullptr;
    e.waitInEndOfFrame = inEndOfFramePass;
}
}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    p.done = true;
    if (p.parent && p.entry && !p.entry->finished) {
        p.entry->current = p.parent;
        return p.parent;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // A throwing routine must not take the frame loop down: log it and end the whole chain.
    try {
        throw;
    } catch (const std::exception& ex) {
        DebugLog::Error(std::string("routine stopped by an exception: ") + ex.what());
    } catch (...) {
        DebugLog::Error("routine stopped by an unknown exception");
    }
    if (entry) entry->finished = true;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle) handle.destroy();
        handle = o.handle;
        o.handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (handle) handle.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
    promise_type& child = handle.promise();
    child.entry = awaiting.promise().entry;
    child.parent = awaiting;
    child.entry->current = handle;
    return handle;  // run the nested routine now, up to its first wait
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    BeginWait(h, seconds > 0 ? WaitKind::GameSeconds : WaitKind::NextFrame);
    EntryOf(h).wakeAt = Time::GameTimePrecise() + seconds;
}

void WaitRealSeconds::await_suspend(Routine::Handle h) const {
    BeginWait(h, seconds > 0 ? WaitKind::RealSeconds : WaitKind::NextFrame);
    EntryOf(h).wakeAt = Time::RealTimePrecise() + seconds;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    BeginWait(h, WaitKind::NextFrame);
}
void WaitEndOfFrame::await_suspend(Routine::Handle h) const {
    BeginWait(h, WaitKind::EndOfFrame);
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    BeginWait(h, WaitKind::Until);
    EntryOf(h).pred = pred;
}

void WaitWhile::await_suspend(Routine::Handle h) const {
    BeginWait(h, WaitKind::While);
    EntryOf(h).pred = pred;
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

RoutineHandle RoutineScheduler::Start(const void* owner, Routine routine) {
    if (!routine.Valid()) return {};
    auto entry = std::make_unique<RoutineEntry>();
    RoutineEntry& e = *entry;
    e.id = ++lastId;
    e.owner = owner;
    e.top = routine.Release();
    e.current = e.top;
    e.top.promise().entry = &e;
    entries.push_back(std::move(entry));
    byOwner[owner].push_back(&e);
    RoutineHandle h{e.id};
    Resume(e);
    return h;
}

void RoutineScheduler::Resume(RoutineEntry& e) {
    ++depth;
    e.running = true;
    e.wait = WaitKind::None;
    e.current.resume();
    e.running = false;
    --depth;
    if (e.top.done()) e.finished = true;
    if (e.finished) Kill(e);
    if (depth == 0) CompactIfSparse();
}

void RoutineScheduler::Kill(RoutineEntry& e) {
    e.finished = true;
    if (e.running || !e.top) return;  // destroyed once its current step returns
    // Destroying the top frame destroys nested frames with it (they are temporaries in it).
    Routine::Handle top = e.top;
    e.top = nullptr;
    ++ended;
    e.current = nullptr;
    e.pred = nullptr;
    ++depth;  // locals' destructors may stop or start routines
    top.destroy();
    --depth;
}

void RoutineScheduler::Compact() {
    auto gone = [](const RoutineEntry& e) { return e.finished && !e.top; };
    // Each owner's list is swept once, however many of its routines ended: one owner with
    // thousands of routines must not pay for its whole list per routine.
    std::unordered_set<const void*> swept;
    for (const auto& e : entries) {
        if (!gone(*e) || !swept.insert(e->owner).second) continue;
        auto it = byOwner.find(e->owner);
        if (it == byOwner.end()) continue;
        std::erase_if(it->second, [&](const RoutineEntry* r) { return gone(*r); });
        if (it->second.empty()) byOwner.erase(it);
    }
    std::erase_if(entries, [&](const std::unique_ptr<RoutineEntry>& e) { return gone(*e); });
    ended = 0;
}

// Ended entries are skipped wherever the list is read, so they may wait: squeezing them out once
// they are a sixteenth of the list keeps ending a routine cheap however many others run (each
// squeeze is paid for by the routines that ended since the last), while every frame's scan of the
// list reads few of them.
void RoutineScheduler::CompactIfSparse() {
    if (ended > 0 && ended * 16 >= entries.size()) Compact();
}

RoutineEntry* RoutineScheduler::Find(RoutineHandle h) const {
    // The list is in start order, so ids increase along it (compaction keeps the order).
    auto it =
        std::lower_bound(entries.begin(), entries.end(), h.id,
                         [](const std::unique_ptr<RoutineEntry>& e, uint64_t id) { return e->id < id; });
    return it != entries.end() && (*it)->id == h.id ? it->get() : nullptr;
}

void RoutineScheduler::Stop(RoutineHandle h) {
    RoutineEntry* e = h ? Find(h) : nullptr;
    if (!e || e->finished) return;
    Kill(*e);
    if (depth == 0) CompactIfSparse();
}

void RoutineScheduler::StopOwner(const void* owner) {
    auto it = byOwner.find(owner);
    if (it == byOwner.end()) return;
    // A copy: a stopped frame's locals may start routines for the same owner, which grows the list.
    std::vector<RoutineEntry*> owned = it->second;
    ++depth;
    for (RoutineEntry* e : owned)
        if (!e->finished) Kill(*e);
    --depth;
    if (depth == 0) CompactIfSparse();
}

void RoutineScheduler::StopAll() {
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i]->finished) Kill(*entries[i]);
    if (depth == 0) CompactIfSparse();
}

void RoutineScheduler::ResumeWaiting() {
    const int64_t frame = Time::FrameCount();
    const double game = Time::GameTimePrecise(), real = Time::RealTimePrecise();
    const size_t count = entries.size();  // routines started meanwhile wait for the next frame
    ++depth;
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *entries[i];
        if (e.finished || e.running || e.waitFrame >= frame) continue;
        bool ready = false;
        switch (e.wait) {
            case WaitKind::GameSeconds:
                ready = game >= e.wakeAt;
                break;
            case WaitKind::RealSeconds:
                ready = real >= e.wakeAt;
                break;
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::Until:
            case WaitKind::While: {
                // Called from a local: a predicate that stops its own routine clears the entry's
                // copy, which must not be destroyed while it runs.
                std::function<bool()> pred = std::move(e.pred);
                const bool holds = pred && pred();
                ready = e.wait == WaitKind::Until ? holds : !pred || !holds;
                if (!e.finished) e.pred = std::move(pred);
                break;
            }
            case WaitKind::EndOfFrame:
            case WaitKind::None:
                break;
        }
        // The predicate may have stopped this very routine.
        if (ready && !e.finished) Resume(e);
    }
    --depth;
    if (depth == 0) CompactIfSparse();
}

void RoutineScheduler::ResumeEndOfFrame() {
    const int64_t frame = Time::FrameCount();
    const size_t count = entries.size();
    ++depth;
    inEndOfFramePass = true;
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *entries[i];
        if (e.finished || e.running || e.wait != WaitKind::EndOfFrame) continue;
        if (e.waitFrame > frame || (e.waitFrame == frame && e.waitInEndOfFrame)) continue;
        Resume(e);
    }
    inEndOfFramePass = false;
    --depth;
    if (depth == 0) CompactIfSparse();
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (auto& e : entries) n += e->finished ? 0 : 1;
    return n;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    const RoutineEntry* e = h ? Find(h) : nullptr;
    return e && !e->finished;
}
