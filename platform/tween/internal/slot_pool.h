#pragma once
// Stable storage for one kind of tween: slots live in chunks that never move, so a reference
// to a slot stays valid while callbacks create more, and a freed slot is reused before the
// pool grows. A slot type has `generation` (bumped when it is released) and `live`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

template <class T>
class SlotPool {
  public:
    T& At(uint32_t index) const { return chunks[index >> CHUNK_BITS][index & (CHUNK_SIZE - 1)]; }
    /// The live slot at index with this generation, or nullptr.
    T* Find(uint32_t index, uint32_t generation) const {
        if (index >= count) return nullptr;
        T& s = At(index);
        return s.live && s.generation == generation ? &s : nullptr;
    }
    /// Slots made so far (live or free).
    uint32_t Count() const { return count; }

    /// A free slot (the most recently freed first); the caller makes it live.
    uint32_t Take() {
        if (!freeList.empty()) {
            const uint32_t index = freeList.back();
            freeList.pop_back();
            return index;
        }
        Grow();
        return count++;
    }
    /// Hands a slot back for reuse.
    void Give(uint32_t index) { freeList.push_back(index); }

    /// Makes this many slots exist, the lowest free index handed out first.
    void Reserve(size_t slots) {
        freeList.reserve(slots);
        const uint32_t first = count;
        while (count < slots) {
            Grow();
            ++count;
        }
        for (uint32_t i = count; i-- > first;) freeList.push_back(i);
    }

  private:
    static constexpr uint32_t CHUNK_BITS = 8;
    static constexpr uint32_t CHUNK_SIZE = 1u << CHUNK_BITS;

    void Grow() {
        if (count == chunks.size() * CHUNK_SIZE) chunks.push_back(std::make_unique<T[]>(CHUNK_SIZE));
    }

    std::vector<std::unique_ptr<T[]>> chunks;
    uint32_t count = 0;
    std::vector<uint32_t> freeList;
};
