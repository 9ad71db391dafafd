#pragma once
// Multicast events. Slots are called in subscription order. Changing the list during a raise
// is defined: a slot removed during a raise is not called any more (in that raise either); a
// slot added during a raise is first called by the next raise. Member slots are identified by
// (owner, member function), so "remove, then add" subscribes exactly once.

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>

/// Identifies a subscription made with a plain callable; pass it to Event::Remove.
struct EventConnection {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Event {
  public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds a callable; the returned connection removes it.
    EventConnection Add(Callback cb) {
        Slot s;
        s.id = ++lastId;
        s.fn = std::move(cb);
        slots.push_back(std::move(s));
        return {slots.back().id};
    }

    /// Adds owner->*method; a second Add of the same pair adds a second call, as plain
    /// multicast delegates do. Use Remove first to subscribe once.
    template <class T>
    void Add(T* owner, void (T::*method)(Args...)) {
        Slot s;
        s.id = ++lastId;
        s.owner = owner;
        s.method = MethodKey(method);
        s.fn = [owner, method](Args... args) { (owner->*method)(args...); };
        slots.push_back(std::move(s));
    }

    /// Removes the last subscription of owner->*method, if any.
    template <class T>
    void Remove(T* owner, void (T::*method)(Args...)) {
        auto key = MethodKey(method);
        for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
            if (it->alive && it->owner == owner && it->method == key) {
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

    /// Removes every subscription of an owner (used when the owner dies).
    void RemoveOwner(const void* owner) {
        for (auto& s : slots)
            if (s.alive && s.owner == owner) Kill(s);
        CompactIfIdle();
    }

    void Clear() {
        for (auto& s : slots) Kill(s);
        CompactIfIdle();
    }

    /// Calls every live slot that existed when the raise began.
    void Invoke(Args... args) {
        if (slots.empty()) return;
        ++depth;
        const size_t count = slots.size();  // slots added during this raise wait for the next
        for (size_t i = 0; i < count; ++i) {
            if (!slots[i].alive) continue;
            // Called in place: a deque keeps its elements where they are while slots are
            // added, and dead slots are only erased once no raise is running.
            slots[i].fn(args...);
        }
        --depth;
        if (depth == 0 && dirty) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

    size_t Count() const {
        size_t n = 0;
        for (auto& s : slots) n += s.alive ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

  private:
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
        bool alive = true;
    };
    // Only marks: compacting here would shift the vector under the loops that call Kill.
    void Kill(Slot& s) {
        if (!s.alive) return;
        s.alive = false;
        dirty = true;
    }
    void CompactIfIdle() {
        if (depth == 0 && dirty) Compact();
    }
    void Compact() {
        std::erase_if(slots, [](const Slot& s) { return !s.alive; });
        dirty = false;
    }

    std::deque<Slot> slots;
    uint64_t lastId = 0;
    int depth = 0;
    bool dirty = false;
};
