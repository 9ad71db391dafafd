/*
 * Formats amounts and numbers as text, runs the counting animation for money, and supplies angle,
 * modulo, mapping and random-point helpers. The helpers keep no state apart from a table of short
 * number strings, filled once. MoneyCounter hands its work to a coroutine that formats through
 * FormatNumber, so a counting amount is abbreviated like a static one. ClampAngle relies on
 * WrapDelta and NearerBound to compare directions across the 360 degree seam.
 */
#include "game/util/math_utils.h"

#include <array>
#include <cmath>
#include <limits>

#include "platform/device/clock.h"
#include "platform/device/debug_log.h"
#include "platform/time/time.h"
#include "platform/ui/text.h"

namespace {
// "#,0": at least one digit, thousands grouped by ",".
std::string Grouped(int64_t value) {
    // Magnitude as unsigned so the most negative amount has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    if (value < 0) out += '-';
    // The first group takes the digits left over from groups of three: 1234567 starts with "1",
    // then ",234" and ",567". With no remainder it takes three, since an empty first group would
    // put a comma in front.
    size_t lead = digits.size() % 3;
    if (lead == 0) lead = 3;
    out += digits.substr(0, lead);
    for (size_t i = lead; i < digits.size(); i += 3) {
        out += ',';
        out += digits.substr(i, 3);
    }
    return out;
}

const std::array<std::string, 1000>& StringNumbers() {
    static const std::array<std::string, 1000> table = [] {
        std::array<std::string, 1000> t;
        for (int i = 0; i < 1000; ++i) t[static_cast<size_t>(i)] = std::to_string(i);
        return t;
    }();
    return table;
}

// Float to int64 toward zero, saturating where the float leaves the range.
int64_t TruncateToInt64(float v) {
    // 2^63 is exact as a float, while the largest int64_t is not. Hence >= at the top, where 2^63
    // itself is already too large, and < at the bottom, where -2^63 still fits.
    constexpr float kTwoTo63 = 9223372036854775808.0f;
    if (v >= kTwoTo63) return std::numeric_limits<int64_t>::max();
    if (v < -kTwoTo63) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// Text reference and prefix are taken by value, so they live in the coroutine's frame across the
// waits between frames.
Routine CountMoney(int64_t start, int64_t end, Ref<Text> text, float duration, std::string preString) {
    float timer = 0;
    const float from = static_cast<float>(start);
    const float to = static_cast<float>(end);
    for (;;) {
        if (!text) co_return;
        // Tested before the division below, so a duration of 0 never divides. The final text is
        // built from the integer end, free of the rounding that float brings to large amounts.
        if (timer >= duration) {
            text->SetText(preString + MathUtils::FormatNumber(end));
            co_return;
        }
        float v = Lerp(from, to, Clamp01(timer / duration));
        text->SetText(preString + MathUtils::FormatNumber(TruncateToInt64(v)));
        co_await NextFrame{};
        timer += Time::DeltaTime();
    }
}

float WrapDelta(float from, float to) {
    // b - a wrapped into (-180, 180].
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// On a tie the upper bound wins.
float NearerBound(float angle, float min, float max) {
    return std::fabs(WrapDelta(angle, min)) < std::fabs(WrapDelta(angle, max)) ? min : max;
}
}  // namespace

std::string MathUtils::FormatNumber(int num) {
    return FormatNumber(static_cast<int64_t>(num));
}

std::string MathUtils::FormatNumber(int64_t num) {
    // The tests run from large to small and each relies on those before it: 250,000,000 gives
    // "250M", 1,234,567 gives "1,234K" and 12,345 falls through to "12K". Negative amounts fail
    // the first three and are written out in full.
    if (num >= 100'000'000) return Grouped(num / 1'000'000) + "M";
    if (num >= 10'000'000) return std::to_string(num / 1'000'000) + "M";
    if (num >= 100'000) return Grouped(num / 1'000) + "K";
    if (num < 10'000) return Grouped(num);
    return std::to_string(num / 1'000) + "K";
}

Routine MathUtils::MoneyCounter(int64_t startMoneyValue, int64_t endMoneyValue, Text& text, float duration,
                                std::string preString) {
    // NaN would never reach the end; treat it like 0 and show the end amount at once.
    if (std::isnan(duration)) duration = 0;
    // The weak reference is made here, before the coroutine exists, so the routine never holds the
    // plain reference across a frame.
    return CountMoney(startMoneyValue, endMoneyValue, Ref<Text>(text), duration, std::move(preString));
}

std::string MathUtils::GetStringNumber(int i) {
    if (i >= 0 && i <= 999) return StringNumbers()[static_cast<size_t>(i)];
    return std::to_string(i);
}

std::optional<std::string> MathUtils::ToRoman(int number) {
    if (number < 0 || number > 3999) {
        DebugLog::Error("insert value betwheen 1 and 3999");
        return std::nullopt;
    }
    struct Numeral {
        int value;
        const char* letters;
    };
    // Must stay in descending order with the subtractive pairs in place, because the loop takes
    // the largest value that fits: 1994 gives M, CM, XC, IV.
    static constexpr Numeral kNumerals[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"},
                                            {90, "XC"},  {50, "L"},   {40, "XL"}, {10, "X"},   {9, "IX"},
                                            {5, "V"},    {4, "IV"},   {1, "I"}};
    std::string out;
    for (const Numeral& n : kNumerals) {
        while (number >= n.value) {
            out += n.letters;
            number -= n.value;
        }
    }
    return out;
}

float MathUtils::Map(float x, float inMin, float inMax, float outMin, float outMax) {
    return (x - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

Vec2 MathUtils::PosAtCircle(Vec2 center, float radius, float angle) {
    float a = angle * kPi / 180.0f;
    return {center.x + std::cos(a) * radius, center.y + std::sin(a) * radius};
}

// In [-30, 30], 350 becomes -10 and is kept. 100 becomes -260, still outside; it lies 130 degrees
// from -30 and 70 from 30, so the result is 30.
float MathUtils::ClampAngle(float angle, float min, float max) {
    auto outside = [&] { return angle < min || angle > max; };
    if (min < 0 && max > 0 && outside()) {
        angle -= 360;
        if (outside()) return NearerBound(angle, min, max);
    } else if (min > 0 && outside()) {
        angle += 360;
        if (outside()) return NearerBound(angle, min, max);
    }
    return angle < min ? min : (angle > max ? max : angle);
}

int MathUtils::Mod(int x, int m) {
    if (m == 0) {
        DebugLog::Error("MathUtils.Mod: modulus 0");
        return 0;
    }
    // In 64 bits: (x rem m) + m overflows int for large m, and INT_MIN rem -1 is undefined.
    int64_t wide = static_cast<int64_t>(m);
    // The first remainder can be negative; adding m and reducing again gives it the sign of m.
    // Mod(-1, 5) goes -1, 4, 4, and Mod(7, -3) goes 1, -2, -2.
    return static_cast<int>(((static_cast<int64_t>(x) % wide) + wide) % wide);
}

Vec3 MathUtils::RandomNavSphere(Vec3 origin, float dist, int /*layermask*/) {
    return origin + Random::InsideUnitSphere() * dist;
}

Vec3 MathUtils::RandomWanderPoint(Vec3 pos, float radius) {
    // The sphere point's height is dropped, which can only bring the result closer to pos, so it
    // stays within radius.
    Vec3 r = Random::InsideUnitSphere();
    return {pos.x + r.x * radius, pos.y, pos.z + r.z * radius};
}

double MathUtils::DateTimeToUnixTimestamp(const DateTime& dateTime) {
    // Subtracts as integers before converting, so precision isn't lost on the large tick counts.
    // Dates before 1970 give negative seconds.
    return static_cast<double>(dateTime.Ticks() - Clock::UNIX_EPOCH_TICKS) /
           static_cast<double>(Clock::TICKS_PER_SECOND);
}
