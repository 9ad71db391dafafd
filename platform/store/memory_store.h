#pragma once
// A store that lives in memory only: the default before a persisted store is installed, the
// fallback when none can be opened, and the store of tests.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/store/key_value_store.h"

/// Keeps transactions (StoreTransaction) by a copy of its values per open level.
class MemoryStore : public KeyValueStore {
  public:
    int32_t ReadInt(std::string_view key, int32_t defaultValue = 0) override;
    bool WriteInt(std::string_view key, int32_t value) override;
    float ReadFloat(std::string_view key, float defaultValue = 0.0f) override;
    bool WriteFloat(std::string_view key, float value) override;
    std::string ReadText(std::string_view key, std::string_view defaultValue = {}) override;
    bool WriteText(std::string_view key, std::string_view value) override;
    std::optional<StoredValue> GetStored(std::string_view key) override;
    bool Has(std::string_view key) override;
    bool Erase(std::string_view key) override;
    bool EraseAll() override;
    bool Flush() override { return true; }  ///< nothing to put anywhere

    /// Number of keys held.
    size_t Size() const { return values.size(); }

  protected:
    bool BeginLevel(int depth) override;
    bool CommitLevel(int depth) override;
    void RollbackLevel(int depth) override;

  private:
    using Value = std::variant<int32_t, float, std::string>;
    template <class T>
    const T* Find(std::string_view key) const;
    void Put(std::string_view key, Value value);

    using Values = std::map<std::string, Value, std::less<>>;
    Values values;
    std::vector<Values> savedAtLevel;  // the values as each open level found them
};
