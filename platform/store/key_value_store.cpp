#include "platform/store/key_value_store.h"

#include <cmath>

std::optional<StoredValue> KeyValueStore::GetStored(std::string_view key) {
    if (!HasKey(key)) return std::nullopt;
    // A key of the kind asked for reads the same whatever the default: two defaults tell it.
    if (const int32_t i = GetInt(key, 0); i == GetInt(key, 1)) return StoredValue(int64_t{i});
    if (const float f = GetFloat(key, 0.0f); f == GetFloat(key, 1.0f) || std::isnan(f))
        return StoredValue(double{f});
    if (std::string text = GetString(key, "a"); text == GetString(key, "b"))
        return StoredValue(std::move(text));
    return std::nullopt;
}
