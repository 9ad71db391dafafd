#pragma once
// The device's wall clock and its UTC offset, in ticks of 100 ns since 0001-01-01 00:00:00
// (proleptic Gregorian calendar). The system backs both by default; tests replace them so that
// "now" and the time zone are fixed.

#include <cstdint>
#include <functional>
#include <optional>

/// Calendar fields of a tick count; month and day are 1-based.
struct CalendarTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int tick = 0;  ///< 100 ns ticks within the second, 0..9'999'999
};

class Clock {
  public:
    static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr int64_t TICKS_PER_DAY = 86'400 * TICKS_PER_SECOND;
    /// Last tick of 9999-12-31.
    static constexpr int64_t MAX_TICKS = 3'155'378'975'999'999'999;
    /// Ticks of 1970-01-01 00:00:00.
    static constexpr int64_t UNIX_EPOCH_TICKS = 621'355'968'000'000'000;

    /// The current UTC time.
    static int64_t UtcNowTicks();
    /// Seconds to add to a UTC instant to get the device's local time at that instant
    /// (positive east of Greenwich, daylight saving included).
    static int64_t UtcOffsetSeconds(int64_t utcTicks);

    using NowSource = std::function<int64_t()>;
    using OffsetSource = std::function<int64_t(int64_t utcTicks)>;
    /// Replaces the clock until ResetToSystem; an empty function keeps the system's source for
    /// that half.
    static void SetForTest(NowSource utcNowTicks, OffsetSource utcOffsetSeconds);
    static void ResetToSystem();

    /// Calendar fields of ticks in [0, MAX_TICKS] (values outside are clamped first).
    static CalendarTime ToCalendar(int64_t ticks);
    /// Ticks of calendar fields; none when a field is out of its range (month 13, 30 February,
    /// year 0 or 10000, hour 24...).
    static std::optional<int64_t> FromCalendar(const CalendarTime& time);
};
