/*
 * Keeps one generator for the whole process and derives every draw from its 64-bit output. The
 * integer Range, Value and NextBits draw from it directly; the float Range goes through Value, and
 * the two shape functions go through the float Range. Some calls use up a varying number of
 * outputs, so a repeatable run needs the same calls in the same order after Seed.
 */
#include "platform/device/random.h"

namespace {
// xoshiro256** seeded through splitmix64.
struct Generator {
    uint64_t s[4];
    uint64_t seed = 0;
    // The mixing is one-to-one and x differs for each of the four words, so at most one word can
    // be zero. The all-zero state, which the generator could never leave, therefore cannot arise,
    // even from seed 0.
    void Seed(uint64_t value) {
        seed = value;
        uint64_t x = value;
        for (auto& word : s) {
            x += 0x9e3779b97f4a7c15ull;
            uint64_t z = x;
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            word = z ^ (z >> 31);
        }
    }
    static uint64_t Rotl(uint64_t v, int k) { return (v << k) | (v >> (64 - k)); }
    uint64_t Next() {
        uint64_t result = Rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};
// Seeded with a fixed value on first use, so draws made before Random::Seed also repeat from run
// to run.
Generator& Gen() {
    static Generator g = [] {
        Generator n{};
        n.Seed(0x5eed);
        return n;
    }();
    return g;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    Gen().Seed(seed);
}
uint64_t Random::CurrentSeed() {
    return Gen().seed;
}
uint64_t Random::NextBits() {
    return Gen().Next();
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened before subtracting, because the difference can overflow int: from INT_MIN to INT_MAX
    // the span is 4294967295.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t v;
    // limit is a multiple of span. For span 10 it is 18446744073709551610, so the six outputs from
    // there up are drawn again instead of favouring the low remainders.
    do v = Gen().Next();
    while (v >= limit);
    return static_cast<int>(minInclusive + static_cast<int64_t>(v % span));
}

float Random::Value() {
    // 24 random bits over [0, 1] inclusive of both ends.
    return static_cast<float>(Gen().Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

// Draws points in the enclosing cube until one falls inside the sphere; about 52% do, so two
// rounds are typical. Brace initialisation evaluates left to right, which fixes the order of the
// x, y and z draws.
Vec3 Random::InsideUnitSphere() {
    for (;;) {
        Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.SqrLength() <= 1.0f) return p;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (p.x * p.x + p.y * p.y <= 1.0f) return p;
    }
}
