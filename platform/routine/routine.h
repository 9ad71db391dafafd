#pragma once
// Timed routines: C++20 coroutines run by a scene's scheduler. A routine runs at once up to
// its first wait; each wait ends at a defined point of the frame loop:
//   WaitSeconds (game time), WaitRealSeconds, NextFrame, WaitUntil / WaitWhile: step 6;
//   WaitEndOfFrame: step 10.
// co_await of another Routine runs it nested and resumes when it ends.
// A wait of 0 seconds still resumes on the next frame. Stopping a routine destroys its frame
// (locals are cleaned up); nested routines go with it.
//
//   Routine GMgr::WinRoutine(float delay) {
//       co_await WaitSeconds(delay);
//       ShowLevelCompleted();
//   }
//
// One scheduler per engine. A routine that throws is logged and ended. Stop and IsRunning find a
// handle's routine by binary search on its id (the list is in start order); ended routines are
// squeezed out once they are a sixteenth of the list.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/lifetime.h"

class RoutineScheduler;
struct RoutineEntry;

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until, While };

class Routine {
  public:
    struct promise_type {
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        RoutineEntry* entry = nullptr;               // the scheduled routine this frame belongs to
        std::coroutine_handle<promise_type> parent;  // set while nested in another routine
        bool done = false;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(o.handle) { o.handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle); }
    /// Gives up ownership of the frame (the scheduler takes it).
    Handle Release() {
        Handle h = handle;
        handle = nullptr;
        return h;
    }

    // Awaiting a routine runs it nested.
    bool await_ready() const noexcept { return !handle || handle.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() const noexcept {}

  private:
    Handle handle;
};

/// Identifies a started routine; stays valid (and harmless) after the routine ended.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

/// Common base of the waits; records what the innermost routine waits for.
struct RoutineWait {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

struct WaitSeconds : RoutineWait {
    float seconds;
    explicit constexpr WaitSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
struct WaitRealSeconds : RoutineWait {
    float seconds;
    explicit constexpr WaitRealSeconds(float s) : seconds(s) {}
    void await_suspend(Routine::Handle h) const;
};
struct NextFrame : RoutineWait {
    void await_suspend(Routine::Handle h) const;
};
struct WaitEndOfFrame : RoutineWait {
    void await_suspend(Routine::Handle h) const;
};
/// Resumes at the first frame step where pred() is true (checked from the next frame on).
struct WaitUntil : RoutineWait {
    std::function<bool()> pred;
    explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
    void await_suspend(Routine::Handle h) const;
};
/// Resumes at the first frame step where pred() is false (checked from the next frame on).
struct WaitWhile : RoutineWait {
    std::function<bool()> pred;
    explicit WaitWhile(std::function<bool()> p) : pred(std::move(p)) {}
    void await_suspend(Routine::Handle h) const;
};

/// One scheduled (top-level) routine and what its innermost frame waits for.
struct RoutineEntry {
    uint64_t id = 0;
    const void* owner = nullptr;  // component that started it
    Routine::Handle top;          // owns the whole chain
    Routine::Handle current;      // innermost frame, resumed when the wait ends
    WaitKind wait = WaitKind::None;
    double wakeAt = 0;
    int64_t waitFrame = 0;  // frame in which the wait began
    std::function<bool()> pred;
    bool waitInEndOfFrame = false;  // the wait began while end-of-frame routines ran
    bool finished = false;
    bool running = false;
};

class RoutineScheduler {
  public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs the routine up to its first wait; returns a handle unless it already ended.
    RoutineHandle Start(const void* owner, Routine routine);
    /// Stops one routine (none, or one that ended, is harmless); found by its id, not by a scan.
    void Stop(RoutineHandle h);
    /// Stops every routine the owner started; costs what the owner has, not what all have.
    void StopOwner(const void* owner);
    /// While one lives, ended routines stay in the list and it is squeezed once, when the
    /// outermost ends: stopping the routines of many owners (a scene freeing thousands of
    /// objects) reads the list once, not once per sixteenth of it.
    class StopBatch {
      public:
        explicit StopBatch(RoutineScheduler& s) : scheduler(s) { ++scheduler.depth; }
        ~StopBatch() {
            if (--scheduler.depth == 0) scheduler.CompactIfSparse();
        }
        StopBatch(const StopBatch&) = delete;
        StopBatch& operator=(const StopBatch&) = delete;

      private:
        RoutineScheduler& scheduler;
    };
    void StopAll();

    /// Frame step 6: resumes every routine whose wait has ended.
    void ResumeWaiting();
    /// Frame step 10: resumes the routines waiting for the end of the frame.
    void ResumeEndOfFrame();

    size_t Count() const;
    /// Found as Stop finds it.
    bool IsRunning(RoutineHandle h) const;

  private:
    // The entry of a started routine, ended or not, until it is compacted away.
    RoutineEntry* Find(RoutineHandle h) const;
    void Resume(RoutineEntry& e);
    void Compact();
    void CompactIfSparse();
    void Kill(RoutineEntry& e);

    std::vector<std::unique_ptr<RoutineEntry>> entries;  // in the order they started: ids increase
    // The entries of each owner, ended ones included until they are compacted away.
    std::unordered_map<const void*, std::vector<RoutineEntry*>> byOwner;
    size_t ended = 0;  // ended entries still in the list
    uint64_t lastId = 0;
    int depth = 0;
};
