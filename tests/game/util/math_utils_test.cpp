/*
 * Pins down the exact results of the MathUtils helpers, with most weight on boundaries: the edges
 * of int and int64_t, zero divisors, empty ranges and values outside the accepted range. The
 * larger groups are tables run through a loop that streams the input into the failure message, so
 * a failing row can be told apart. Where bad input is reported in the log, a ScopedLogCapture must
 * be alive before the call so that the message can be counted. The random helpers draw from one
 * shared generator, so a test seeds it first to get repeatable results.
 */
#include "game/util/math_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "platform/device/debug_log.h"
#include "platform/device/random.h"

namespace {

// Amounts below 10,000 are written out, those below 10,000,000 in thousands and larger ones in
// millions. The division truncates, so 99,999 gives 99K and not 100K. Negative amounts are never
// shortened, only grouped.
TEST(MathUtilsFormatNumber, AbbreviatesByTheThresholdTableInBothWidths) {
    struct Case {
        int64_t amount;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1'000, "1,000"},
        {9'999, "9,999"},
        {10'000, "10K"},
        {12'345, "12K"},
        {99'999, "99K"},
        {100'000, "100K"},
        {123'456, "123K"},
        {999'999, "999K"},
        {1'000'000, "1,000K"},
        {1'234'567, "1,234K"},
        {9'999'999, "9,999K"},
        {10'000'000, "10M"},
        {12'345'678, "12M"},
        {99'999'999, "99M"},
        {100'000'000, "100M"},
        {123'456'789, "123M"},
        {2'147'483'647, "2,147M"},
        {-1, "-1"},
        {-999, "-999"},
        {-12'345, "-12,345"},
        {-1'234'567, "-1,234,567"},
        {std::numeric_limits<int>::min(), "-2,147,483,648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathUtils::FormatNumber(c.amount), c.text) << c.amount;
        // All present rows fit in int, so both overloads are checked for each. The test keeps a
        // wider row, if one is added, from being narrowed by the cast.
        if (c.amount >= std::numeric_limits<int>::min() && c.amount <= std::numeric_limits<int>::max()) {
            EXPECT_EQ(MathUtils::FormatNumber(static_cast<int>(c.amount)), c.text) << c.amount << " as int";
        }
    }
}

TEST(MathUtilsFormatNumber, SixtyFourBitAmountsBeyondInt) {
    // One more than the int maximum; there is no unit above M, so bigger amounts just get more
    // grouped digits before it.
    EXPECT_EQ(MathUtils::FormatNumber(int64_t{2'147'483'648}), "2,147M");
    EXPECT_EQ(MathUtils::FormatNumber(int64_t{1'234'567'890'123}), "1,234,567M");
    EXPECT_EQ(MathUtils::FormatNumber(std::numeric_limits<int64_t>::max()), "9,223,372,036,854M");
    // The minimum has no positive counterpart in int64_t, so a formatter that negates first would
    // overflow here.
    EXPECT_EQ(MathUtils::FormatNumber(std::numeric_limits<int64_t>::min()), "-9,223,372,036,854,775,808");
}

TEST(MathUtilsToRoman, ConvertsTheWholeRangeAndRefusesOutside) {
    EXPECT_EQ(MathUtils::ToRoman(1994), "MCMXCIV");
    EXPECT_EQ(MathUtils::ToRoman(3999), "MMMCMXCIX");
    EXPECT_EQ(MathUtils::ToRoman(4), "IV");
    EXPECT_EQ(MathUtils::ToRoman(1), "I");
    // Zero is accepted and gives an empty string, which differs from the nullopt of a refused
    // value.
    EXPECT_EQ(MathUtils::ToRoman(0), std::optional<std::string>(""));

    for (int bad : {4000, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        // Created anew for each value, so the count of 1 covers that single call.
        ScopedLogCapture log;
        EXPECT_EQ(MathUtils::ToRoman(bad), std::nullopt) << bad;
        // The wording is matched as it is spelled in the log, so the two have to change together.
        EXPECT_EQ(log.Count("insert value betwheen 1 and 3999"), 1) << bad;
    }
}

// Which turn is tried depends on the range: one that spans zero tries angle - 360, an all-positive
// one angle + 360. If that misses too, the bound is chosen by distance around the circle: 200 is
// 140 degrees from both -60 on one side and 60 on the other only after wrapping, giving 100 to -60
// against 140 to 60.
TEST(MathUtilsClampAngle, TriesOneTurnThenTheNearerBound) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {
        {350, -60, 60, -10},                    // 350 - 360 lies within the range
        {30, -60, 60, 30},                      // inside: unchanged
        {200, -60, 60, -60},                    // -160: nearer to -60 than to 60 around the circle
        {100, -60, 60, 60},                     // -260: 60 is nearer
        {-90, -60, 60, -60},                    // -450 is still outside; -60 is nearer
        {10, 20, 80, 20},                       // all-positive range: 370 is outside, 20 is nearer
        {-300, 20, 80, 60},                     // -300 + 360 = 60 lies within
        {-50, -80, -20, -50},                   // negative range: only clamped
        {-10, -80, -20, -20}, {90, 0, 45, 45},  // min 0: only clamped
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MathUtils::ClampAngle(c.angle, c.min, c.max), c.expected)
            << c.angle << " in " << c.min << ".." << c.max;
}

// The built-in remainder follows the dividend instead: -1 % 5 is -1, and adding the modulus gives
// 4. Likewise 3 % -5 is 3, and 3 - 5 gives -2.
TEST(MathUtilsMod, ResultTakesTheSignOfTheModulus) {
    EXPECT_EQ(MathUtils::Mod(-1, 5), 4);
    EXPECT_EQ(MathUtils::Mod(7, 5), 2);
    EXPECT_EQ(MathUtils::Mod(-10, 5), 0);
    EXPECT_EQ(MathUtils::Mod(5, 5), 0);
    EXPECT_EQ(MathUtils::Mod(3, -5), -2);
    // Large moduli and the most negative dividend do not overflow.
    const int maxInt = std::numeric_limits<int>::max();
    const int minInt = std::numeric_limits<int>::min();
    EXPECT_EQ(MathUtils::Mod(-1, maxInt), maxInt - 1);
    // The quotient does not fit in int, which makes the plain int remainder undefined, so this
    // pair needs care in Mod.
    EXPECT_EQ(MathUtils::Mod(minInt, -1), 0);
    // The remainder is -1, because the minimum is one further from zero than the maximum; adding
    // the modulus gives maxInt - 1.
    EXPECT_EQ(MathUtils::Mod(minInt, maxInt), maxInt - 1);
}

TEST(MathUtilsMod, ZeroModulusLogsAndGivesZero) {
    ScopedLogCapture log;
    EXPECT_EQ(MathUtils::Mod(7, 0), 0);
    EXPECT_EQ(log.Lines().size(), 1u);
}

// The offset into the input range is scaled to the output range: 15 is 1.5 times the way through
// 0..10, hence 150. An output range may run downwards, as in 10 to -10.
TEST(MathUtilsMap, MapsLinearlyWithoutClamping) {
    EXPECT_FLOAT_EQ(MathUtils::Map(5, 0, 10, 0, 100), 50);
    EXPECT_FLOAT_EQ(MathUtils::Map(15, 0, 10, 0, 100), 150);
    EXPECT_FLOAT_EQ(MathUtils::Map(-5, 0, 10, 100, 200), 50);
    EXPECT_FLOAT_EQ(MathUtils::Map(0.25f, 0, 1, 10, -10), 5);
    // An empty input range divides the offset of -1 by zero, which yields an infinity rather than
    // an error.
    EXPECT_TRUE(std::isinf(MathUtils::Map(1, 2, 2, 0, 1)));
}

// Plain digits without grouping, unlike FormatNumber: 1000 stays "1000".
TEST(MathUtilsGetStringNumber, CoversTheTableAndBeyond) {
    EXPECT_EQ(MathUtils::GetStringNumber(0), "0");
    EXPECT_EQ(MathUtils::GetStringNumber(7), "7");
    EXPECT_EQ(MathUtils::GetStringNumber(999), "999");
    EXPECT_EQ(MathUtils::GetStringNumber(1000), "1000");
    EXPECT_EQ(MathUtils::GetStringNumber(-1), "-1");
    EXPECT_EQ(MathUtils::GetStringNumber(123456), "123456");
}

TEST(MathUtilsPosAtCircle, AngleIsInDegreesFromPlusX) {
    // Centre plus radius times (cos, sin): (1 + 0, 2 + 3). The tolerance absorbs the rounding of
    // the cosine, which is not exactly 0 in float.
    Vec2 p = MathUtils::PosAtCircle({1, 2}, 3, 90);
    EXPECT_NEAR(p.x, 1, 1e-5f);
    EXPECT_NEAR(p.y, 5, 1e-5f);
    p = MathUtils::PosAtCircle({0, 0}, 2, 180);
    EXPECT_NEAR(p.x, -2, 1e-5f);
    EXPECT_NEAR(p.y, 0, 1e-5f);
}

TEST(MathUtilsShuffle, PermutesDeterministicallyForASeed) {
    std::vector<int> a(20);
    std::iota(a.begin(), a.end(), 0);
    std::vector<int> b = a;
    Random::Seed(42);
    MathUtils::Shuffle(a);
    // Seeding again replays the same draws, so equal inputs must end in equal orders.
    Random::Seed(42);
    MathUtils::Shuffle(b);
    EXPECT_EQ(a, b);
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(20);
    std::iota(identity.begin(), identity.end(), 0);
    // Equal after sorting means that no element was lost or duplicated.
    EXPECT_EQ(sorted, identity);
    // A shuffle may by chance return its input; the fixed seed keeps this check from failing at
    // random.
    EXPECT_NE(a, identity);

    std::vector<int> empty;
    MathUtils::Shuffle(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(MathUtilsRandomPoints, StayWithinTheirRadius) {
    Random::Seed(7);
    const Vec3 origin{10, 5, -3};
    for (int i = 0; i < 200; ++i) {
        Vec3 wander = MathUtils::RandomWanderPoint(origin, 2);
        // The wander point moves only in the horizontal plane, so its height is compared exactly;
        // the nav point may differ in all three axes.
        EXPECT_EQ(wander.y, origin.y);
        EXPECT_LE(std::hypot(wander.x - origin.x, wander.z - origin.z), 2.0f + 1e-4f);
        Vec3 nav = MathUtils::RandomNavSphere(origin, 3, -1);
        EXPECT_LE(Vec3::Distance(nav, origin), 3.0f + 1e-4f);
    }
}

TEST(MathUtilsDateTime, SecondsSinceTheUnixEpochWithoutTimeZones) {
    // The result of FromCalendar is dereferenced unchecked, so the fields passed in must form a
    // real date.
    auto at = [](int y, int mo, int d, int h, int mi, int s, DateTimeKind kind) {
        return *DateTime::FromCalendar(y, mo, d, h, mi, s, kind);
    };
    EXPECT_DOUBLE_EQ(MathUtils::DateTimeToUnixTimestamp(at(1970, 1, 1, 0, 0, 0, DateTimeKind::Utc)), 0.0);
    // 19,787 days of 86,400 s, plus 22,028 s for 06:07:08.
    EXPECT_DOUBLE_EQ(MathUtils::DateTimeToUnixTimestamp(at(2024, 3, 5, 6, 7, 8, DateTimeKind::Utc)),
                     1709618828.0);
    // A local time is taken at face value, not shifted to UTC.
    EXPECT_DOUBLE_EQ(MathUtils::DateTimeToUnixTimestamp(at(2024, 3, 5, 6, 7, 8, DateTimeKind::Local)),
                     1709618828.0);
    EXPECT_DOUBLE_EQ(MathUtils::DateTimeToUnixTimestamp(at(1969, 12, 31, 0, 0, 0, DateTimeKind::Utc)),
                     -86400.0);
    // A tick is 100 ns, so 5,000,000 of them add half a second to 1 s, and the fraction must
    // survive the conversion.
    DateTime halfSecond(at(1970, 1, 1, 0, 0, 1, DateTimeKind::Utc).Ticks() + 5'000'000, DateTimeKind::Utc);
    EXPECT_DOUBLE_EQ(MathUtils::DateTimeToUnixTimestamp(halfSecond), 1.5);
}

}  // namespace
