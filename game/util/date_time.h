#pragma once
// A calendar date and time: ticks of 100 ns since 0001-01-01 00:00:00 and whether they are a
// UTC time, a local time of the device, or unspecified. The device's clock and time zone come
// from Clock (platform/device/clock.h), which tests can set.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

class DateTime {
  public:
    static constexpr int64_t TICKS_PER_SECOND = 10'000'000;
    static constexpr int64_t MAX_TICKS = 3'155'378'975'999'999'999;  ///< 9999-12-31 23:59:59.9999999

    /// 0001-01-01 00:00:00, unspecified kind.
    constexpr DateTime() = default;
    /// Ticks outside [0, MAX_TICKS] are clamped into it.
    constexpr DateTime(int64_t ticks, DateTimeKind kind)
        : ticks(ticks < 0           ? 0
                : ticks > MAX_TICKS ? MAX_TICKS
                                    : ticks),
          kind(kind) {}

    /// None when a field is out of range (month 13, 30 February, hour 24, year 0 or 10000...).
    static std::optional<DateTime> FromCalendar(int year, int month, int day, int hour = 0, int minute = 0,
                                                int second = 0,
                                                DateTimeKind kind = DateTimeKind::Unspecified);
    /// The device's local time now (local kind).
    static DateTime Now();
    /// The UTC time now (UTC kind).
    static DateTime UtcNow();

    int64_t Ticks() const { return ticks; }
    DateTimeKind Kind() const { return kind; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    /// The same instant in UTC. A local time uses the device's UTC offset at that local time;
    /// an unspecified time counts as local, as a UTC time stays as it is.
    DateTime ToUniversalTime() const;
    /// The same instant as the device's local time. An unspecified time counts as UTC.
    DateTime ToLocalTime() const;

    /// Seconds later (negative: earlier), same kind, clamped to the representable range.
    DateTime AddSeconds(int64_t seconds) const;

    /// "yyyy-mm-dd hh:mm:ss", no kind marker.
    std::string ToString() const;

    /// Seconds from b to a, by ticks alone (the kinds are not looked at, so compare two times of
    /// the same kind).
    friend double operator-(const DateTime& a, const DateTime& b) {
        return static_cast<double>(a.ticks - b.ticks) / static_cast<double>(TICKS_PER_SECOND);
    }
    /// Ordered by ticks, then kind.
    friend auto operator<=>(const DateTime&, const DateTime&) = default;

  private:
    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;
};

/// The packed 64-bit form of a date-time in the player's store: bits 0 to 61 hold the ticks,
/// bit 62 marks UTC, bit 63 local. A local time is stored as its UTC ticks (2^62 added when
/// those are negative), so reading it on a device in another time zone gives that zone's local
/// time of the same instant. None when a local time lies so close to the ends of the calendar
/// that its UTC instant cannot be represented.
std::optional<int64_t> ToPackedDateTime(const DateTime& value);
/// Reverses ToPackedDateTime; a local value is turned back into local time with the device's
/// UTC offset at that instant. None when the ticks lie outside the calendar.
std::optional<DateTime> FromPackedDateTime(int64_t packed);
