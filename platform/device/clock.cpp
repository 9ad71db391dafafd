#include "platform/device/clock.h"

#include <chrono>
#include <ctime>

namespace {

struct ClockState {
    Clock::NowSource now;
    Clock::OffsetSource offset;
};

ClockState& State() {
    static ClockState state;
    return state;
}

int64_t SystemUtcNowTicks() {
    using namespace std::chrono;
    const int64_t sinceEpoch = duration_cast<duration<int64_t, std::ratio<1, Clock::TICKS_PER_SECOND>>>(
                                   system_clock::now().time_since_epoch())
                                   .count();
    return Clock::UNIX_EPOCH_TICKS + sinceEpoch;
}

int64_t SystemUtcOffsetSeconds(int64_t utcTicks) {
    int64_t seconds = (utcTicks - Clock::UNIX_EPOCH_TICKS) / Clock::TICKS_PER_SECOND;
    if ((utcTicks - Clock::UNIX_EPOCH_TICKS) % Clock::TICKS_PER_SECOND < 0) --seconds;
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (static_cast<int64_t>(t) != seconds || localtime_r(&t, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : DAYS[m - 1];
}

constexpr int64_t DAYS_BEFORE_UNIX_EPOCH = Clock::UNIX_EPOCH_TICKS / Clock::TICKS_PER_DAY;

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
    State() = ClockState{std::move(utcNowTicks), std::move(utcOffsetSeconds)};
}

void Clock::ResetToSystem() {
    State() = ClockState{};
}

CalendarTime Clock::ToCalendar(int64_t ticks) {
    if (ticks < 0) ticks = 0;
    if (ticks > MAX_TICKS) ticks = MAX_TICKS;
    CalendarTime c;
    const int64_t days = ticks / TICKS_PER_DAY;
    int64_t rest = ticks % TICKS_PER_DAY;
    CivilFromDays(days - DAYS_BEFORE_UNIX_EPOCH, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / (3600 * TICKS_PER_SECOND));
    rest %= 3600 * TICKS_PER_SECOND;
    c.minute = static_cast<int>(rest / (60 * TICKS_PER_SECOND));
    rest %= 60 * TICKS_PER_SECOND;
    c.second = static_cast<int>(rest / TICKS_PER_SECOND);
    c.tick = static_cast<int>(rest % TICKS_PER_SECOND);
    return c;
}

std::optional<int64_t> Clock::FromCalendar(const CalendarTime& t) {
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12) return std::nullopt;
    if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return std::nullopt;
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59)
        return std::nullopt;
    if (t.tick < 0 || t.tick >= TICKS_PER_SECOND) return std::nullopt;
    const int64_t days = DaysFromCivil(t.year, t.month, t.day) + DAYS_BEFORE_UNIX_EPOCH;
    return days * TICKS_PER_DAY + ((t.hour * 60 + t.minute) * 60 + t.second) * TICKS_PER_SECOND + t.tick;
}
