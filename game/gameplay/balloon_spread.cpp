#include "game/gameplay/balloon_spread.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int64_t CELL_BIAS = 1 << 20;
constexpr uint64_t CELL_MASK = (uint64_t{1} << 21) - 1;

uint64_t CellKey(int64_t x, int64_t y, int64_t z) {
    return (static_cast<uint64_t>(x + CELL_BIAS) & CELL_MASK) << 42 |
           (static_cast<uint64_t>(y + CELL_BIAS) & CELL_MASK) << 21 |
           (static_cast<uint64_t>(z + CELL_BIAS) & CELL_MASK);
}

int64_t Cell(float v, float size) {
    const float c = std::floor(v / size);
    // Far-off or broken positions all fall into the outermost cells rather than overflow.
    return static_cast<int64_t>(
        std::clamp(c, -static_cast<float>(CELL_BIAS - 2), static_cast<float>(CELL_BIAS - 2)));
}

/// A direction for two spheres at the same point, different for every pair, so a bunch made at
/// one point opens up in all directions.
Vec3 SplitDirection(uint32_t a, uint32_t b) {
    const float golden = 2.39996323f;
    const float k = static_cast<float>(a * 7919u + b);
    const float y = 1 - 2 * std::fmod(k * 0.618034f, 1.0f);
    const float r = std::sqrt(std::max(0.0f, 1 - y * y));
    return {r * std::cos(k * golden), y, r * std::sin(k * golden)};
}

}  // namespace

void BalloonSpread::Solve(std::span<Sphere> spheres, float dt) {
    const size_t n = spheres.size();
    if (n < 2 || !(dt > 0)) return;
    // Two spheres touch only within the sum of their radii, never more than the two largest.
    float largest = 0, second = 0;
    predicted.resize(n);
    for (size_t i = 0; i < n; ++i) {
        predicted[i] = spheres[i].position + spheres[i].velocity * dt;
        const float r = spheres[i].radius;
        if (r > largest) {
            second = largest;
            largest = r;
        } else if (r > second) {
            second = r;
        }
    }
    if (!(largest > 0)) return;
    const float cell = largest + second;  // two touching spheres are never more than a cell apart

    // Each pass works in cell order: the spheres of a cell, and of the cells after it along z,
    // lie side by side, and a pair is met once, from the sphere that comes first.
    touched.assign(n, 0);
    keys.resize(n);
    order.resize(n);
    sortedKeys.resize(n);
    sortedPositions.resize(n);
    sortedRadii.resize(n);
    for (int pass = 0; pass < ITERATIONS; ++pass) {
        for (size_t i = 0; i < n; ++i)
            keys[i] =
                CellKey(Cell(predicted[i].x, cell), Cell(predicted[i].y, cell), Cell(predicted[i].z, cell));
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return keys[a] != keys[b] ? keys[a] < keys[b] : a < b; });
        for (size_t i = 0; i < n; ++i) {
            sortedKeys[i] = keys[order[i]];
            sortedPositions[i] = predicted[order[i]];
            sortedRadii[i] = spheres[order[i]].radius;
        }

        bool moved = false;
        for (size_t a = 0; a < n; ++a) {
            const uint32_t ia = order[a];
            const int64_t cx = Cell(predicted[ia].x, cell), cy = Cell(predicted[ia].y, cell),
                          cz = Cell(predicted[ia].z, cell);
            // The runs of (x, y) columns that sort after this sphere's own: its own column and
            // the four that follow it (the other four sort wholly before it).
            static constexpr int64_t COLUMNS[5][2] = {{0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
            for (const auto& column : COLUMNS) {
                const int64_t x = cx + column[0], y = cy + column[1];
                const uint64_t last = CellKey(x, y, cz + 1);
                auto from = std::lower_bound(sortedKeys.begin(), sortedKeys.end(), CellKey(x, y, cz - 1));
                size_t b = static_cast<size_t>(from - sortedKeys.begin());
                if (b <= a) b = a + 1;
                for (; b < n && sortedKeys[b] <= last; ++b) {
                    const float reach = sortedRadii[a] + sortedRadii[b];
                    const Vec3 apart = sortedPositions[b] - sortedPositions[a];
                    const float d2 = Vec3::Dot(apart, apart);
                    if (d2 >= reach * reach) continue;
                    const float d = std::sqrt(d2);
                    const Vec3 dir = d > 1e-6f ? apart * (1 / d) : SplitDirection(ia, order[b]);
                    const Vec3 push = dir * ((reach - d) * 0.5f);
                    sortedPositions[a] -= push;
                    sortedPositions[b] += push;
                    touched[ia] = touched[order[b]] = 1;
                    moved = true;
                }
            }
        }
        for (size_t i = 0; i < n; ++i) predicted[order[i]] = sortedPositions[i];
        if (!moved) break;
    }
    const float inv = 1 / dt;
    for (size_t i = 0; i < n; ++i)
        if (touched[i]) spheres[i].velocity = (predicted[i] - spheres[i].position) * inv;
}
