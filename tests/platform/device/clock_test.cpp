// The calendar conversions of Clock: exact over the whole range of years 1 to 9999.

#include <gtest/gtest.h>

#include <tuple>

#include "platform/device/clock.h"

namespace {

// Checks both directions against fixed pairs. 1 March 2000 is 730,179 days after 1 January of year
// 1, and at 864,000,000,000 ticks a day that gives the value in the table. 1 March of year 1 has
// 31 + 28 = 59 days before it.
TEST(Clock, KnownInstantsHaveTheirTicks) {
    const struct {
        CalendarTime time;
        int64_t ticks;
    } cases[] = {
        {{1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0, 0}, Clock::UNIX_EPOCH_TICKS},
        {{9999, 12, 31, 23, 59, 59, 9'999'999}, Clock::MAX_TICKS},
        {{2000, 3, 1, 0, 0, 0, 0}, 630'874'656'000'000'000},
        {{2026, 12, 23, 13, 30, 0, 0}, 639'336'294'000'000'000},
        {{1, 3, 1, 0, 0, 0, 0}, 59 * Clock::TICKS_PER_DAY},  // year 1 is no leap year
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(Clock::FromCalendar(c.time), c.ticks);
        const CalendarTime back = Clock::ToCalendar(c.ticks);
        EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second, back.tick),
                  std::tie(c.time.year, c.time.month, c.time.day, c.time.hour, c.time.minute, c.time.second,
                           c.time.tick));
    }
}

TEST(Clock, EveryDayRoundTripsAndFollowsTheDayBefore) {
    // Walks all 3.65 million days: a wrong leap rule or an off-by-one at a century shows here.
    CalendarTime previous = Clock::ToCalendar(0);
    for (int64_t day = 1; day * Clock::TICKS_PER_DAY <= Clock::MAX_TICKS; ++day) {
        // Noon rather than midnight, so the split between days and time of day is exercised too.
        const int64_t ticks = day * Clock::TICKS_PER_DAY + 12 * 3600 * Clock::TICKS_PER_SECOND;
        const CalendarTime t = Clock::ToCalendar(ticks);
        // Stops at the first bad day; a plain EXPECT could report millions of failures.
        ASSERT_EQ(Clock::FromCalendar(t), ticks) << t.year << "-" << t.month << "-" << t.day;
        const bool nextDay =
            t.year == previous.year && t.month == previous.month && t.day == previous.day + 1;
        const bool nextMonth = t.year == previous.year && t.month == previous.month + 1 && t.day == 1;
        const bool nextYear = t.year == previous.year + 1 && t.month == 1 && t.day == 1;
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << t.year << "-" << t.month << "-" << t.day;
        previous = t;
    }
    // A net gain or loss of days along the walk would make it end on another date.
    EXPECT_EQ(std::tie(previous.year, previous.month, previous.day), std::make_tuple(9999, 12, 31));
}

TEST(Clock, FieldsOutOfRangeHaveNoTicks) {
    // 257 would pass for 1 if it were cut down to a byte, and month -11 would pass for January if
    // months wrapped by 12. 1900 is divisible by 100 but not by 400, so it has no 29 February,
    // while 2000 below has one. Second 60 is refused: leap seconds have no ticks.
    const CalendarTime invalid[] = {
        {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0},         {2024, 13, 1, 0, 0, 0, 0},
        {2024, 0, 1, 0, 0, 0, 0},  {2024, 257, 1, 0, 0, 0, 0},        {2024, -11, 1, 0, 0, 0, 0},
        {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},         {2024, 2, 30, 0, 0, 0, 0},
        {2024, 4, 31, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0},          {2024, 1, 257, 0, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0},         {2024, 1, 1, 0, 0, 60, 0},
        {2024, 1, 1, 0, 0, 0, -1}, {2024, 1, 1, 0, 0, 0, 10'000'000},
    };
    for (const CalendarTime& t : invalid) {
        SCOPED_TRACE(testing::Message() << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":"
                                        << t.minute << ":" << t.second << "." << t.tick);
        EXPECT_EQ(Clock::FromCalendar(t), std::nullopt);
    }
    EXPECT_TRUE(Clock::FromCalendar({2000, 2, 29, 0, 0, 0, 0}));
    EXPECT_TRUE(Clock::FromCalendar({2024, 2, 29, 0, 0, 0, 0}));
}

TEST(Clock, TicksOutsideTheRangeAreClamped) {
    // Unlike FromCalendar, which returns nothing for bad input, ToCalendar falls back to the
    // nearest end of the range.
    EXPECT_EQ(Clock::ToCalendar(-1).year, 1);
    EXPECT_EQ(Clock::ToCalendar(Clock::MAX_TICKS + 1).tick, 9'999'999);
}

}  // namespace
