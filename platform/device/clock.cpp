/*
 * Reads the current time and the UTC offset, and converts between tick counts and calendar fields.
 * Each reading first looks for a replacement function in the shared state and otherwise asks the
 * system. The two conversions use no state: they count whole days from the first day of year 1 and
 * treat the remainder as time of day, so each undoes the other for valid values.
 */
#include "platform/device/clock.h"

#include <chrono>
#include <ctime>

namespace {

struct ClockState {
    // Empty means that the system source is used; the two sources are chosen independently.
    Clock::NowSource now;
    Clock::OffsetSource offset;
};

ClockState& State() {
    static ClockState state;
    return state;
}

int64_t SystemUtcNowTicks() {
    using namespace std::chrono;
    // system_clock counts from 1970, so its value is converted to 100 ns ticks and then shifted by
    // the epoch constant.
    const int64_t sinceEpoch = duration_cast<duration<int64_t, std::ratio<1, Clock::TICKS_PER_SECOND>>>(
                                   system_clock::now().time_since_epoch())
                                   .count();
    return Clock::UNIX_EPOCH_TICKS + sinceEpoch;
}

int64_t SystemUtcOffsetSeconds(int64_t utcTicks) {
    int64_t seconds = (utcTicks - Clock::UNIX_EPOCH_TICKS) / Clock::TICKS_PER_SECOND;
    // Division truncates towards zero, but times before 1970 must round down: one tick before the
    // epoch gives 0, corrected to -1.
    if ((utcTicks - Clock::UNIX_EPOCH_TICKS) % Clock::TICKS_PER_SECOND < 0) --seconds;
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // An instant that time_t cannot hold, or that the system cannot convert, is treated as UTC
    // with offset 0.
    if (static_cast<int64_t>(t) != seconds || localtime_r(&t, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

// Tick 0 is the first day of year 1; std::chrono's calendar is proleptic Gregorian too.
constexpr std::chrono::sys_days FIRST_DAY = std::chrono::year{1} / std::chrono::January / 1;

}  // namespace

int64_t Clock::UtcNowTicks() {
    auto& s = State();
    return s.now ? s.now() : SystemUtcNowTicks();
}

int64_t Clock::UtcOffsetSeconds(int64_t utcTicks) {
    auto& s = State();
    return s.offset ? s.offset(utcTicks) : SystemUtcOffsetSeconds(utcTicks);
}

void Clock::SetForTest(NowSource utcNowTicks, OffsetSource utcOffsetSeconds) {
    // Replaces both halves at once, so an empty argument also removes an earlier replacement.
    State() = ClockState{std::move(utcNowTicks), std::move(utcOffsetSeconds)};
}

void Clock::ResetToSystem() {
    State() = ClockState{};
}

CalendarTime Clock::ToCalendar(int64_t ticks) {
    // Clamping keeps the year within 1..9999 and the remainder below non-negative.
    if (ticks < 0) ticks = 0;
    if (ticks > MAX_TICKS) ticks = MAX_TICKS;
    CalendarTime c;
    // Whole days since year 1: UNIX_EPOCH_TICKS / TICKS_PER_DAY is 719,162, which lands on
    // 1970-01-01.
    const std::chrono::year_month_day date{FIRST_DAY + std::chrono::days{ticks / TICKS_PER_DAY}};
    c.year = static_cast<int>(date.year());
    c.month = static_cast<int>(static_cast<unsigned>(date.month()));
    c.day = static_cast<int>(static_cast<unsigned>(date.day()));
    // Peel off hours, minutes and seconds in turn, each step keeping only what the larger unit
    // left over.
    int64_t rest = ticks % TICKS_PER_DAY;
    c.hour = static_cast<int>(rest / (3600 * TICKS_PER_SECOND));
    rest %= 3600 * TICKS_PER_SECOND;
    c.minute = static_cast<int>(rest / (60 * TICKS_PER_SECOND));
    rest %= 60 * TICKS_PER_SECOND;
    c.second = static_cast<int>(rest / TICKS_PER_SECOND);
    c.tick = static_cast<int>(rest % TICKS_PER_SECOND);
    return c;
}

std::optional<int64_t> Clock::FromCalendar(const CalendarTime& t) {
    // Ranges first: chrono's month and day keep only a byte of what they are given.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{t.year},
                                           std::chrono::month{static_cast<unsigned>(t.month)},
                                           std::chrono::day{static_cast<unsigned>(t.day)}};
    if (!date.ok()) return std::nullopt;  // 30 February, 29 February outside a leap year
    // Second 60 is refused, so leap seconds cannot be expressed.
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return std::nullopt;
    if (t.tick < 0 || t.tick >= TICKS_PER_SECOND) return std::nullopt;
    const int64_t days = (std::chrono::sys_days{date} - FIRST_DAY).count();
    // The seconds of the day reach at most 86,399 and fit an int; multiplying by the 64-bit
    // TICKS_PER_SECOND widens them before they grow large.
    return days * TICKS_PER_DAY + ((t.hour * 60 + t.minute) * 60 + t.second) * TICKS_PER_SECOND + t.tick;
}
