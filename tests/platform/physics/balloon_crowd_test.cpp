/*
 * Drives the balloon crowd on its own, without a scene. A test adds members, sets velocities,
 * calls Step with the obstacles of that step, then reads positions, contacts and reports. Members
 * are named by index, and Remove can give an index to another member. Tests that need a steady
 * pull or speed set the velocity again before every Step, since contacts may change it.
 */
#include "platform/physics/internal/balloon_crowd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kDt = 0.02f;
using Obstacle = BalloonCrowd::Obstacle;

// Compares every pair once and returns 0 when nothing overlaps. Two members of radius 0.5 with
// centres 0.6 apart give 0.4. A thousand members mean 499,500 pairs, so it is called after the
// steps, not within them.
float DeepestOverlap(const BalloonCrowd& crowd) {
    float deepest = 0;
    for (uint32_t a = 0; a < crowd.Size(); ++a)
        for (uint32_t b = a + 1; b < crowd.Size(); ++b)
            deepest = std::max(deepest, crowd.Radius(a) + crowd.Radius(b) -
                                            Vec3::Distance(crowd.Position(a), crowd.Position(b)));
    return deepest;
}

TEST(BalloonCrowd, OverlappingMembersArePushedApartAndTheOthersKeepTheirVelocity) {
    struct Case {
        const char* name;
        std::vector<std::pair<Vec3, float>> members;  // position, radius
    };
    // Two members at one point have no direction between them, so the crowd must choose one to
    // part them.
    const Case cases[] = {
        {"two at one point", {{{0, 10, 0}, 0.5f}, {{0, 10, 0}, 0.5f}}},
        {"two overlapping along x", {{{0, 0, 0}, 0.5f}, {{0.6f, 0, 0}, 0.5f}}},
        {"the main balloon and a small one", {{{0, 0, 0}, 1.0f}, {{0, 1.2f, 0.1f}, 0.5f}}},
        {"two large ones", {{{0, 0, 0}, 1.0f}, {{0.5f, 0, 0}, 1.0f}, {{5, 0, 0}, 0.5f}}},
        {"across a cell edge at negative coordinates",
         {{{-0.05f, -0.05f, -0.05f}, 0.5f}, {{0.3f, 0.3f, 0.3f}, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BalloonCrowd crowd;
        for (const auto& [at, r] : c.members) crowd.Add(at, r, 1);
        // Makes sure that each case really starts overlapped; otherwise the check after the steps
        // would prove nothing.
        ASSERT_GT(DeepestOverlap(crowd), 0.1f);
        for (int step = 0; step < 30; ++step) {
            // Velocities are cleared before each step, so members must be parted by the step
            // itself and not by speed kept from earlier pushes.
            for (uint32_t i = 0; i < crowd.Size(); ++i) crowd.SetVelocity(i, {});
            crowd.Step(kDt, {});
        }
        EXPECT_LT(DeepestOverlap(crowd), 0.01f);
        EXPECT_TRUE(crowd.Reports().empty()) << "members report nothing among themselves";
    }

    // Apart (beyond the margin), members keep their velocities to the bit.
    BalloonCrowd apart;
    apart.Add({0, 0, 0}, 0.5f, 1);
    // The centres are 1.2 apart and the radii add up to 1, a gap of 0.2. The step closes it by
    // only 0.02.
    apart.Add({1.2f, 0, 0}, 0.5f, 1);
    apart.SetVelocity(0, {1, 2, 3});
    apart.SetVelocity(1, {0, 0, 3});
    apart.Step(kDt, {});
    EXPECT_EQ(apart.Velocity(0), Vec3(1, 2, 3));
    EXPECT_EQ(apart.Velocity(1), Vec3(0, 0, 3));
    EXPECT_EQ(apart.Position(0), Vec3(1, 2, 3) * kDt);
}

TEST(BalloonCrowd, AThousandMadeAtOnePointOpenIntoABunchWithoutPairingEveryOneWithEveryOther) {
    BalloonCrowd crowd;
    const Vec3 target{0, 10, 0};
    for (int i = 0; i < 1000; ++i) crowd.Add(target, 0.5f, 1);
    size_t most = 0;
    for (int step = 0; step < 100; ++step) {
        // The pull grows with distance: a member 2 away is sent back at 6 units a second. It keeps
        // squeezing the bunch, which is why some overlap is allowed at the end.
        for (uint32_t i = 0; i < crowd.Size(); ++i) crowd.SetVelocity(i, (target - crowd.Position(i)) * 3);
        crowd.Step(kDt, {});
        most = std::max(most, crowd.ContactCount());
    }
    // All in one cell at first: half a million pairs, of which a few per member are taken.
    EXPECT_LT(most, 20000u);
    EXPECT_LT(crowd.MemoryBytes(), 4u << 20);
    EXPECT_LT(DeepestOverlap(crowd), 0.6f);
    float size = 0;
    for (uint32_t i = 0; i < crowd.Size(); ++i)
        size = std::max(size, Vec3::Distance(crowd.Position(i), target));
    // A thousand balls of radius 0.5 have the volume of one ball of radius 5. Below 4 the bunch
    // would be crushed; beyond 10 it would have flown apart.
    EXPECT_GT(size, 4.0f);
    EXPECT_LT(size, 10.0f);
}

TEST(BalloonCrowd, SolidObstaclesStopMembersAndTriggersOnlyReportThem) {
    // Each obstacle's surface faces the member at x = 1 (the member comes from x = 3).
    Obstacle sphere;
    sphere.kind = Obstacle::Kind::Sphere;
    sphere.radius = 1;
    Obstacle capsule;
    capsule.kind = Obstacle::Kind::Capsule;
    capsule.radius = 1;
    capsule.halfSize.y = 2;
    // The centre is raised, so the member at y = 0 meets the capsule's side below its middle.
    capsule.centre = {0, 1.5f, 0};
    Obstacle box;
    box.kind = Obstacle::Kind::Box;
    box.halfSize = {1, 3, 3};
    Obstacle turned = box;  // a box 2 x 6 x 6 turned a quarter about y: its thin side faces x
    turned.halfSize = {3, 3, 1};
    turned.rotation = Quat::AngleAxis(90, Vec3::Up());
    for (const Obstacle& shape : {sphere, capsule, box, turned}) {
        SCOPED_TRACE(static_cast<int>(shape.kind));
        Obstacle o = shape;
        o.key = 7;
        BalloonCrowd crowd;
        crowd.Add({3, 0, 0}, 0.5f, 1);
        int touches = 0;
        for (int step = 0; step < 40; ++step) {
            // Set again each step, because the surface takes this speed away. Unhindered, 40 steps
            // cover 4 units; the surface is reached after about 15, leaving some 25 steps in
            // contact.
            crowd.SetVelocity(0, {-5, 0, 0});
            crowd.Step(kDt, {&o, 1});
            for (const BalloonCrowd::Report& r : crowd.Reports()) {
                ++touches;
                EXPECT_EQ(r.obstacle, 0u);
                EXPECT_NEAR(r.normal.x, 1, 1e-3f);
                EXPECT_NEAR(r.point.x, 1, 1e-3f);
            }
        }
        // The surface at x = 1 plus the member's radius of 0.5.
        EXPECT_NEAR(crowd.Position(0).x, 1.5f, 0.01f) << "stopped at the surface";
        EXPECT_GT(touches, 10);

        // As a trigger it is entered and reported while inside, never pushing.
        o.trigger = true;
        BalloonCrowd ghostly;
        ghostly.Add({3, 0, 0}, 0.5f, 1);
        int inside = 0;
        for (int step = 0; step < 40; ++step) {
            ghostly.SetVelocity(0, {-5, 0, 0});
            ghostly.Step(kDt, {&o, 1});
            inside += static_cast<int>(ghostly.Reports().size());
        }
        // 3 - 40 * 5 * 0.02 = -1, the end of an undisturbed path.
        EXPECT_NEAR(ghostly.Position(0).x, 3 - 40 * 5 * kDt, 1e-3f);
        EXPECT_GT(inside, 10);
    }
}

TEST(BalloonCrowd, LayersThatDoNotMeetAndGhostsPassThrough) {
    BalloonCrowd crowd;
    crowd.Add({0, 0, 0}, 0.5f, 1);
    crowd.Add({0.5f, 0, 0}, 0.5f, 1);
    crowd.Add({0, 0.5f, 0}, 0, 1);  // a ghost: a released balloon
    // Arguments are the member, its own layer bit and the mask of layers it meets. Member 0
    // refuses layer 2 while member 1 accepts layer 1, so a refusal from one side is enough to let
    // them overlap.
    crowd.SetLayers(0, 1u << 1, ~(1u << 2));
    crowd.SetLayers(1, 1u << 2, ~0u);
    Obstacle wall;
    wall.kind = Obstacle::Kind::Box;
    wall.halfSize = {0.2f, 2, 2};
    wall.centre = {0.6f, 0, 0};
    wall.layerBit = 1u << 3;
    // Replaces the mask set above: member 1 now refuses the wall's layer, though it starts inside
    // the wall. Member 0 reaches x = 0.5 and the wall begins at 0.4, which makes the single
    // contact.
    crowd.SetLayers(1, 1u << 2, ~(1u << 3));
    crowd.SetVelocity(2, {1, 0, 0});
    crowd.Step(kDt, {&wall, 1});
    EXPECT_EQ(crowd.ContactCount(), 1u) << "only member 0 against the wall";
    EXPECT_EQ(crowd.Position(1), Vec3(0.5f, 0, 0));
    EXPECT_EQ(crowd.Position(2), Vec3(kDt, 0.5f, 0));

    // Removing moves the last member into the gap.
    crowd.Remove(0);
    EXPECT_EQ(crowd.Size(), 2u);
    // Radius 0 shows that the ghost, once member 2, now answers to index 0. An index kept from
    // before a Remove may name another member.
    EXPECT_EQ(crowd.Radius(0), 0);
    EXPECT_EQ(crowd.Position(1), Vec3(0.5f, 0, 0));
}

TEST(BalloonCrowd, RaysMeetSolidMembersOnTheirLayers) {
    BalloonCrowd crowd;
    crowd.Add({0, 0, 0}, 0.5f, 1);
    crowd.Add({0, 3, 0}, 1.0f, 1);
    crowd.Add({0, 6, 0}, 0, 1);  // a ghost
    crowd.SetLayers(1, 1u << 4, ~0u);
    std::vector<std::pair<float, uint32_t>> hits;
    crowd.Raycast({0, 10, 0}, {0, -1, 0}, 20, ~0u, hits);
    // Pairs sort by distance first, so the checks don't depend on the order in which Raycast finds
    // members.
    std::sort(hits.begin(), hits.end());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].second, 1u);
    // The ray starts at y = 10 and member 1 reaches up to y = 4, hence 6. The ghost at y = 6 lies
    // on the ray but is not hit.
    EXPECT_NEAR(hits[0].first, 6, 1e-5f);
    EXPECT_NEAR(hits[1].first, 9.5f, 1e-5f);
    hits.clear();
    crowd.Raycast({0, 10, 0}, {0, -1, 0}, 20, ~(1u << 4), hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].second, 0u);
    hits.clear();
    crowd.Raycast({0, 10, 0}, {0, 1, 0}, 20, ~0u, hits);
    EXPECT_TRUE(hits.empty()) << "pointing away";
}

}  // namespace
