#pragma once
// Number formatting and small math helpers shared by the screens and the gameplay code.

#include <cstdint>
#include <optional>
#include <string>

#include "game/util/date_time.h"
#include "platform/core/vec.h"
#include "platform/device/random.h"
#include "platform/routine/routine.h"

class Text;

class MathUtils {
  public:
    MathUtils() = delete;

    /// Abbreviated amount: below 10,000 the whole number grouped with "," ("9,999",
    /// "-12,345"); then whole thousands ("12K", "1,234K"); from 10,000,000 whole millions
    /// ("12M", "2,147M"). Quotients are truncated, never rounded.
    static std::string FormatNumber(int num);
    static std::string FormatNumber(int64_t num);

    /// A routine that counts `text` from `startMoneyValue` to `endMoneyValue` over `duration`
    /// seconds of game time, showing `preString` + FormatNumber(amount) once per frame: the
    /// start amount on its first frame, exactly the end amount on its last. A duration that is
    /// not positive (or not a number) shows the end amount at once. The text is held weakly:
    /// once it is destroyed the routine ends without writing. Start it on a component of the
    /// caller.
    static Routine MoneyCounter(int64_t startMoneyValue, int64_t endMoneyValue, Text& text, float duration,
                                std::string preString);

    /// Decimal text of i; 0..999 come from a table built on first use.
    static std::string GetStringNumber(int i);

    /// Roman numeral of 1..3999; 0 gives "". Outside 0..3999 it logs the error
    /// "insert value betwheen 1 and 3999" and returns none.
    static std::optional<std::string> ToRoman(int number);

    /// Linear mapping of x from [inMin, inMax] to [outMin, outMax], not clamped. inMin == inMax
    /// gives infinity or not-a-number.
    static float Map(float x, float inMin, float inMax, float outMin, float outMax);
    /// Point at `angle` degrees (counter-clockwise from +x) on the circle.
    static Vec2 PosAtCircle(Vec2 center, float radius, float angle);
    /// Angle in degrees kept within [min, max], trying it one turn lower (when the range
    /// straddles 0) or higher (when it is all positive) first; out of range, the bound nearer
    /// around the circle wins.
    static float ClampAngle(float angle, float min, float max);
    /// Modulo whose result takes the sign of m (0..m-1 for m > 0). m == 0 has no answer: it
    /// logs an error and returns 0.
    static int Mod(int x, int m);

    /// Shuffles a random-access container in place with the game's random source.
    template <class List>
    static void Shuffle(List& list) {
        using std::swap;
        const int count = static_cast<int>(list.size());
        for (int i = 0; i < count; ++i) {
            int j = Random::Range(i, count);
            swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }

    /// A random point within `dist` of `origin`. This game has no navigation mesh, so every
    /// point counts as reachable: the result is the random point itself and `layermask` is
    /// not used.
    static Vec3 RandomNavSphere(Vec3 origin, float dist, int layermask);
    /// A random point around `pos` in its horizontal plane (y kept), within `radius`.
    static Vec3 RandomWanderPoint(Vec3 pos, float radius);

    /// Seconds (with fraction) from 1970-01-01 00:00:00 to `dateTime`, read as it stands: its
    /// kind is not looked at and no time-zone conversion is made.
    static double DateTimeToUnixTimestamp(const DateTime& dateTime);
};
