#pragma once
// Keeps the balloons of a bunch apart. The balloons' contacts with each other are taken out of
// Bullet (PhysicsWorld::SetClusterPairsInBullet(false)): in a bunch of a thousand, Bullet keeps
// over ten thousand contact manifolds and a bunch made in one frame at one point pairs every
// balloon with every other. Here the spheres are pushed apart where they will be after the
// step, a few passes over the pairs a grid of cells finds, and the push becomes part of the
// velocity each balloon sets; everything else (the character, poles, triggers) stays in Bullet.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/vec.h"

class BalloonSpread {
  public:
    struct Sphere {
        Vec3 position;
        /// The velocity it will move with this step; Solve adds the push to it.
        Vec3 velocity;
        float radius = 0.5f;
    };

    /// Passes over the overlapping pairs per step; more keeps a large bunch rounder.
    static constexpr int ITERATIONS = 4;

    /// Changes the velocities so that, moved for dt seconds, the spheres overlap as little as
    /// ITERATIONS passes manage. Spheres that will not touch keep their velocity exactly. Costs
    /// about n log n per pass.
    void Solve(std::span<Sphere> spheres, float dt);

  private:
    // Spheres tested together for a touch.
    static constexpr size_t LANES = 8;
    // Pushes sphere a (in sorted order) and each sphere of [from, to) it touches apart; true if
    // any touched.
    bool PushApart(size_t a, size_t from, size_t to);
    // Bit j set: sphere b + j (in sorted order) overlaps the sphere at (xa, ya, za) of radius ra.
    uint32_t Touching(size_t b, float xa, float ya, float za, float ra) const;

    struct Cells {
        int64_t x, y, z;
    };
    std::vector<Vec3> predicted;
    std::vector<Cells> cells;                            // of each sphere's predicted position
    std::vector<std::pair<uint64_t, uint32_t>> entries;  // cell key and sphere, sorted
    std::vector<uint32_t> order;
    std::vector<uint64_t> sortedKeys;
    std::vector<uint8_t> touched;
    std::vector<float> sortedX, sortedY, sortedZ, sortedRadii;
};
