#pragma once
// Multicast events. An event is declared by the class that raises it, Event<Owner, Args...>:
// anyone may subscribe and unsubscribe, only Owner may raise or clear it.
//
// Slots are called in subscription order. Changing the list during a raise is defined: a slot
// removed during a raise is not called any more (in that raise either); a slot added during a
// raise is first called by the next raise. Member slots are identified by (object, member
// function), so "remove, then add" subscribes exactly once. A member slot lives no longer than
// its object: once the object's lifetime ends the slot is skipped and dropped, so a subscriber
// destroyed without removing itself is never called.
//
// Slots are called in place with no allocation per raise; dead slots of a rarely raised event are
// swept as others subscribe. The game's process-wide events lose every subscriber when an engine
// starts or ends (RunState).

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

#include "platform/core/lifetime.h"

/// Identifies a subscription made with a plain callable; pass it to Event::Remove.
struct EventConnection {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

template <class Owner, class... Args>
class Event {
  public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds a callable; the returned connection removes it. The callable is called for as long
    /// as it stays subscribed: what it captures must outlive it (or use the overload below).
    EventConnection Add(Callback cb) { return Push(nullptr, {}, std::move(cb), nullptr); }

    /// Adds a callable that ends with link: once link is destroyed the callable is skipped and
    /// dropped, never called.
    EventConnection Add(const Lifetime& link, Callback cb) {
        return Push(nullptr, {}, std::move(cb), link.LifeToken());
    }

    /// Adds owner->*method, tied to owner's lifetime. A second Add of the same pair adds a
    /// second call, as plain multicast delegates do; use Remove first to subscribe once.
    template <class T>
    requires std::derived_from<T, Lifetime>
    void Add(T* owner, void (T::*method)(Args...)) {
        Push(
            owner, MethodKey(method), [owner, method](Args... args) { (owner->*method)(args...); },
            owner->LifeToken());
    }

    /// Removes the last subscription of owner->*method, if any.
    template <class T>
    void Remove(T* owner, void (T::*method)(Args...)) {
        const Key key = MethodKey(method);
        for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
            if (!Live(*it)) continue;
            if (it->owner == owner && it->method == key) {
                Kill(*it);
                break;
            }
        }
        CompactIfIdle();
    }

    void Remove(EventConnection c) {
        for (auto& s : slots)
            if (s.alive && s.id == c.id) Kill(s);
        CompactIfIdle();
    }

    /// Removes every member slot of an object.
    void RemoveOwner(const void* owner) {
        for (auto& s : slots)
            if (s.alive && s.owner != nullptr && s.owner == owner) Kill(s);
        CompactIfIdle();
    }

    /// Subscriptions that would be called now (slots of destroyed objects do not count).
    size_t Count() const {
        size_t n = 0;
        for (auto& s : slots) n += Live(s) ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

  private:
    friend Owner;

    /// Calls every live slot that existed when the raise began.
    void Raise(Args... args) {
        if (slots.empty()) return;
        ++depth;
        const size_t count = slots.size();  // slots added during this raise wait for the next
        for (size_t i = 0; i < count; ++i) {
            Slot& s = slots[i];
            if (!Live(s)) {
                Kill(s);
                continue;
            }
            // Called in place: a deque keeps its elements where they are while slots are
            // added, and dead slots are only erased once no raise is running.
            s.fn(args...);
        }
        --depth;
        CompactIfIdle();
    }

    /// Removes every subscription.
    void Clear() {
        for (auto& s : slots) Kill(s);
        CompactIfIdle();
    }

    struct Key {
        unsigned char bytes[sizeof(void(Event::*)())] = {};
        bool operator==(const Key& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
    };
    template <class M>
    static Key MethodKey(M method) {
        static_assert(sizeof(M) <= sizeof(Key::bytes));
        Key k;
        std::memcpy(k.bytes, &method, sizeof(M));
        return k;
    }
    struct Slot {
        uint64_t id = 0;
        const void* owner = nullptr;
        Key method;
        Callback fn;
        /// The lifetime the slot ends with; null for a plain callable.
        std::shared_ptr<const LifeState> life;
        bool alive = true;
    };
    static bool Live(const Slot& s) { return s.alive && (!s.life || s.life->alive); }

    EventConnection Push(const void* owner, Key method, Callback fn, std::shared_ptr<const LifeState> life) {
        // Subscribers that died without removing themselves are swept out now and then, so an
        // event that is rarely raised does not grow without bound.
        if (depth == 0 && slots.size() >= sweepAt) {
            for (auto& s : slots)
                if (!Live(s)) Kill(s);
            CompactIfIdle();
            sweepAt = std::max<size_t>(kFirstSweep, 2 * slots.size());
        }
        Slot& s = slots.emplace_back();
        s.id = ++lastId;
        s.owner = owner;
        s.method = method;
        s.fn = std::move(fn);
        s.life = std::move(life);
        return {s.id};
    }
    // Only marks: compacting here would shift the list under the loops that call Kill.
    void Kill(Slot& s) {
        if (!s.alive) return;
        s.alive = false;
        dirty = true;
    }
    void CompactIfIdle() {
        if (depth == 0 && dirty) {
            std::erase_if(slots, [](const Slot& s) { return !s.alive; });
            dirty = false;
        }
    }

    static constexpr size_t kFirstSweep = 16;

    std::deque<Slot> slots;
    uint64_t lastId = 0;
    size_t sweepAt = kFirstSweep;
    int depth = 0;
    bool dirty = false;
};
