/*
 * Converts between ticks, calendar fields, UTC and local time, and a packed 64-bit form. Clock
 * supplies the calendar arithmetic, the current time and the zone offset; the offset is added to
 * go from UTC to local and subtracted to go back. The DateTime constructor clamps silently, so the
 * packing functions check raw ticks themselves in order to report a time that cannot be
 * represented.
 */
#include "game/util/date_time.h"

#include <cstdio>

#include "platform/device/clock.h"

namespace {

// The low 62 bits reach about 4.6e18, above MAX_TICKS at about 3.2e18, so valid ticks never touch
// the two flag bits.
constexpr int64_t TICKS_MASK = 0x3FFF'FFFF'FFFF'FFFF;
constexpr uint64_t UTC_BIT = uint64_t{1} << 62;
constexpr uint64_t LOCAL_BIT = uint64_t{1} << 63;
constexpr int64_t TICKS_CEILING = int64_t{1} << 62;

// Callers can pass ticks beyond the calendar: local tick 0 in a UTC+2 zone is two hours below 0 in
// UTC.
int64_t OffsetTicksAtUtc(int64_t utcTicks) {
    // Outside the calendar the offset of its nearest end applies.
    const int64_t at = utcTicks < 0 ? 0 : utcTicks > DateTime::MAX_TICKS ? DateTime::MAX_TICKS : utcTicks;
    return Clock::UtcOffsetSeconds(at) * DateTime::TICKS_PER_SECOND;
}

// The offset in force at a local wall time: the offset of the instant first guessed with the
// offset of the same ticks read as UTC, which is exact except within an hour of a change.
int64_t OffsetTicksAtLocal(int64_t localTicks) {
    // Say the offset goes from +1 to +2 hours at 01:00 UTC. For local 01:30 the guess is +2, but
    // the second lookup, at 23:30 UTC the day before, gives the right +1.
    const int64_t guess = OffsetTicksAtUtc(localTicks);
    return OffsetTicksAtUtc(localTicks - guess);
}

CalendarTime Calendar(int64_t ticks) {
    return Clock::ToCalendar(ticks);
}

}  // namespace

std::optional<DateTime> DateTime::FromCalendar(int year, int month, int day, int hour, int minute, int second,
                                               DateTimeKind kind) {
    const auto ticks = Clock::FromCalendar(CalendarTime{year, month, day, hour, minute, second, 0});
    if (!ticks) return std::nullopt;
    return DateTime(*ticks, kind);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

DateTime DateTime::UtcNow() {
    return DateTime(Clock::UtcNowTicks(), DateTimeKind::Utc);
}

// Each getter converts the ticks anew; ToString converts once and reads all fields from that.
int DateTime::Year() const {
    return Calendar(ticks).year;
}
int DateTime::Month() const {
    return Calendar(ticks).month;
}
int DateTime::Day() const {
    return Calendar(ticks).day;
}
int DateTime::Hour() const {
    return Calendar(ticks).hour;
}
int DateTime::Minute() const {
    return Calendar(ticks).minute;
}
int DateTime::Second() const {
    return Calendar(ticks).second;
}

DateTime DateTime::ToUniversalTime() const {
    if (kind == DateTimeKind::Utc) return *this;
    // Unspecified times take this path too. A result below tick 0 or above MAX_TICKS is clamped by
    // the constructor.
    return DateTime(ticks - OffsetTicksAtLocal(ticks), DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (kind == DateTimeKind::Local) return *this;
    return DateTime(ticks + OffsetTicksAtUtc(ticks), DateTimeKind::Local);
}

DateTime DateTime::AddSeconds(int64_t seconds) const {
    // This many seconds, 315,537,897,600, already spans the whole calendar, so capping does not
    // change the clamped result. It keeps the sum below 6.4e18, within int64_t.
    constexpr int64_t LIMIT = MAX_TICKS / TICKS_PER_SECOND + 1;
    if (seconds > LIMIT) seconds = LIMIT;
    if (seconds < -LIMIT) seconds = -LIMIT;
    return DateTime(ticks + seconds * TICKS_PER_SECOND, kind);
}

std::string DateTime::ToString() const {
    const CalendarTime c = Calendar(ticks);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return text;
}

std::optional<int64_t> ToPackedDateTime(const DateTime& value) {
    if (value.Kind() != DateTimeKind::Local) {
        const uint64_t bits = static_cast<uint64_t>(value.Ticks()) |
                              (value.Kind() == DateTimeKind::Utc ? UTC_BIT : uint64_t{0});
        return static_cast<int64_t>(bits);
    }
    // Worked out on raw ticks rather than with ToUniversalTime, whose clamping would hide a
    // negative result.
    int64_t utc = value.Ticks() - OffsetTicksAtLocal(value.Ticks());
    // Only a day's worth below 0 can be told apart from large ticks when read back.
    if (utc < -Clock::TICKS_PER_DAY || utc >= TICKS_CEILING - Clock::TICKS_PER_DAY) return std::nullopt;
    // Midnight of 0001-01-01 at UTC+2 is -72,000,000,000 ticks; adding 2^62 makes it positive
    // without reaching the flag bits.
    if (utc < 0) utc += TICKS_CEILING;
    return static_cast<int64_t>(static_cast<uint64_t>(utc) | LOCAL_BIT);
}

std::optional<DateTime> FromPackedDateTime(int64_t packed) {
    const auto bits = static_cast<uint64_t>(packed);
    int64_t ticks = packed & TICKS_MASK;
    // The local bit is tested first, so it decides even if the UTC bit is set as well.
    if ((bits & LOCAL_BIT) != 0) {
        // Negative UTC ticks were stored at the top of the range.
        if (ticks > TICKS_CEILING - Clock::TICKS_PER_DAY) ticks -= TICKS_CEILING;
        ticks += OffsetTicksAtUtc(ticks);
        // Checked only after the offset is added, since slightly negative UTC ticks can still be a
        // valid local time.
        if (ticks < 0 || ticks > DateTime::MAX_TICKS) return std::nullopt;
        return DateTime(ticks, DateTimeKind::Local);
    }
    // No test for negative ticks is needed, because the mask has removed the sign bit.
    if (ticks > DateTime::MAX_TICKS) return std::nullopt;
    return DateTime(ticks, (bits & UTC_BIT) != 0 ? DateTimeKind::Utc : DateTimeKind::Unspecified);
}
