#pragma once
// A crowd of spheres that push each other apart: the balloons of a bunch, solved in one pass of
// our own beside Bullet.
//
// Every member is a sphere with a velocity its owner sets each step (the pull towards the
// waypoint). A step does, in this order:
// - grid pairs: the members are counting-sorted into a uniform grid of cells one small diameter
//   (plus the contact margin) wide, over the crowd's bounds; the sorted copies of positions,
//   velocities, radii, masses, friction, layers and ids sit side by side in memory (pair finding
//   never goes back to the dense arrays), and each member is tested against its own
//   cell and the 13 cells "after" it. Members much larger than the rest (the main balloon) stay
//   out of the grid and test the cells their box covers instead, so one big sphere does not
//   widen every cell;
// - obstacles: the solid shapes and trigger volumes of the level near the crowd (spheres,
//   capsules, oriented boxes, each with the velocity of its surface), handed in by the physics
//   world for this step. A member closer than the margin to a solid one gets a contact with it,
//   as with another member; a member touching (within the touch slop) or entering one is
//   reported for the world to turn into OnHit / OnVolumeEnter events;
// - sequential impulses (ITERATIONS passes): a contact's normal impulse keeps the pair from
//   closing more than its gap within the step (a speculative contact), opens a shallow overlap
//   by a fifth of it per step and pushes a deep one apart by a separate pseudo velocity (split
//   impulse) that moves the members this step only; friction along the sliding direction,
//   limited by the smaller friction of the two times the normal impulse. Members do not turn:
//   rotation is their owner's. A movable obstacle (a body of the level) takes its share of a
//   push by its mass; its new velocity is handed back for its own solver. The impulses each pair
//   ended the last step with, times 0.85, start its next (warm starting). A member opens at most
//   16 contacts with the members after it in grid order: a packed bunch never reaches that, and
//   a bunch made at one point would otherwise pair everyone with everyone;
// - integration: position += (velocity + pseudo velocity) x dt.
// Contacts between members report nothing. The crowd knows no engine and no Bullet: members are
// packed arrays by dense index (removal moves the last member into the gap), obstacles plain
// values.
//
// In the physics world (physics_world.cpp) every RigidBody of the Cluster group is member i of
// the world's crowd, at index i of its list of cluster bodies, with the sphere its solid
// colliders fit in; its trigger colliders (a released balloon) stay Bullet objects. Each fixed
// step Bullet steps first; then the world asks Bullet's broadphase once for the objects in the
// crowd's bounds and hands their shapes over as obstacles (statics, triggers, kinematic and
// dynamic bodies with their velocities and masses, compound bodies part by part), steps the
// crowd, gives the level's dynamic bodies their change of velocity for Bullet's next step, and
// writes the members' positions to their transforms. The reports become the same volume and
// hit events, through the same pair lists, as Bullet's contacts; rays meet members too.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/vec.h"

class BalloonCrowd {
  public:
    /// A solid shape or trigger volume of the level the crowd meets this step.
    struct Obstacle {
        enum class Kind : uint8_t { Sphere, Capsule, Box };
        Kind kind = Kind::Sphere;
        bool trigger = false;
        Vec3 centre{};
        Quat rotation{};
        /// Sphere and capsule: the radius. Capsule: the half length of its segment in halfSize.y
        /// along local axis `axis`. Box: the half edge lengths.
        float radius = 0;
        Vec3 halfSize{};
        int axis = 1;
        /// Velocity of its surface, units a second (static: zero).
        Vec3 velocity{};
        /// 0 for a static or kinematic shape; a body's otherwise: the members push it too, and
        /// ObstacleVelocity says how fast it goes after the step.
        float inverseMass = 0;
        float friction = 0.5f;
        /// The layer bit it is on: a member meets it when its mask holds the bit.
        uint32_t layerBit = 1;
        /// The caller's name for it, handed back in reports.
        uint32_t key = 0;
    };

    /// A member touching a solid obstacle, or inside a trigger one, at the start of the step.
    struct Report {
        uint32_t member = 0;      // dense index
        uint32_t obstacle = 0;    // index into the step's obstacles
        Vec3 point{};             // the obstacle's surface point nearest the member
        Vec3 normal{};            // from the obstacle towards the member
        Vec3 relativeVelocity{};  // member minus obstacle, before the solve
    };

    /// Contacts open up to this gap ahead of a touch (speculative contacts).
    static constexpr float MARGIN = 0.1f;
    /// A solid obstacle within this gap counts as touched (Bullet's touch slop of the world).
    static constexpr float TOUCH_SLOP = 0.005f;
    /// Passes over the contacts per step, by default. Four keep the bunch as round and as
    /// closely packed as a player knows it; more press it less together.
    static constexpr int ITERATIONS = 4;

    /// Appends a member; returns its dense index (== Size() - 1). A radius of 0 or less makes
    /// a ghost: it moves but meets nothing. inverseMass 0: it pushes and is never pushed.
    uint32_t Add(Vec3 position, float radius, float inverseMass);
    /// Removes member i; the last member moves into its place (its index becomes i).
    void Remove(uint32_t i);
    uint32_t Size() const { return static_cast<uint32_t>(position.size()); }

    Vec3 Position(uint32_t i) const { return position[i]; }
    void SetPosition(uint32_t i, Vec3 p) { position[i] = p; }
    Vec3 Velocity(uint32_t i) const { return velocity[i]; }
    void SetVelocity(uint32_t i, Vec3 v) { velocity[i] = v; }
    float Radius(uint32_t i) const { return radius[i]; }
    void SetRadius(uint32_t i, float r) { radius[i] = r; }
    void SetInverseMass(uint32_t i, float inverse) { inverseMass[i] = inverse; }
    void SetFriction(uint32_t i, float f) { friction[i] = f; }
    /// Its layer bit (which obstacles' masks it is in does not matter: the mask is the member's)
    /// and the layers it meets.
    void SetLayers(uint32_t i, uint32_t bit, uint32_t meets) {
        layerBit[i] = bit;
        layerMask[i] = meets;
    }
    /// Axes (0 = x, 1 = y, 2 = z, as bits 1, 2, 4) along which the member never moves.
    void SetFrozenAxes(uint32_t i, uint8_t axes) { frozen[i] = axes; }

    int Iterations() const { return iterations; }
    /// At least 1.
    void SetIterations(int passes) { iterations = passes < 1 ? 1 : passes; }

    /// One step of dt seconds against this step's obstacles; reports lists what touched which.
    void Step(float dt, std::span<const Obstacle> obstacles);
    const std::vector<Report>& Reports() const { return reports; }
    /// Obstacle k's velocity after the last step's pushes (its own for one that cannot move).
    Vec3 ObstacleVelocity(size_t k) const { return obstacleVelocity[k]; }
    /// The bounds of the solid members (min, max), grown by radius + MARGIN; false when none.
    bool Bounds(Vec3& lo, Vec3& hi) const;
    /// Every solid member a ray (unit direction) meets within maxDistance, as (distance, dense
    /// index), appended to hits in no order. Only members whose layer bit is in mask.
    void Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                 std::vector<std::pair<float, uint32_t>>& hits) const;
    /// Contacts of the last step (for tests and benchmarks).
    size_t ContactCount() const { return contacts.size(); }
    /// Bytes held by the crowd's arrays (for benchmarks).
    size_t MemoryBytes() const;

  private:
    struct Contact {
        uint32_t a;    // sorted index
        int32_t b;     // sorted index, or -1 - obstacle index
        Vec3* other;   // b's velocity: sVel[b] or obstacleVelocity[-1 - b]
        Vec3 n;        // from a to b
        Vec3 t;        // friction direction
        float rhs, rhsPush;
        float mass, friction;      // the same effective mass along n and t
        float inverseA, inverseB;  // of a and of the other side
        float impulseN, impulseT, impulsePush;
        uint64_t key;
    };
    struct Remembered {
        uint64_t key = 0;
        float impulseN = 0, impulseT = 0;
    };

    void SortIntoGrid();
    void FindPairs();
    // Members i and j within reach (d = their offset, d2 its square): a contact when their layers meet.
    int MeetMembers(uint32_t i, uint32_t j, Vec3 d, float d2);
    void FindLargePairs();
    void MeetObstacles(std::span<const Obstacle> obstacles);
    void AddContact(uint32_t a, int32_t b, Vec3 n, float gap, Vec3& otherVelocity, float otherInverseMass,
                    float otherFriction, uint64_t key, float dt);
    void WarmStart();
    void Solve();
    void Remember();
    uint32_t CellOf(Vec3 p) const;
    void CellRange(Vec3 lo, Vec3 hi, int (&from)[3], int (&to)[3]) const;

    // Members by dense index.
    std::vector<Vec3> position, velocity;
    std::vector<float> radius, inverseMass, friction;
    std::vector<uint32_t> id, layerBit, layerMask;
    std::vector<uint8_t> frozen;
    uint32_t nextId = 1;
    int iterations = ITERATIONS;

    // This step, in grid order: sorted[k] is a dense index.
    std::vector<uint32_t> sorted, cellStart, cellOf, fill;
    std::vector<Vec3> sPos, sVel, sPush;
    std::vector<float> sRadius, sInvMass, sFriction;
    std::vector<uint32_t> sId, sLayerBit, sLayerMask;
    std::vector<uint32_t> large;   // sorted indices of members kept out of the grid
    std::vector<uint32_t> ghosts;  // dense indices that meet nothing
    Vec3 origin{};
    float cell = 1, invCell = 1, dt = 0;
    int nx = 1, ny = 1, nz = 1;
    uint32_t gridded = 0;  // members in the grid: sorted[0 .. gridded)

    std::vector<Contact> contacts;
    std::vector<Vec3> obstacleVelocity;  // of this step's obstacles
    std::vector<Remembered> table;
    std::vector<Report> reports;
};
