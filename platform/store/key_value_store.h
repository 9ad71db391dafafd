#pragma once
// The persisted key-value store of the player's data: 32-bit integers, floats and strings under
// text keys. Each key holds one value of one kind; writing it with another kind replaces it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// The kind of value a key holds.
enum class StoreKind { Int = 1, Float = 2, String = 3 };

/// A stored value as it lies, whatever its kind: integers at 64 bits (another program may have
/// written a wider one than WriteInt can), floats as doubles.
using StoredValue = std::variant<int64_t, double, std::string>;

/// Contract shared by every backend. Reading a key that is absent, or that holds another kind
/// than the one asked for, yields the given default. Setters return whether the value was stored
/// (a backend that fails to store writes one log line and leaves the earlier value in place);
/// the game ignores the result, tests and tools need not. Keys are arbitrary text, the empty
/// key included. Main thread only.
class KeyValueStore {
  public:
    KeyValueStore() = default;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    virtual ~KeyValueStore() = default;

    virtual int32_t ReadInt(std::string_view key, int32_t defaultValue = 0) = 0;
    virtual bool WriteInt(std::string_view key, int32_t value) = 0;
    virtual float ReadFloat(std::string_view key, float defaultValue = 0.0f) = 0;
    /// Every float value is kept bit-exact except NaN payloads (a NaN reads back as a NaN).
    virtual bool WriteFloat(std::string_view key, float value) = 0;
    virtual std::string ReadText(std::string_view key, std::string_view defaultValue = {}) = 0;
    virtual bool WriteText(std::string_view key, std::string_view value) = 0;
    /// The key's value whatever its kind, none when absent: for readers that check kinds and
    /// ranges themselves (values written by another program). A backend that does not say finds
    /// the kind through the getters above.
    virtual std::optional<StoredValue> GetStored(std::string_view key);
    /// Whether the key holds a value of any kind.
    virtual bool Has(std::string_view key) = 0;
    /// Removes the key; removing an absent key succeeds.
    virtual bool Erase(std::string_view key) = 0;
    /// Removes every key.
    virtual bool EraseAll() = 0;
    /// Puts every write made so far on the disk, so that even a power cut keeps it; the app
    /// calls it when its window loses focus and at exit. It waits for the disk: never call it
    /// every frame. False (after one error line) when the disk refused.
    virtual bool Flush() = 0;

    /// Transactions open on this store (StoreTransaction), 0 when none.
    int TransactionDepth() const { return static_cast<int>(levels.size()); }

  protected:
    // The backend's side of StoreTransaction. A level is one open transaction: the outermost
    // holds every write until it commits, an inner one can be undone alone. A backend that keeps
    // no transactions leaves these as they are and every StoreTransaction on it fails to begin.
    /// Opens level `depth` (0 the outermost); false after one error line.
    virtual bool BeginLevel(int depth);
    /// Keeps the writes of the innermost level `depth` (into the level around it, or for good at
    /// depth 0); false after one error line, the level's writes then undone.
    virtual bool CommitLevel(int depth);
    /// Undoes the writes of the innermost level `depth` and closes it.
    virtual void RollbackLevel(int depth);
    /// A backend calls this when a write fails while transactions are open: every open level
    /// would lose that write, so none of them may commit.
    void NoteFailedWrite();

  private:
    friend class StoreTransaction;
    struct Level {
        const void* owner;  // the StoreTransaction that opened it
        bool failed = false;
    };
    std::vector<Level> levels;
};
