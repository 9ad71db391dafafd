#pragma once
// The one random source of the whole game. Seeded once (from --seed, or from the clock) so a
// run with the same seed and the same input repeats exactly. The generator and the ways numbers
// are drawn from it are our own, so sequences do not change with the standard library.

#include <cstdint>

#include "platform/core/vec.h"

class Random {
  public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    /// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    /// Float in [0, 1].
    static float Value();
    /// Uniform point inside the unit sphere.
    static Vec3 InsideUnitSphere();
    /// Uniform point inside the unit circle.
    static Vec2 InsideUnitCircle();
    /// Raw 64 random bits.
    static uint64_t NextBits();
};
