// Calendar arithmetic, the device clock, and the packed 64-bit form of stored date-times.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "game/util/date_time.h"
#include "platform/device/clock.h"

namespace {

// In seconds, the unit of zone offsets; clock readings are in ticks of 100 ns, 10,000,000 to the
// second.
constexpr int64_t HOUR = 3600;

// A device whose clock and time zone the test sets.
class FixedClock {
  public:
    // Both values are captured by copy, so time stands still and the offset is the same for
    // whatever instant is asked about.
    FixedClock(int64_t utcNowTicks, int64_t offsetSeconds) {
        Clock::SetForTest([utcNowTicks] { return utcNowTicks; },
                          [offsetSeconds](int64_t) { return offsetSeconds; });
    }
    // For zones whose offset changes with the instant: the source receives UTC ticks and returns
    // seconds east of Greenwich.
    explicit FixedClock(Clock::OffsetSource offset) { Clock::SetForTest(nullptr, std::move(offset)); }
    // Goes back to the system clock, not to the clock that was set before. Two FixedClocks must
    // therefore not overlap: the end of the inner one would also remove the outer one.
    ~FixedClock() { Clock::ResetToSystem(); }
};

// An invalid date fails the test but still returns a default DateTime, so the caller carries on
// without reading an empty optional. The kind is local unless stated.
DateTime At(int y, int mo, int d, int h, int mi, int s, DateTimeKind kind = DateTimeKind::Local) {
    auto t = DateTime::FromCalendar(y, mo, d, h, mi, s, kind);
    EXPECT_TRUE(t.has_value());
    return t.value_or(DateTime());
}

// The leap-year cases cover the century rule: 2000 divides by 400 and has a 29 February, 1900 does
// not. Hour 24 and second 60 are refused, so neither end-of-day notation nor leap seconds are
// accepted.
TEST(DateTime, CalendarFieldsAreValidated) {
    const struct {
        int y, mo, d, h, mi, s;
        bool valid;
    } cases[] = {
        {1, 1, 1, 0, 0, 0, true},      {9999, 12, 31, 23, 59, 59, true}, {2024, 2, 29, 0, 0, 0, true},
        {2000, 2, 29, 0, 0, 0, true},  {2023, 2, 29, 0, 0, 0, false},    {1900, 2, 29, 0, 0, 0, false},
        {2026, 4, 31, 0, 0, 0, false}, {2026, 13, 1, 0, 0, 0, false},    {2026, 0, 1, 0, 0, 0, false},
        {2026, 1, 0, 0, 0, 0, false},  {0, 1, 1, 0, 0, 0, false},        {10000, 1, 1, 0, 0, 0, false},
        {2026, 1, 1, 24, 0, 0, false}, {2026, 1, 1, 0, 60, 0, false},    {2026, 1, 1, 0, 0, 60, false},
        {2026, 1, 1, -1, 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTime::FromCalendar(c.y, c.mo, c.d, c.h, c.mi, c.s).has_value(), c.valid)
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
}

// Ticks count from 0001-01-01 00:00:00, which is 0. The last whole second of year 9999 lies
// 9,999,999 ticks below MAX_TICKS, because the maximum is the final tick of that second. Reading
// the fields back checks the reverse calculation too.
TEST(DateTime, TicksOfKnownDates) {
    const struct {
        int y, mo, d, h, mi, s;
        int64_t ticks;
    } cases[] = {
        {1, 1, 1, 0, 0, 0, 0},
        {1970, 1, 1, 0, 0, 0, 621'355'968'000'000'000},
        {2000, 3, 1, 0, 0, 0, 630'874'656'000'000'000},
        {2026, 12, 23, 14, 30, 0, 639'336'330'000'000'000},
        {9999, 12, 31, 23, 59, 59, DateTime::MAX_TICKS - 9'999'999},
    };
    for (const auto& c : cases) {
        const DateTime t = At(c.y, c.mo, c.d, c.h, c.mi, c.s, DateTimeKind::Utc);
        EXPECT_EQ(t.Ticks(), c.ticks) << c.y;
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Minute(), c.mi);
        EXPECT_EQ(t.Second(), c.s);
    }
    EXPECT_EQ(DateTime().ToString(), "0001-01-01 00:00:00");
    EXPECT_EQ(At(2026, 12, 23, 14, 30, 5).ToString(), "2026-12-23 14:30:05");
}

TEST(DateTime, NowIsTheDevicesLocalTime) {
    // 13:30 UTC plus an offset of 3600 s gives the 14:30 that Now must report.
    FixedClock clock(At(2026, 12, 23, 13, 30, 0, DateTimeKind::Utc).Ticks(), 1 * HOUR);
    EXPECT_EQ(DateTime::Now(), At(2026, 12, 23, 14, 30, 0, DateTimeKind::Local));
    EXPECT_EQ(DateTime::UtcNow(), At(2026, 12, 23, 13, 30, 0, DateTimeKind::Utc));
    EXPECT_EQ(DateTime::Now().ToUniversalTime(), DateTime::UtcNow());
}

TEST(DateTime, SubtractionGivesSeconds) {
    const DateTime a = At(2026, 12, 23, 14, 30, 0);
    // 15 minutes and 1 second: 15 * 60 + 1 = 901.
    EXPECT_EQ(At(2026, 12, 23, 14, 45, 1) - a, 901.0);
    EXPECT_EQ(a - At(2026, 12, 24, 14, 30, 0), -86400.0);
    EXPECT_EQ(a.AddSeconds(901), At(2026, 12, 23, 14, 45, 1));
    EXPECT_LT(a, a.AddSeconds(1));
    // Results are clamped to the calendar at both ends. 2^62 seconds times 10,000,000 ticks does
    // not fit in 64 bits, so the upper clamp also has to hold where a plain multiplication would
    // overflow.
    EXPECT_EQ(DateTime().AddSeconds(-5), DateTime());
    EXPECT_EQ(a.AddSeconds(int64_t{1} << 62).Ticks(), DateTime::MAX_TICKS);
}

TEST(PackedDateTime, KnownLocalInstantHasItsExactText) {
    // 14:30 local, one hour east of Greenwich: 13:30 UTC, ticks 639336294000000000, bit 63 set.
    FixedClock clock(0, 1 * HOUR);
    const auto packed = ToPackedDateTime(At(2026, 12, 23, 14, 30, 0));
    ASSERT_TRUE(packed.has_value());
    // Bit 63 is the sign bit, so the value reads as -2^63 + 639336294000000000.
    EXPECT_EQ(std::to_string(*packed), "-8584035742854775808");
    EXPECT_EQ(FromPackedDateTime(*packed), At(2026, 12, 23, 14, 30, 0));
}

// The top two bits hold the kind: bit 62 marks UTC, and neither bit marks unspecified. The 5-hour
// offset would show up in the ticks if it were wrongly applied to these kinds. A default DateTime
// packs to plain 0.
TEST(PackedDateTime, UtcAndUnspecifiedKeepTheirTicksAndKind) {
    FixedClock clock(0, 5 * HOUR);
    const DateTime utc = At(2026, 12, 23, 14, 30, 0, DateTimeKind::Utc);
    const DateTime plain = At(2026, 12, 23, 14, 30, 0, DateTimeKind::Unspecified);
    EXPECT_EQ(ToPackedDateTime(utc), utc.Ticks() | (int64_t{1} << 62));
    EXPECT_EQ(ToPackedDateTime(plain), plain.Ticks());
    EXPECT_EQ(ToPackedDateTime(DateTime()), 0);
    EXPECT_EQ(FromPackedDateTime(*ToPackedDateTime(utc)), utc);
    EXPECT_EQ(FromPackedDateTime(*ToPackedDateTime(plain)), plain);
    EXPECT_EQ(FromPackedDateTime(0), DateTime());
}

// Local times are stored as UTC, which can fall outside the calendar at either end: 00:30 on the
// first day at +1 h is 30 minutes before tick 0, and 20:00 on the last day at -8 h is 04:00 in
// year 10000. Both must still pack and come back unchanged.
TEST(PackedDateTime, LocalTimesRoundTripInEveryZone) {
    const DateTime times[] = {
        At(2026, 12, 23, 14, 30, 0),
        At(1, 1, 1, 0, 30, 0),  // east of Greenwich its UTC instant lies before year 1
        At(1, 1, 1, 23, 0, 0),
        At(9999, 12, 31, 20, 0, 0),
    };
    for (int64_t offset : {0 * HOUR, 1 * HOUR, -8 * HOUR, 5 * HOUR + 1800, 14 * HOUR, -12 * HOUR}) {
        FixedClock clock(0, offset);
        for (const DateTime& t : times) {
            const auto packed = ToPackedDateTime(t);
            ASSERT_TRUE(packed.has_value()) << t.ToString() << " at " << offset;
            EXPECT_LT(*packed, 0) << "bit 63 marks local";
            EXPECT_EQ(FromPackedDateTime(*packed), t) << t.ToString() << " at " << offset;
        }
    }
}

TEST(PackedDateTime, ReadInAnotherZoneGivesThatZonesLocalTimeOfTheSameInstant) {
    std::optional<int64_t> packed;
    {
        FixedClock paris(0, 1 * HOUR);
        packed = ToPackedDateTime(At(2026, 12, 23, 14, 30, 0));
    }
    // Set only after the inner block has ended, since the destructor of the first clock would
    // otherwise reset this one. 14:30 at +1 h is 13:30 UTC, which is 08:30 at -5 h.
    FixedClock newYork(0, -5 * HOUR);
    EXPECT_EQ(FromPackedDateTime(packed.value()), At(2026, 12, 23, 8, 30, 0));
}

TEST(PackedDateTime, TheOffsetOfTheInstantItselfIsUsed) {
    // Summer time from 2026-03-29 01:00 UTC: +1 h before, +2 h after.
    const int64_t change = At(2026, 3, 29, 1, 0, 0, DateTimeKind::Utc).Ticks();
    // 12:00 on the 28th is 11:00 UTC, before the change; 12:00 on the 29th is 10:00 UTC, after it.
    FixedClock clock([change](int64_t utc) { return utc < change ? 1 * HOUR : 2 * HOUR; });
    for (const DateTime& t : {At(2026, 3, 28, 12, 0, 0), At(2026, 3, 29, 12, 0, 0)})
        EXPECT_EQ(FromPackedDateTime(*ToPackedDateTime(t)), t) << t.ToString();
    // A round trip alone would not notice one wrong offset used in both directions, so the stored
    // UTC ticks are checked too. The mask clears the two kind bits.
    EXPECT_EQ(*ToPackedDateTime(At(2026, 3, 29, 12, 0, 0)) & 0x3FFF'FFFF'FFFF'FFFF,
              At(2026, 3, 29, 10, 0, 0, DateTimeKind::Utc).Ticks());
}

TEST(PackedDateTime, ValuesOutsideTheCalendarDoNotDecode) {
    FixedClock clock(0, 0);
    // Both kind bits are clear here, so this is an unspecified time one tick past the end. The
    // next value has bit 62 set: a UTC time with 2^62 - 1 ticks, also past MAX_TICKS.
    EXPECT_EQ(FromPackedDateTime(DateTime::MAX_TICKS + 1), std::nullopt);
    EXPECT_EQ(FromPackedDateTime(static_cast<int64_t>(0x7FFF'FFFF'FFFF'FFFF)), std::nullopt);
    // Local bit with UTC ticks past the end of the calendar.
    EXPECT_EQ(FromPackedDateTime(static_cast<int64_t>(uint64_t{1} << 63 | uint64_t{DateTime::MAX_TICKS + 1})),
              std::nullopt);
}

TEST(Clock, SystemBackendUsesTheTimeZoneAndTheSystemClock) {
    const char* oldTz = getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> saved = oldTz ? std::optional<std::string>(oldTz) : std::nullopt;
    // POSIX counts TZ offsets west of Greenwich, so -5:30 means 5 h 30 min east. tzset then makes
    // the C library read the new value.
    setenv("TZ", "<+0530>-5:30", 1);
    tzset();
    Clock::ResetToSystem();
    EXPECT_EQ(Clock::UtcOffsetSeconds(At(2026, 6, 1, 0, 0, 0, DateTimeKind::Utc).Ticks()), 5 * HOUR + 1800);
    const int64_t systemSeconds = static_cast<int64_t>(time(nullptr));
    // Clock ticks start at year 1 and time() at 1970, so the epoch is subtracted before dividing
    // down to whole seconds.
    const int64_t clockSeconds = (Clock::UtcNowTicks() - Clock::UNIX_EPOCH_TICKS) / Clock::TICKS_PER_SECOND;
    EXPECT_NEAR(static_cast<double>(clockSeconds), static_cast<double>(systemSeconds), 5.0);
    // TZ is shared by the whole process, so it is put back, and a variable that was not set is
    // removed rather than left empty. The checks above use EXPECT, which does not leave the
    // function, so a failure still reaches this point.
    if (saved)
        setenv("TZ", saved->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
