/*
 * Moves each property's value between its C++ type and the player's store. Booleans, ints, floats
 * and strings go straight through the store's typed calls, which are handed the default for an
 * absent key. 64-bit integers and date-times travel as decimal text, so their getters parse what
 * they find and fall back to the default themselves, with the help of ParseInt64 and WarnOnce.
 */
#include "game/data/property.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "platform/device/debug_log.h"

namespace {

// The whole text must be a decimal integer in range: "12x", "", " 12" and overflow fail.
std::optional<int64_t> ParseInt64(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a minus sign but neither a plus sign nor leading blanks. It stops at the
    // first character it cannot use, so "12x" parses as 12 with ptr on the x; only the comparison
    // with end rejects it.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

void WarnOnce(bool& warned, const std::string& key, const std::string& text, const char* reading) {
    if (warned) return;
    warned = true;
    DebugLog::Warning("store: \"" + key + "\" holds \"" + text + "\", which is not " + reading +
                      "; reading the default");
}

}  // namespace

bool BoolProperty::Get() const {
    return PlayerStore::Get().GetInt(propertyName, defaultValue ? 1 : 0) == 1;
}
void BoolProperty::Set(bool val) {
    PlayerStore::Get().SetInt(propertyName, val ? 1 : 0);
}

int IntProperty::Get() const {
    return PlayerStore::Get().GetInt(propertyName, defaultValue);
}
void IntProperty::Set(int val) {
    PlayerStore::Get().SetInt(propertyName, val);
}

float FloatProperty::Get() const {
    return PlayerStore::Get().GetFloat(propertyName, defaultValue);
}
void FloatProperty::Set(float val) {
    PlayerStore::Get().SetFloat(propertyName, val);
}

std::string StringProperty::Get() const {
    return PlayerStore::Get().GetString(propertyName, defaultValue);
}
void StringProperty::Set(std::string val) {
    PlayerStore::Get().SetString(propertyName, val);
}

int64_t LongProperty::Get() const {
    // An absent key reads as empty text.
    const std::string text = PlayerStore::Get().GetString(propertyName);
    // Nothing stored is an ordinary case and must stay silent, so it is told apart before the
    // parse, which would fail on empty text and lead to the warning.
    if (text.empty()) return defaultValue;
    if (const auto value = ParseInt64(text)) return *value;
    WarnOnce(warned, propertyName, text, "a 64-bit integer");
    return defaultValue;
}

void LongProperty::Set(int64_t val) {
    PlayerStore::Get().SetString(propertyName, std::to_string(val));
}

DateTime DateTimeProperty::Get() const {
    const std::string text = PlayerStore::Get().GetString(propertyName);
    if (text.empty()) return defaultValue;
    const auto packed = ParseInt64(text);
    // Both failures end up as an empty value: text that is no integer, and an integer that is no
    // date-time.
    const auto value = packed ? FromPackedDateTime(*packed) : std::nullopt;
    if (value) return *value;
    WarnOnce(warned, propertyName, text, "a packed date-time");
    return defaultValue;
}

void DateTimeProperty::Set(DateTime val) {
    auto packed = ToPackedDateTime(val);
    if (!packed) {
        DebugLog::Warning("store: " + val.ToString() + " cannot be stored under \"" + propertyName +
                          "\"; storing the default");
        // When the default cannot be packed either, packed stays empty and the write below stores
        // 0.
        packed = ToPackedDateTime(defaultValue);
    }
    // A failed write is logged by the store and keeps the earlier value: writing the default
    // over it would only lose more.
    PlayerStore::Get().SetString(propertyName, std::to_string(packed.value_or(0)));
}
