/*
 * Moves a crowd of spheres that collide with each other and with round, capsule and box obstacles.
 * Step copies the members into grid order, finds contacts among the copies, seeds them with the
 * impulses remembered from the step before, solves for velocities and writes the results back.
 * Members are parallel arrays under one index, which Remove can reassign; the id is what ties a
 * contact to its predecessor. Contacts hold pointers into sVel and obstacleVelocity, so neither
 * array may be resized from the first contact until the solve has ended.
 */
#include "platform/physics/internal/balloon_crowd.h"

#include <algorithm>
#include <cmath>

namespace {

// A shallow overlap opens by this fraction a step; one deeper than SPLIT_DEPTH is pushed apart
// by pseudo velocities, ERP_SPLIT of it a step.
constexpr float ERP = 0.2f;
constexpr float ERP_SPLIT = 0.8f;
constexpr float SPLIT_DEPTH = 0.04f;
// The share of a remembered impulse that a contact starts from: 2.0 last step starts at 1.7 now.
constexpr float WARM_FACTOR = 0.85f;
// Members this much larger than the smallest stay out of the grid.
constexpr float LARGE_RATIO = 1.5f;
// Contacts a member opens with the members after it in grid order, at most. A packed bunch
// never reaches it (twelve spheres touch one, half of them after it); a bunch made at one point
// would otherwise pair every member with every other in one step. The rest meet in the steps
// after, as the first contacts push the crowd open.
constexpr int MOST_CONTACTS_AHEAD = 16;

// The 13 neighbour cells after a cell (the other 13 see this one).
constexpr int FORWARD[13][3] = {{1, 0, 0},  {-1, 1, 0}, {0, 1, 0},  {1, 1, 0}, {-1, -1, 1},
                                {0, -1, 1}, {1, -1, 1}, {-1, 0, 1}, {0, 0, 1}, {1, 0, 1},
                                {-1, 1, 1}, {0, 1, 1},  {1, 1, 1}};

// The smaller id goes into the high half, so a pair has the same key whichever member comes first.
// Grid order changes from step to step, and without this the remembered impulse would be missed.
uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}
// Bit 31 of the low half marks an obstacle. Add keeps member ids below 0x7fffffff, so a PairKey
// never has that bit set and the two sorts of key cannot collide in the table.
uint64_t ObstacleKey(uint32_t member, uint32_t obstacle) {
    return (static_cast<uint64_t>(member) << 32) | 0x80000000u | (obstacle & 0x7fffffffu);
}
// Multiplies to spread the key's bits and takes the high half of the product, where they are best
// mixed. The mask must be a power of two minus one.
size_t Slot(uint64_t key, size_t mask) {
    return static_cast<size_t>((key * 0x9e3779b97f4a7c15ULL) >> 32) & mask;
}

/// Some unit vector at right angles to n.
Vec3 AnyTangent(Vec3 n) {
    // The cross product must not come near zero. Below 0.6 in x, n is far enough from the x axis;
    // otherwise its y is at most 0.8, so the product with the y axis has a length of at least 0.6.
    const Vec3 any = std::fabs(n.x) < 0.6f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    return Vec3::Cross(n, any).Normalized();
}

/// A direction for two members at the same point, different for every pair, so a bunch made at
/// one point opens up in all directions.
Vec3 SplitDirection(uint32_t a, uint32_t b) {
    const float golden = 2.39996323f;
    const float k = static_cast<float>(a * 7919u + b);
    const float y = 1 - 2 * std::fmod(k * 0.618034f, 1.0f);
    // y and r are the height and the ring radius of a point on the unit sphere, so the result has
    // length 1. The max keeps rounding from handing sqrt a negative number.
    const float r = std::sqrt(std::max(0.0f, 1 - y * y));
    return {r * std::cos(k * golden), y, r * std::sin(k * golden)};
}

/// The obstacle's surface point nearest p, the unit normal there (outwards, towards p) and the
/// signed distance of p from the surface (negative inside).
float Nearest(const BalloonCrowd::Obstacle& o, Vec3 p, Vec3& point, Vec3& normal) {
    using Kind = BalloonCrowd::Obstacle::Kind;
    Vec3 core = o.centre;  // the nearest point of the shape's core (centre or segment)
    if (o.kind == Kind::Capsule) {
        Vec3 axis{};
        (o.axis == 0 ? axis.x : o.axis == 2 ? axis.z : axis.y) = 1;
        axis = o.rotation * axis;
        // For a capsule halfSize.y is half the core segment, caps not included. Clamping to it
        // makes the ends round, since beyond them the nearest core point stays at the segment's
        // end.
        const float along = std::clamp(Vec3::Dot(p - o.centre, axis), -o.halfSize.y, o.halfSize.y);
        core = o.centre + axis * along;
    }
    if (o.kind != Kind::Box) {
        const Vec3 d = p - core;
        const float length = d.Length();
        // With p on the core itself there is no direction to take, so up stands in for it and a
        // division by zero is avoided.
        normal = length > 1e-6f ? d * (1 / length) : Vec3::Up();
        point = core + normal * o.radius;
        return length - o.radius;
    }
    // A box is solved in its own space, where its faces line up with the axes; the normal and the
    // point are turned back into world space at the end.
    const Quat inverse = o.rotation.Inverse();
    const Vec3 local = inverse * (p - o.centre);
    const Vec3 h = o.halfSize;
    const Vec3 clamped{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y),
                       std::clamp(local.z, -h.z, h.z)};
    const Vec3 out = local - clamped;
    const float outside = out.Length();
    if (outside > 1e-6f) {
        normal = o.rotation * (out * (1 / outside));
        point = o.centre + o.rotation * clamped;
        return outside;
    }
    // Inside: out through the nearest face.
    const float faces[3] = {h.x - std::fabs(local.x), h.y - std::fabs(local.y), h.z - std::fabs(local.z)};
    // Picks the face with the least depth. With half sizes of 1 and a local point (0.5, 0.2, -0.9)
    // the depths are 0.5, 0.8 and 0.1, so the axis is z, the sign is -1, the surface point is
    // (0.5, 0.2, -1) and the result is -0.1.
    const int axis = faces[0] < faces[1] ? (faces[0] < faces[2] ? 0 : 2) : (faces[1] < faces[2] ? 1 : 2);
    Vec3 n{}, surface = local;
    const float coord[3] = {local.x, local.y, local.z}, half[3] = {h.x, h.y, h.z};
    const float sign = coord[axis] < 0 ? -1.0f : 1.0f;
    (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
    (axis == 0 ? surface.x : axis == 1 ? surface.y : surface.z) = sign * half[axis];
    normal = o.rotation * n;
    point = o.centre + o.rotation * surface;
    return -faces[axis];
}

/// The obstacle's bounds.
void BoundsOf(const BalloonCrowd::Obstacle& o, Vec3& lo, Vec3& hi) {
    using Kind = BalloonCrowd::Obstacle::Kind;
    Vec3 reach{o.radius, o.radius, o.radius};
    if (o.kind == Kind::Capsule) {
        Vec3 axis{};
        (o.axis == 0 ? axis.x : o.axis == 2 ? axis.z : axis.y) = 1;
        axis = o.rotation * axis;
        // The segment's reach along each world axis is added to the cap radius that is already in
        // reach.
        reach += Vec3{std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)} * o.halfSize.y;
    } else if (o.kind == Kind::Box) {
        const Vec3 x = o.rotation * Vec3{o.halfSize.x, 0, 0};
        const Vec3 y = o.rotation * Vec3{0, o.halfSize.y, 0};
        const Vec3 z = o.rotation * Vec3{0, 0, o.halfSize.z};
        // Sums what the three turned half edges contribute to each world axis. A box with half
        // sizes of 1 turned 45 degrees about z reaches 0.707 + 0.707 = 1.414 in x and y, and still
        // 1 in z.
        reach = {std::fabs(x.x) + std::fabs(y.x) + std::fabs(z.x),
                 std::fabs(x.y) + std::fabs(y.y) + std::fabs(z.y),
                 std::fabs(x.z) + std::fabs(y.z) + std::fabs(z.z)};
    }
    lo = o.centre - reach;
    hi = o.centre + reach;
}

}  // namespace

// Appends to every member array at once, because they share one index, and returns that index. A
// new member is at rest, has friction 0.5, sits on the first layer, meets all layers and has no
// frozen axis.
uint32_t BalloonCrowd::Add(Vec3 p, float r, float inverse) {
    position.push_back(p);
    velocity.push_back({});
    radius.push_back(r);
    inverseMass.push_back(inverse);
    friction.push_back(0.5f);
    id.push_back(nextId++);
    layerBit.push_back(1);
    layerMask.push_back(~0u);
    frozen.push_back(0);
    // Ids start again only once the last step's impulses can no longer be mistaken for theirs.
    if (nextId >= 0x7fffffffu) {
        nextId = 1;
        table.clear();
    }
    return Size() - 1;
}

// Fills the gap with the last member, so nothing else shifts but the last member's index becomes
// i. The index must be valid, and a member array added later must be moved here too. Removing the
// last member just pops it.
void BalloonCrowd::Remove(uint32_t i) {
    const uint32_t last = Size() - 1;
    auto move = [&](auto& v) {
        v[i] = v[last];
        v.pop_back();
    };
    move(position);
    move(velocity);
    move(radius);
    move(inverseMass);
    move(friction);
    move(id);
    move(layerBit);
    move(layerMask);
    move(frozen);
}

// Returns false and leaves lo and hi untouched when no member has a positive radius. The box is
// widened by MARGIN, the distance at which contacts begin.
bool BalloonCrowd::Bounds(Vec3& lo, Vec3& hi) const {
    bool any = false;
    for (uint32_t i = 0; i < Size(); ++i) {
        const float r = radius[i];
        if (!(r > 0)) continue;
        const Vec3 reach = Vec3::One() * (r + MARGIN);
        const Vec3 a = position[i] - reach, b = position[i] + reach;
        if (!any) {
            lo = a;
            hi = b;
            any = true;
            continue;
        }
        lo = {std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z)};
        hi = {std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z)};
    }
    return any;
}

// The cast comes before the clamp here, which suits member positions: the grid was laid around
// them. Use CellRange for bounds that may lie far outside.
uint32_t BalloonCrowd::CellOf(Vec3 p) const {
    const int ix = std::clamp(static_cast<int>((p.x - origin.x) * invCell), 0, nx - 1);
    const int iy = std::clamp(static_cast<int>((p.y - origin.y) * invCell), 0, ny - 1);
    const int iz = std::clamp(static_cast<int>((p.z - origin.z) * invCell), 0, nz - 1);
    return static_cast<uint32_t>((iz * ny + iy) * nx + ix);
}

void BalloonCrowd::CellRange(Vec3 lo, Vec3 hi, int (&from)[3], int (&to)[3]) const {
    // Computed in float and clamped before the cast: far-off bounds fall into the edge cells.
    auto cellAt = [&](float v, float o, int count) {
        const float c = std::floor((v - o) * invCell);
        return static_cast<int>(std::clamp(c, 0.0f, static_cast<float>(count - 1)));
    };
    from[0] = cellAt(lo.x, origin.x, nx);
    from[1] = cellAt(lo.y, origin.y, ny);
    from[2] = cellAt(lo.z, origin.z, nz);
    to[0] = cellAt(hi.x, origin.x, nx);
    to[1] = cellAt(hi.y, origin.y, ny);
    to[2] = cellAt(hi.z, origin.z, nz);
}

// Builds the grid by a counting sort. Ghosts, which have no usable radius or position, are left
// out; members of ordinary size come first in sorted, cell by cell, and the large ones follow from
// gridded onwards. The s arrays then hold the members in that order, so that neighbours in space
// are mostly neighbours in memory. Note that ghosts holds member indices while large holds sorted
// positions.
void BalloonCrowd::SortIntoGrid() {
    const uint32_t n = Size();
    ghosts.clear();
    large.clear();
    float smallest = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const float r = radius[i];
        // A NaN radius meets nothing.
        if (!(r > 0) || !std::isfinite(position[i].x + position[i].y + position[i].z)) {
            ghosts.push_back(i);
            continue;
        }
        if (smallest == 0 || r < smallest) smallest = r;
    }
    float widest = 0;
    for (uint32_t i = 0; i < n; ++i)
        if (radius[i] > 0 && radius[i] <= smallest * LARGE_RATIO) widest = std::max(widest, radius[i]);
    // Two gridded members in reach of each other are at most this far apart, so they lie in the
    // same or in adjacent cells. With radii 0.5, 0.7 and 2 the limit is 0.75, the widest gridded
    // radius is 0.7 and the cell is 1.4 + MARGIN; the member of radius 2 is large.
    cell = 2 * widest + MARGIN;
    bool first = true;
    Vec3 lo{}, hi{};
    size_t ghost = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // Ghosts were collected in rising index order, so a single cursor is enough to skip them.
        if (ghost < ghosts.size() && ghosts[ghost] == i) {
            ++ghost;
            continue;
        }
        const Vec3 p = position[i];
        if (first) {
            lo = hi = p;
            first = false;
        }
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // A crowd blown apart would make a huge grid: wider cells keep it bounded (still correct,
    // only more candidates).
    for (;;) {
        const double cx = std::floor((hi.x - lo.x) / cell) + 1, cy = std::floor((hi.y - lo.y) / cell) + 1,
                     cz = std::floor((hi.z - lo.z) / cell) + 1;
        // A crowd of 100 may have up to 4896 cells. The product is taken in double, and the casts
        // to int happen only once it is known to be small.
        if (cx * cy * cz <= 8.0 * n + 4096) {
            nx = static_cast<int>(cx);
            ny = static_cast<int>(cy);
            nz = static_cast<int>(cz);
            break;
        }
        cell *= 2;
    }
    origin = lo;
    invCell = 1 / cell;
    const size_t cells = static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz);
    cellStart.assign(cells + 1, 0);
    cellOf.resize(n);
    ghost = 0;
    uint32_t solid = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (ghost < ghosts.size() && ghosts[ghost] == i) {
            ++ghost;
            cellOf[i] = ~0u;
            continue;
        }
        ++solid;
        if (radius[i] > smallest * LARGE_RATIO) {
            cellOf[i] = ~0u - 1;
            continue;
        }
        cellOf[i] = CellOf(position[i]);
        // Counted one place ahead, so that the running sum below turns counts into starts: cells
        // holding 2, 0 and 3 members give 0, 2, 2, 5. Cell c then owns the range from cellStart[c]
        // up to cellStart[c + 1].
        ++cellStart[cellOf[i] + 1];
    }
    for (size_t c = 0; c < cells; ++c) cellStart[c + 1] += cellStart[c];
    gridded = cellStart[cells];
    // The next free place of each cell. It is a copy because cellStart itself must stay intact for
    // the searches.
    fill.assign(cellStart.begin(), cellStart.end() - 1);
    sorted.resize(solid);
    uint32_t next = gridded;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t c = cellOf[i];
        if (c == ~0u) continue;
        const uint32_t at = c == ~0u - 1 ? next++ : fill[c]++;
        sorted[at] = i;
    }
    for (uint32_t k = gridded; k < solid; ++k) large.push_back(k);
    sPos.resize(solid);
    sVel.resize(solid);
    sRadius.resize(solid);
    sInvMass.resize(solid);
    sFriction.resize(solid);
    sId.resize(solid);
    sLayerBit.resize(solid);
    sLayerMask.resize(solid);
    sPush.assign(solid, Vec3{});
    for (uint32_t k = 0; k < solid; ++k) {
        const uint32_t i = sorted[k];
        sPos[k] = position[i];
        sVel[k] = velocity[i];
        sRadius[k] = radius[i];
        sInvMass[k] = inverseMass[i];
        sFriction[k] = friction[i];
        sId[k] = id[i];
        sLayerBit[k] = layerBit[i];
        sLayerMask[k] = layerMask[i];
    }
}

// Records one contact and works out what the solver should aim for. The normal n points from a to
// the other side, and gap is negative when they overlap. b is a sorted position for a member, or
// -1 - k for obstacle k.
void BalloonCrowd::AddContact(uint32_t a, int32_t b, Vec3 n, float gap, Vec3& otherVelocity,
                              float otherInverse, float otherFriction, uint64_t key, float step) {
    const float inverse = sInvMass[a] + otherInverse;
    // Two immovable sides cannot be pushed apart, and the division below would have nothing to
    // divide by.
    if (!(inverse > 0)) return;
    Contact c;
    c.a = a;
    c.b = b;
    c.other = &otherVelocity;
    c.n = n;
    c.mass = 1 / inverse;
    c.inverseA = sInvMass[a];
    c.inverseB = otherInverse;
    c.friction = std::min(sFriction[a], otherFriction);
    c.impulseN = c.impulseT = c.impulsePush = 0;
    c.key = key;
    // Friction along the sliding velocity (or any tangent when there is none).
    const Vec3 rel = otherVelocity - sVel[a];
    const Vec3 tangential = rel - n * Vec3::Dot(rel, n);
    const float tl2 = Vec3::Dot(tangential, tangential);
    c.t = tl2 > 1e-12f ? tangential * (1 / std::sqrt(tl2)) : AnyTangent(n);
    // The least separating speed (vb - va).n wanted after the solve: a gap may close within the
    // step; a shallow overlap opens by ERP in the velocity, a deep one stays at 0 there and is
    // pushed apart by the pseudo velocities.
    c.rhsPush = 0;
    // With a step of 0.02, a gap of 0.01 gives rhs -0.5, so the sides may approach at half a unit
    // per second. An overlap of 0.03 gives rhs 0.3. An overlap of 0.1 gives rhsPush 4, which moves
    // the sides 0.08 apart in the step.
    if (gap > 0) {
        c.rhs = -gap / step;
    } else if (gap > -SPLIT_DEPTH) {
        c.rhs = -gap * ERP / step;
    } else {
        c.rhs = 0;
        c.rhsPush = -gap * ERP_SPLIT / step;
    }
    contacts.push_back(c);
}

// Both members must accept the other's layer. The result counts towards the caller's limit of
// contacts ahead.
int BalloonCrowd::MeetMembers(uint32_t i, uint32_t j, Vec3 d, float d2) {
    if (!(sLayerMask[i] & sLayerBit[j]) || !(sLayerMask[j] & sLayerBit[i])) return 0;
    const float dist = std::sqrt(d2);
    const Vec3 n = dist > 1e-6f ? d * (1 / dist) : SplitDirection(sId[i], sId[j]);
    AddContact(i, static_cast<int32_t>(j), n, dist - sRadius[i] - sRadius[j], sVel[j], sInvMass[j], sFriction[j],
               PairKey(sId[i], sId[j]), dt);
    return 1;
}

// Visits each pair of gridded members once: a member looks at those after it in its own cell and
// at the 13 cells ahead, while the cells behind have already looked at it. The contacts of one
// member come out in a row, which Solve makes use of.
void BalloonCrowd::FindPairs() {
    // Whether i and j got a contact. Most candidates are too far apart: that test stays in the
    // loops, the rest is out of line.
    const Vec3* const pos = sPos.data();
    const float* const rad = sRadius.data();
    auto meet = [&](uint32_t i, uint32_t j) {
        const Vec3 d = pos[j] - pos[i];
        const float reach = rad[i] + rad[j] + MARGIN;
        const float d2 = Vec3::Dot(d, d);
        if (!(d2 < reach * reach)) return 0;
        return MeetMembers(i, j, d, d2);
    };
    for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) {
                const uint32_t c = static_cast<uint32_t>((iz * ny + iy) * nx + ix);
                const uint32_t b0 = cellStart[c], b1 = cellStart[c + 1];
                if (b0 == b1) continue;
                // The cells ahead that exist, as runs of the sorted members.
                uint32_t runs[13][2];
                int count = 0;
                for (const auto& o : FORWARD) {
                    const int jx = ix + o[0], jy = iy + o[1], jz = iz + o[2];
                    // No offset in FORWARD goes down in z, so jz needs no lower check.
                    if (jx < 0 || jx >= nx || jy < 0 || jy >= ny || jz >= nz) continue;
                    const uint32_t e = static_cast<uint32_t>((jz * ny + jy) * nx + jx);
                    if (cellStart[e] == cellStart[e + 1]) continue;
                    runs[count][0] = cellStart[e];
                    runs[count][1] = cellStart[e + 1];
                    ++count;
                }
                for (uint32_t i = b0; i < b1; ++i) {
                    int ahead = 0;
                    for (uint32_t j = i + 1; j < b1 && ahead < MOST_CONTACTS_AHEAD; ++j) ahead += meet(i, j);
                    for (int r = 0; r < count && ahead < MOST_CONTACTS_AHEAD; ++r)
                        for (uint32_t j = runs[r][0]; j < runs[r][1] && ahead < MOST_CONTACTS_AHEAD; ++j)
                            ahead += meet(i, j);
                }
            }
    FindLargePairs();
}

// Large members are compared with each other directly and with the gridded ones through the cells
// around them. The large one is side a, so its contacts stay in a row as well.
void BalloonCrowd::FindLargePairs() {
    for (size_t x = 0; x < large.size(); ++x) {
        const uint32_t l = large[x];
        for (size_t y = x + 1; y < large.size(); ++y) {
            const uint32_t m = large[y];
            const Vec3 d = sPos[m] - sPos[l];
            const float reach = sRadius[l] + sRadius[m] + MARGIN;
            const float d2 = Vec3::Dot(d, d);
            if (!(d2 < reach * reach)) continue;
            if (!(sLayerMask[l] & sLayerBit[m]) || !(sLayerMask[m] & sLayerBit[l])) continue;
            const float dist = std::sqrt(d2);
            const Vec3 n = dist > 1e-6f ? d * (1 / dist) : SplitDirection(sId[l], sId[m]);
            AddContact(l, static_cast<int32_t>(m), n, dist - reach + MARGIN, sVel[m], sInvMass[m],
                       sFriction[m], PairKey(sId[l], sId[m]), dt);
        }
        if (gridded == 0) continue;
        // Must cover the large radius, the widest gridded radius and MARGIN; one cell is more than
        // the last two together.
        const float grow = sRadius[l] + cell;
        int from[3], to[3];
        CellRange(sPos[l] - Vec3::One() * grow, sPos[l] + Vec3::One() * grow, from, to);
        for (int iz = from[2]; iz <= to[2]; ++iz)
            for (int iy = from[1]; iy <= to[1]; ++iy)
                for (int ix = from[0]; ix <= to[0]; ++ix) {
                    const uint32_t c = static_cast<uint32_t>((iz * ny + iy) * nx + ix);
                    for (uint32_t j = cellStart[c]; j < cellStart[c + 1]; ++j) {
                        const Vec3 d = sPos[j] - sPos[l];
                        const float reach = sRadius[l] + sRadius[j] + MARGIN;
                        const float d2 = Vec3::Dot(d, d);
                        if (!(d2 < reach * reach)) continue;
                        if (!(sLayerMask[l] & sLayerBit[j]) || !(sLayerMask[j] & sLayerBit[l])) continue;
                        const float dist = std::sqrt(d2);
                        const Vec3 n = dist > 1e-6f ? d * (1 / dist) : SplitDirection(sId[l], sId[j]);
                        AddContact(l, static_cast<int32_t>(j), n, dist - reach + MARGIN, sVel[j], sInvMass[j],
                                   sFriction[j], PairKey(sId[l], sId[j]), dt);
                    }
                }
    }
}

// Tests each obstacle against the large members and against the cells its bounds touch. Solid
// obstacles open contacts, triggers only produce reports.
void BalloonCrowd::MeetObstacles(std::span<const Obstacle> obstacles) {
    reports.clear();
    for (size_t k = 0; k < obstacles.size(); ++k) {
        const Obstacle& o = obstacles[k];
        auto meet = [&](uint32_t s) {
            const uint32_t i = sorted[s];
            // One-sided, unlike between members: the obstacle's layer bit is checked against the
            // member's mask.
            if (!(layerMask[i] & o.layerBit)) return;
            Vec3 point, normal;
            const float gap = Nearest(o, sPos[s], point, normal) - sRadius[s];
            // A trigger needs a real overlap or touch. A solid obstacle gets its contact while
            // still up to MARGIN away, so the solver can stop a member before it goes through the
            // surface.
            if (o.trigger ? gap > 0 : gap >= MARGIN) return;
            if (!o.trigger)
                AddContact(s, -1 - static_cast<int32_t>(k), -normal, gap, obstacleVelocity[k], o.inverseMass,
                           o.friction, ObstacleKey(id[i], o.key), dt);
            // A contact opened ahead of time is not a touch yet, so it is reported only within
            // TOUCH_SLOP. The velocity is the one before the solve, because WarmStart has not run
            // yet. The member index in a report is valid until members are removed.
            if (o.trigger || gap <= TOUCH_SLOP)
                reports.push_back({i, static_cast<uint32_t>(k), point, normal, sVel[s] - o.velocity});
        };
        for (uint32_t s : large) meet(s);
        if (gridded == 0) continue;
        Vec3 lo, hi;
        BoundsOf(o, lo, hi);
        const Vec3 grow = Vec3::One() * (cell + MARGIN);
        int from[3], to[3];
        CellRange(lo - grow, hi + grow, from, to);
        for (int iz = from[2]; iz <= to[2]; ++iz)
            for (int iy = from[1]; iy <= to[1]; ++iy)
                for (int ix = from[0]; ix <= to[0]; ++ix) {
                    const uint32_t c = static_cast<uint32_t>((iz * ny + iy) * nx + ix);
                    for (uint32_t s = cellStart[c]; s < cellStart[c + 1]; ++s) meet(s);
                }
    }
}

// Starts contacts that existed in the last step from their old impulses and applies these to the
// velocities at once. Solve works with the difference from the stored impulse, so the two must
// agree before it begins.
void BalloonCrowd::WarmStart() {
    if (table.empty()) return;
    const size_t mask = table.size() - 1;
    for (Contact& c : contacts) {
        // Probes onwards until the key or an empty slot turns up. Remember leaves at least half of
        // the table empty, so the search ends.
        for (size_t s = Slot(c.key, mask);; s = (s + 1) & mask) {
            const Remembered& r = table[s];
            if (r.key == 0) break;
            if (r.key != c.key) continue;
            c.impulseN = WARM_FACTOR * r.impulseN;
            c.impulseT = WARM_FACTOR * r.impulseT;
            break;
        }
        if (c.impulseN == 0 && c.impulseT == 0) continue;
        const Vec3 j = c.n * c.impulseN + c.t * c.impulseT;
        sVel[c.a] -= j * c.inverseA;
        *c.other += j * c.inverseB;
    }
}

// Replaces the table with this step's final impulses, so contacts that have ended are forgotten.
// Key 0 marks an empty slot.
void BalloonCrowd::Remember() {
    // The size is a power of two for Slot's mask and at least twice the number of contacts: 20
    // contacts get 64 slots.
    size_t want = 16;
    while (want < 2 * contacts.size()) want *= 2;
    // A crowd that was crowded once (made at one point) gives back what it no longer needs.
    if (table.capacity() > 4 * want) std::vector<Remembered>().swap(table);
    if (contacts.capacity() > 4 * contacts.size() + 1024) contacts.shrink_to_fit();
    table.assign(want, Remembered{});
    const size_t mask = want - 1;
    for (const Contact& c : contacts) {
        size_t s = Slot(c.key, mask);
        while (table[s].key != 0) s = (s + 1) & mask;
        table[s] = {c.key, c.impulseN, c.impulseT};
    }
}

void BalloonCrowd::Solve() {
    // A member's contacts with the members after it come one after the other: its velocity stays
    // in registers over the run and is stored when the next member's begins. The other side is
    // never that member (a member meets only members after it, and obstacles sit in their own
    // array), so nothing reads the stored copy meanwhile.
    if (contacts.empty()) return;
    Vec3* const vel = sVel.data();
    for (int it = 0; it < iterations; ++it) {
        uint32_t current = contacts.front().a;
        Vec3 va = vel[current];
        for (Contact& c : contacts) {
            if (c.a != current) {
                vel[current] = va;
                current = c.a;
                va = vel[current];
            }
            Vec3& vb = *c.other;
            const float vn = Vec3::Dot(vb - va, c.n);
            const float old = c.impulseN;
            // The total impulse is kept at or above zero, not the change, so a later pass can take
            // back what an earlier one gave too much. A total of 3 with a wanted change of -5 ends
            // at 0, and -3 is applied.
            c.impulseN = std::max(0.0f, old + (c.rhs - vn) * c.mass);
            const Vec3 j = c.n * (c.impulseN - old);
            va -= j * c.inverseA;
            vb += j * c.inverseB;
        }
        vel[current] = va;
        // current still names the last contact's member, so the friction pass stores that one
        // before it loads another.
        va = vel[current];
        for (Contact& c : contacts) {
            if (c.impulseN <= 0 || c.friction <= 0) continue;
            if (c.a != current) {
                vel[current] = va;
                current = c.a;
                va = vel[current];
            }
            Vec3& vb = *c.other;
            const float vt = Vec3::Dot(vb - va, c.t);
            const float limit = c.friction * c.impulseN;
            const float old = c.impulseT;
            // Friction may hold against sliding either way, but only up to its share of the normal
            // impulse: friction 0.5 and an impulse of 2 limit it to 1.
            c.impulseT = std::clamp(old - vt * c.mass, -limit, limit);
            const Vec3 j = c.t * (c.impulseT - old);
            va -= j * c.inverseA;
            vb += j * c.inverseB;
        }
        vel[current] = va;
    }
    bool anyDeep = false;
    for (const Contact& c : contacts) anyDeep |= c.rhsPush > 0;
    if (!anyDeep) return;
    for (int it = 0; it < iterations; ++it)
        for (Contact& c : contacts) {
            if (c.rhsPush <= 0) continue;
            // Obstacles have no pseudo velocity and count as standing still, so the whole of this
            // push goes to the member.
            const Vec3 pb = c.b >= 0 ? sPush[static_cast<uint32_t>(c.b)] : Vec3{};
            const float vn = Vec3::Dot(pb - sPush[c.a], c.n);
            const float old = c.impulsePush;
            c.impulsePush = std::max(0.0f, old + (c.rhsPush - vn) * c.mass);
            const Vec3 j = c.n * (c.impulsePush - old);
            sPush[c.a] -= j * c.inverseA;
            if (c.b >= 0) sPush[static_cast<uint32_t>(c.b)] += j * c.inverseB;
        }
}

// Advances the crowd by step. The order is fixed: the grid must exist before the searches, all
// contacts before the warm start, and the solve must be over before its impulses are remembered.
void BalloonCrowd::Step(float step, std::span<const Obstacle> obstacles) {
    contacts.clear();
    reports.clear();
    // Also turns away a NaN step. Remembered impulses survive such a call, while the contacts and
    // reports are gone.
    if (!(step > 0) || Size() == 0) return;
    dt = step;
    SortIntoGrid();
    FindPairs();
    // Sized before MeetObstacles takes pointers into it. The caller's obstacles are const, so the
    // solver's pushes land in these copies, where members touching the same obstacle feel each
    // other's effect.
    obstacleVelocity.resize(obstacles.size());
    for (size_t k = 0; k < obstacles.size(); ++k) {
        obstacleVelocity[k] = obstacles[k].velocity;
    }
    MeetObstacles(obstacles);
    WarmStart();
    Solve();
    Remember();
    auto freeze = [](Vec3 v, uint8_t axes) {
        if (axes & 1) v.x = 0;
        if (axes & 2) v.y = 0;
        if (axes & 4) v.z = 0;
        return v;
    };
    for (uint32_t k = 0; k < sorted.size(); ++k) {
        const uint32_t i = sorted[k];
        const Vec3 v = frozen[i] ? freeze(sVel[k], frozen[i]) : sVel[k];
        // The push moves the position but is not stored in the velocity, so opening a deep overlap
        // leaves no speed behind. Frozen axes are cleared after the solve, which itself knows
        // nothing of them.
        const Vec3 push = frozen[i] ? freeze(sPush[k], frozen[i]) : sPush[k];
        velocity[i] = v;
        position[i] += (v + push) * dt;
    }
    // Ghosts were not sorted and have no contacts; they simply follow their velocity.
    for (uint32_t i : ghosts) {
        if (frozen[i]) velocity[i] = freeze(velocity[i], frozen[i]);
        position[i] += velocity[i] * dt;
    }
}

// Appends a distance and member index for each sphere hit, in member order rather than by
// distance, and keeps what hits already holds. The direction must have unit length, since the
// quadratic is solved with a leading factor of 1.
void BalloonCrowd::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                           std::vector<std::pair<float, uint32_t>>& hits) const {
    for (uint32_t i = 0; i < Size(); ++i) {
        const float r = radius[i];
        if (!(r > 0) || !(layerBit[i] & mask)) continue;
        const Vec3 m = origin - position[i];
        const float b = Vec3::Dot(m, direction);
        const float c = Vec3::Dot(m, m) - r * r;
        if (c > 0 && b > 0) continue;  // outside and pointing away
        const float disc = b * b - c;
        if (disc < 0) continue;
        // The nearer root, or 0 when the ray starts inside. From the origin along x towards a
        // sphere of radius 1 at (5, 0, 0), b is -5, c is 24 and disc is 1, so t is 4.
        const float t = std::max(0.0f, -b - std::sqrt(disc));
        if (t <= maxDistance) hits.emplace_back(t, i);
    }
}

// Counts reserved capacity, not the elements in use, so memory kept from an earlier, busier step
// shows up as well.
size_t BalloonCrowd::MemoryBytes() const {
    auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
    return bytes(position) + bytes(velocity) + bytes(radius) + bytes(inverseMass) + bytes(friction) +
           bytes(id) + bytes(layerBit) + bytes(layerMask) + bytes(frozen) + bytes(sorted) + bytes(cellStart) +
           bytes(cellOf) + bytes(fill) + bytes(sPos) + bytes(sVel) + bytes(sPush) + bytes(sRadius) +
           bytes(sInvMass) + bytes(sFriction) + bytes(sId) + bytes(sLayerBit) +
           bytes(sLayerMask) + bytes(large) + bytes(ghosts) + bytes(contacts) + bytes(table) + bytes(reports) +
           bytes(obstacleVelocity);
}
