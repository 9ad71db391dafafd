#include "platform/store/key_value_store.h"

#include <cmath>

std::optional<StoredValue> KeyValueStore::GetStored(std::string_view key) {
    if (!Has(key)) return std::nullopt;
    // A key of the kind asked for reads the same whatever the default: two defaults tell it.
    if (const int32_t i = ReadInt(key, 0); i == ReadInt(key, 1)) return StoredValue(int64_t{i});
    if (const float f = ReadFloat(key, 0.0f); f == ReadFloat(key, 1.0f) || std::isnan(f))
        return StoredValue(double{f});
    if (std::string text = ReadText(key, "a"); text == ReadText(key, "b"))
        return StoredValue(std::move(text));
    return std::nullopt;
}
