/*
 * Keeps the values in one ordered map whose entries each hold an integer, a float or a string.
 * Typed reads go through Find and typed writes through Put, so a key of another kind reads like an
 * absent one. Opening a transaction level pushes a copy of the whole map; a commit drops the
 * newest copy and a rollback moves it back into place.
 */
#include "platform/store/memory_store.h"

#include <type_traits>

template <class T>
const T* MemoryStore::Find(std::string_view key) const {
    // The map's std::less<> comparator accepts the view directly, so a lookup builds no temporary
    // string.
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

void MemoryStore::Put(std::string_view key, Value value) {
    auto it = values.find(key);
    if (it == values.end())
        values.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
}

int32_t MemoryStore::ReadInt(std::string_view key, int32_t defaultValue) {
    const auto* v = Find<int32_t>(key);
    return v ? *v : defaultValue;
}

bool MemoryStore::WriteInt(std::string_view key, int32_t value) {
    Put(key, value);
    return true;
}

float MemoryStore::ReadFloat(std::string_view key, float defaultValue) {
    const auto* v = Find<float>(key);
    return v ? *v : defaultValue;
}

bool MemoryStore::WriteFloat(std::string_view key, float value) {
    Put(key, value);
    return true;
}

std::string MemoryStore::ReadText(std::string_view key, std::string_view defaultValue) {
    const auto* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

bool MemoryStore::WriteText(std::string_view key, std::string_view value) {
    Put(key, std::string(value));
    return true;
}

bool MemoryStore::Has(std::string_view key) {
    return values.find(key) != values.end();
}

bool MemoryStore::Erase(std::string_view key) {
    auto it = values.find(key);
    if (it != values.end()) values.erase(it);
    return true;
}

bool MemoryStore::EraseAll() {
    values.clear();
    return true;
}

bool MemoryStore::BeginLevel(int) {
    savedAtLevel.push_back(values);
    return true;
}

// The writes are already in the live map. An outer level's copy still predates them, so rolling
// that level back undoes them too.
bool MemoryStore::CommitLevel(int) {
    savedAtLevel.pop_back();
    return true;
}

// Needs an open level: back() on an empty vector is undefined.
void MemoryStore::RollbackLevel(int) {
    values = std::move(savedAtLevel.back());
    savedAtLevel.pop_back();
}

std::optional<StoredValue> MemoryStore::GetStored(std::string_view key) {
    const auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return std::visit(
        [](const auto& value) -> StoredValue {
            using T = std::decay_t<decltype(value)>;
            // Both widenings are exact, so a stored 0.1f comes back as the float's own value,
            // about 0.100000001, not as 0.1.
            if constexpr (std::is_same_v<T, int32_t>)
                return int64_t{value};
            else if constexpr (std::is_same_v<T, float>)
                return double{value};
            else
                return value;
        },
        it->second);
}
