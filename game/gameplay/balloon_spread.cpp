#include "game/gameplay/balloon_spread.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    cells.resize(n);
    entries.resize(n);
    order.resize(n);
    sortedKeys.resize(n);
    // Room for a whole block of lanes past the last sphere (read, never counted).
    for (std::vector<float>* v : {&sortedX, &sortedY, &sortedZ, &sortedRadii}) v->assign(n + LANES, 0);
    // The runs of (x, y) columns that sort after a sphere's own: its own column and the four that
    // follow it (the other four sort wholly before it).
    static constexpr int64_t COLUMNS[5][2] = {{0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    for (int pass = 0; pass < ITERATIONS; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            Cells& c = cells[i];
            c = {Cell(predicted[i].x, cell), Cell(predicted[i].y, cell), Cell(predicted[i].z, cell)};
            entries[i] = {CellKey(c.x, c.y, c.z), static_cast<uint32_t>(i)};
        }
        // By cell, then by index: keys and indices together are unique, so the order is the same
        // whatever the sort.
        std::sort(entries.begin(), entries.end());
        for (size_t i = 0; i < n; ++i) {
            const uint32_t at = entries[i].second;
            order[i] = at;
            sortedKeys[i] = entries[i].first;
            sortedX[i] = predicted[at].x;
            sortedY[i] = predicted[at].y;
            sortedZ[i] = predicted[at].z;
            sortedRadii[i] = spheres[at].radius;
        }

        // Where each column's run starts and ends. Keys keep the order of their cells, so as the
        // spheres go up in cell order every column's first and last keys go up too, and the
        // bounds move only forward: one sweep per column in place of a search per sphere. A key
        // below the one before it (only cells of broken positions) is searched for.
        size_t starts[5] = {}, ends[5] = {};
        uint64_t firsts[5] = {}, lasts[5] = {};
        bool moved = false;
        for (size_t a = 0; a < n; ++a) {
            const uint32_t ia = order[a];
            const Cells& c = cells[ia];
            for (int k = 0; k < 5; ++k) {
                const int64_t x = c.x + COLUMNS[k][0], y = c.y + COLUMNS[k][1];
                const uint64_t first = CellKey(x, y, c.z - 1);
                const uint64_t last = CellKey(x, y, c.z + 1);
                size_t& start = starts[k];
                size_t& end = ends[k];
                if (first < firsts[k])
                    start = static_cast<size_t>(
                        std::lower_bound(sortedKeys.begin(), sortedKeys.end(), first) - sortedKeys.begin());
                else
                    while (start < n && sortedKeys[start] < first) ++start;
                if (last < lasts[k])
                    end = static_cast<size_t>(std::upper_bound(sortedKeys.begin(), sortedKeys.end(), last) -
                                              sortedKeys.begin());
                else
                    while (end < n && sortedKeys[end] <= last) ++end;
                firsts[k] = first;
                lasts[k] = last;
                moved |= PushApart(a, std::max(start, a + 1), end);
            }
        }
        for (size_t i = 0; i < n; ++i) predicted[order[i]] = {sortedX[i], sortedY[i], sortedZ[i]};
        if (!moved) break;
    }
    const float inv = 1 / dt;
    for (size_t i = 0; i < n; ++i)
        if (touched[i]) spheres[i].velocity = (predicted[i] - spheres[i].position) * inv;
}

uint32_t BalloonSpread::Touching(size_t b, float xa, float ya, float za, float ra) const {
    uint32_t touching = 0;
#if defined(__SSE2__)
    const __m128 x = _mm_set1_ps(xa), y = _mm_set1_ps(ya), z = _mm_set1_ps(za), r = _mm_set1_ps(ra);
    for (size_t j = 0; j < LANES; j += 4) {
        const __m128 reach = _mm_add_ps(r, _mm_loadu_ps(&sortedRadii[b + j]));
        const __m128 dx = _mm_sub_ps(_mm_loadu_ps(&sortedX[b + j]), x);
        const __m128 dy = _mm_sub_ps(_mm_loadu_ps(&sortedY[b + j]), y);
        const __m128 dz = _mm_sub_ps(_mm_loadu_ps(&sortedZ[b + j]), z);
        const __m128 d2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        // Not (d2 >= reach²): a NaN distance counts as touching, as it does one at a time.
        touching |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmpnge_ps(d2, _mm_mul_ps(reach, reach)))) << j;
    }
#else
    for (size_t j = 0; j < LANES; ++j) {
        const float reach = ra + sortedRadii[b + j];
        const float dx = sortedX[b + j] - xa, dy = sortedY[b + j] - ya, dz = sortedZ[b + j] - za;
        const float d2 = dx * dx + dy * dy + dz * dz;
        touching |= static_cast<uint32_t>(!(d2 >= reach * reach)) << j;
    }
#endif
    return touching;
}

bool BalloonSpread::PushApart(size_t a, size_t from, size_t to) {
    // Most spheres of a run do not touch this one: a block of them is tested at once (the same
    // arithmetic as one at a time, lane by lane), and only a sphere that touches is taken up,
    // in run order, with this sphere where the pushes before it left it.
    bool moved = false;
    size_t b = from;
    while (b < to) {
        const float xa = sortedX[a], ya = sortedY[a], za = sortedZ[a], ra = sortedRadii[a];
        uint32_t touching = Touching(b, xa, ya, za, ra);
        if (to - b < LANES) touching &= (uint32_t{1} << (to - b)) - 1;
        if (touching == 0) {
            b += LANES;
            continue;
        }
        b += static_cast<size_t>(std::countr_zero(touching));
        const float reach = ra + sortedRadii[b];
        const Vec3 apart{sortedX[b] - xa, sortedY[b] - ya, sortedZ[b] - za};
        const float d2 = Vec3::Dot(apart, apart);
        const float d = std::sqrt(d2);
        const Vec3 dir = d > 1e-6f ? apart * (1 / d) : SplitDirection(order[a], order[b]);
        const Vec3 push = dir * ((reach - d) * 0.5f);
        sortedX[a] -= push.x;
        sortedY[a] -= push.y;
        sortedZ[a] -= push.z;
        sortedX[b] += push.x;
        sortedY[b] += push.y;
        sortedZ[b] += push.z;
        touched[order[a]] = touched[order[b]] = 1;
        moved = true;
        ++b;
    }
    return moved;
}
