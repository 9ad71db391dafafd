#pragma once
// A list the scene walks in the order things joined it, safe to change while a walk runs.
// Every item joins with a key larger than any before it (the scene hands out increasing keys),
// so the list stays sorted by key and an item is found by binary search, without a scan.
// Removing an item only empties its slot; a walk that indexes the list meets the hole and skips
// it. Holes are squeezed out by Compact, which the scene calls only when no walk is under way,
// and only once they make up an eighth of the list and number MIN_HOLES: each squeeze is paid for
// by the removals since the last, so freeing stays linear in what is freed, walks read few holes,
// and a short list with an object made and freed now and then is not squeezed each time.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

template <class Item>
class OrderedSlots {
  public:
    static constexpr size_t MIN_HOLES = 32;

    struct Slot {
        uint64_t key;
        Item item;  // empty: a hole
    };

    /// key must be larger than every key already in the list.
    void Append(uint64_t key, Item item) { slots.push_back({key, std::move(item)}); }
    /// Empties the slot with this key and hands back its item (empty when there is none).
    Item Take(uint64_t key) {
        auto it = std::lower_bound(slots.begin(), slots.end(), key,
                                   [](const Slot& s, uint64_t k) { return s.key < k; });
        if (it == slots.end() || it->key != key || !it->item) return Item{};
        ++holes;
        return std::exchange(it->item, Item{});
    }

    /// Slots, holes included: walks index them up to the size they saw when they began.
    size_t Size() const { return slots.size(); }
    Item& At(size_t i) { return slots[i].item; }
    const Item& At(size_t i) const { return slots[i].item; }
    /// Items, holes not counted.
    size_t Count() const { return slots.size() - holes; }

    /// Holes make up an eighth of the list or more, and there are MIN_HOLES of them:
    /// CompactIfSparse would squeeze it. A list becomes sparse only by a Take.
    bool Sparse() const { return holes >= MIN_HOLES && holes * 8 >= slots.size(); }
    /// Squeezes the holes out once the list is sparse. Never while a walk indexes it.
    void CompactIfSparse() {
        if (Sparse()) Compact();
    }
    void Compact() {
        std::erase_if(slots, [](const Slot& s) { return !s.item; });
        holes = 0;
    }
    void Clear() {
        slots.clear();
        holes = 0;
    }

    template <class F>
    void ForEach(F&& fn) const {
        for (const Slot& s : slots)
            if (s.item) fn(s.item);
    }

  private:
    std::vector<Slot> slots;
    size_t holes = 0;
};
