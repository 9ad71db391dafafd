/*
 * Reads and writes the game's typed properties through PlayerStore, accepting values stored as
 * another kind where they convert exactly. Each getter asks the store anew and falls back to its
 * default when the value is absent or unusable; integers outside their range read as the nearest
 * bound. Such faults are logged through WarnOnce, and reading leaves the stored value as it is.
 */
#include "game/data/property.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <string_view>
#include <variant>

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"

namespace {

// The whole text must be a decimal integer in range: "12x", "", " 12" and overflow fail.
std::optional<int64_t> ParseInt64(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Both tests are needed: for "12x" from_chars reports success and stops at the x. A leading
    // plus fails too, as from_chars takes only a minus.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Keys already reported in this run's store: one line each, however often the game reads them.
std::set<std::string, std::less<>>& Reported() {
    // Local to the function, so the set exists by its first use, whatever the order of static
    // initialization.
    static std::set<std::string, std::less<>> keys;
    return keys;
}
const bool reportedReset = RunState::AtReset([] { Reported().clear(); });

void WarnOnce(std::string_view key, const std::string& what) {
    static uint64_t storeGeneration = 0;
    // Once the generation changes, keys reported earlier may be reported again.
    if (storeGeneration != PlayerStore::Generation()) {
        storeGeneration = PlayerStore::Generation();
        Reported().clear();
    }
    // The key alone decides: a different fault under the same key stays silent.
    if (!Reported().emplace(key).second) return;
    DebugLog::Warning("store: \"" + std::string(key) + "\" holds " + what);
}

std::string Describe(const StoredValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return "the integer " + std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        char text[32];
        // 17 significant digits tell any two doubles apart, and the longest result, 24 characters,
        // fits the buffer.
        std::snprintf(text, sizeof text, "%.17g", *d);
        return std::string("the number ") + text;
    }
    // One short line whatever the text holds.
    std::string text = std::get<std::string>(value);
    if (text.size() > 40) text = text.substr(0, 40) + "...";
    // The cast matters where char is signed: bytes from 0x80 up would be negative and turn into
    // question marks.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return "\"" + text + "\"";
}

// The integer a stored value stands for exactly, whatever its kind.
std::optional<int64_t> AsInteger(const StoredValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) {
        // 2^63 is the first double past the range; whole numbers beyond clamp like any other.
        constexpr double LIMIT = 9223372036854775808.0;
        // 3.0 passes as 3, while 3.5, infinities and NaN have no integer to stand for.
        if (!std::isfinite(*d) || std::trunc(*d) != *d) return std::nullopt;
        // Both bounds are tested before the cast, because converting a double outside the range is
        // undefined. The lower test is strict since -2^63 itself fits.
        if (*d >= LIMIT) return std::numeric_limits<int64_t>::max();
        if (*d < -LIMIT) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(*d);
    }
    return ParseInt64(std::get<std::string>(value));
}

}  // namespace

// None tells the caller to use its default. With 0..10, a stored 12 or "12" reads as 10 with a
// warning, and "abc" reads as none with a warning. min must not exceed max, as std::clamp
// requires.
std::optional<int64_t> ReadStoredInteger(std::string_view key, int64_t min, int64_t max) {
    const std::optional<StoredValue> stored = PlayerStore::Get().GetStored(key);
    // An empty text is how an absent value reads from a text-only backend: no value, no fault.
    if (!stored || (std::holds_alternative<std::string>(*stored) && std::get<std::string>(*stored).empty()))
        return std::nullopt;
    const std::optional<int64_t> value = AsInteger(*stored);
    if (!value) {
        WarnOnce(key, Describe(*stored) + ", which is not an integer; reading the default");
        return std::nullopt;
    }
    const int64_t clamped = std::clamp(*value, min, max);
    if (clamped != *value)
        WarnOnce(key, Describe(*stored) + ", outside " + std::to_string(min) + ".." + std::to_string(max) +
                          "; reading " + std::to_string(clamped));
    return clamped;
}

// Unlike the integer reader, this returns an empty text as a value, so it does not lead to the
// default. A stored integer 7 reads as "7".
std::optional<std::string> ReadStoredText(std::string_view key) {
    std::optional<StoredValue> stored = PlayerStore::Get().GetStored(key);
    if (!stored) return std::nullopt;
    if (auto* text = std::get_if<std::string>(&*stored)) return std::move(*text);
    if (const auto* i = std::get_if<int64_t>(&*stored)) return std::to_string(*i);
    WarnOnce(key, Describe(*stored) + ", which is not a text; reading the default");
    return std::nullopt;
}

bool BoolProperty::Get() const {
    // The full range keeps clamping out of it: with 0..1 a stored 5 would become 1 and read as
    // true. As it is, only a value equal to 1 is true, including 1.0 and "1".
    const auto stored = ReadStoredInteger(propertyName, std::numeric_limits<int64_t>::min(),
                                          std::numeric_limits<int64_t>::max());
    return stored ? *stored == 1 : defaultValue;
}
void BoolProperty::Set(bool val) {
    PlayerStore::Get().WriteInt(propertyName, val ? 1 : 0);
}

int IntProperty::Get() const {
    const auto stored = ReadStoredInteger(propertyName, min, max);
    return stored ? static_cast<int>(*stored) : defaultValue;
}
void IntProperty::Set(int val) {
    PlayerStore::Get().WriteInt(propertyName, val);
}
// Starts from what Get yields, so an absent value counts from the default. With a range of 0..10,
// 8 increased by 5 stores 10. Set does not clamp by itself.
void IntProperty::Increase(int val) {
    Set(std::clamp(SaturatingAdd(Get(), val), min, max));
}

// Text is not parsed here, so a stored "1.5" reads as the default, with a warning.
float FloatProperty::Get() const {
    const std::optional<StoredValue> stored = PlayerStore::Get().GetStored(propertyName);
    if (!stored) return defaultValue;
    if (const auto* d = std::get_if<double>(&*stored)) return static_cast<float>(*d);
    if (const auto* i = std::get_if<int64_t>(&*stored)) return static_cast<float>(*i);
    WarnOnce(propertyName, Describe(*stored) + ", which is not a number; reading the default");
    return defaultValue;
}
void FloatProperty::Set(float val) {
    PlayerStore::Get().WriteFloat(propertyName, val);
}

std::string StringProperty::Get() const {
    return ReadStoredText(propertyName).value_or(defaultValue);
}
void StringProperty::Set(std::string val) {
    PlayerStore::Get().WriteText(propertyName, val);
}

int64_t LongProperty::Get() const {
    const auto stored = ReadStoredInteger(propertyName, min, std::numeric_limits<int64_t>::max());
    return stored.value_or(defaultValue);
}

void LongProperty::Set(int64_t val) {
    // Decimal text, which ReadStoredInteger parses back to the same 64-bit value.
    PlayerStore::Get().WriteText(propertyName, std::to_string(val));
}

DateTime DateTimeProperty::Get() const {
    // Read without narrowing, so a bad number reaches the check below unchanged instead of being
    // clamped into some other date.
    const auto packed = ReadStoredInteger(propertyName, std::numeric_limits<int64_t>::min(),
                                          std::numeric_limits<int64_t>::max());
    if (!packed) return defaultValue;
    if (const auto value = FromPackedDateTime(*packed)) return *value;
    WarnOnce(propertyName,
             std::to_string(*packed) + ", which is not a packed date-time; reading the default");
    return defaultValue;
}

// A value that cannot be packed is replaced by the default, and by 0 if the default cannot be
// packed either, so a write is attempted in each case.
void DateTimeProperty::Set(DateTime val) {
    auto packed = ToPackedDateTime(val);
    if (!packed) {
        DebugLog::Warning("store: " + val.ToString() + " cannot be stored under \"" + propertyName +
                          "\"; storing the default");
        packed = ToPackedDateTime(defaultValue);
    }
    // A failed write is logged by the store and keeps the earlier value: writing the default
    // over it would only lose more.
    PlayerStore::Get().WriteText(propertyName, std::to_string(packed.value_or(0)));
}
