#include "game/gameplay/balloon_spread.h"

#include <gtest/gtest.h>

#include <vector>

#include "character_fixture.h"

namespace {

constexpr float kDt = 0.02f;

using Spheres = std::vector<BalloonSpread::Sphere>;

/// The deepest overlap of any pair once every sphere has moved for dt.
float DeepestOverlap(const Spheres& s) {
    float deepest = 0;
    for (size_t a = 0; a < s.size(); ++a)
        for (size_t b = a + 1; b < s.size(); ++b) {
            const Vec3 pa = s[a].position + s[a].velocity * kDt, pb = s[b].position + s[b].velocity * kDt;
            deepest = std::max(deepest, s[a].radius + s[b].radius - Vec3::Distance(pa, pb));
        }
    return deepest;
}

TEST(BalloonSpread, SpheresThatWouldOverlapArePushedApartAndTheOthersKeepTheirVelocity) {
    struct Case {
        const char* name;
        Spheres spheres;
    };
    // A pair met far down a crowded run: a dozen small spheres in the same cell that touch
    // neither of the two come between them.
    Spheres crowded = {{{0.1f, 0.1f, 0.1f}, {}, 0.5f}};
    for (int k = 0; k < 12; ++k) crowded.push_back({{0.9f, 0.9f, 0.1f + 0.05f * k}, {}, 0.01f});
    crowded.push_back({{0.1f, 0.1f, 0.8f}, {}, 0.5f});
    const Case cases[] = {
        {"the last of a crowded run", crowded},
        {"two at one point", {{{0, 10, 0}, {}, 0.5f}, {{0, 10, 0}, {}, 0.5f}}},
        {"two overlapping along x", {{{0, 0, 0}, {}, 0.5f}, {{0.6f, 0, 0}, {}, 0.5f}}},
        {"moving into each other", {{{-1, 0, 0}, {40, 0, 0}, 0.5f}, {{1, 0, 0}, {-40, 0, 0}, 0.5f}}},
        {"the main balloon and a small one", {{{0, 0, 0}, {}, 1.0f}, {{0, 1.2f, 0.1f}, {}, 0.5f}}},
        {"across a cell edge at negative coordinates",
         {{{-0.05f, -0.05f, -0.05f}, {}, 0.5f}, {{0.3f, 0.3f, 0.3f}, {}, 0.5f}}},
    };
    BalloonSpread spread;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spheres s = c.spheres;
        ASSERT_GT(DeepestOverlap(s), 0.1f);
        spread.Solve(s, kDt);
        EXPECT_LT(DeepestOverlap(s), 1e-4f);
    }

    // Apart, they keep their velocities to the bit; a third one away from a touching pair too.
    Spheres apart = {{{0, 0, 0}, {1, 2, 3}, 0.5f}, {{1.2f, 0, 0}, {0, 0, 3}, 0.5f}};
    spread.Solve(apart, kDt);
    EXPECT_EQ(apart[0].velocity, Vec3(1, 2, 3));
    EXPECT_EQ(apart[1].velocity, Vec3(0, 0, 3));
}

TEST(BalloonSpread, AThousandMadeAtOnePointOpenIntoABunch) {
    Spheres s(1000, {{0, 10, 0}, {}, 0.5f});
    BalloonSpread spread;
    for (int step = 0; step < 100; ++step) {
        spread.Solve(s, kDt);
        for (BalloonSpread::Sphere& b : s) {
            b.position += b.velocity * kDt;
            b.velocity = (Vec3{0, 10, 0} - b.position) * 3;  // the pull, as the balloons set it
        }
    }
    spread.Solve(s, kDt);
    // Pressed together by the pull the outer ones still overlap the inner a little, but the
    // bunch has opened to about the size 1,000 packed balloons take, and stays a bunch.
    EXPECT_LT(DeepestOverlap(s), 0.6f);
    float size = 0;
    for (const BalloonSpread::Sphere& b : s) size = std::max(size, Vec3::Distance(b.position, {0, 10, 0}));
    EXPECT_GT(size, 4.0f);
    EXPECT_LT(size, 10.0f);
}

class BunchTest : public CharacterScenario {
  protected:
    BunchTest() : CharacterScenario(300, 1000) {}  // ground all the way: 300 balloons would soar
};

TEST_F(BunchTest, TheBunchKeepsItsBalloonsApartItselfAndBulletPairsNoneOfThem) {
    mgr->BeginLevel();
    RunGameSeconds(3);
    EXPECT_FALSE(physics->ClusterPairsInBullet());
    // What Bullet still pairs is the character, the ground and what touches them.
    EXPECT_LT(physics->ContactManifoldCount(), 50);
    const Vec3 target = cluster->BallonWaypoint->GetTransform().Position() - Vec3(0, 0, 1);
    int tooClose = 0;
    for (size_t a = 0; a < cluster->ConnectedBalloons.size(); ++a) {
        const Vec3 pa = cluster->ConnectedBalloons[a]->GetTransform().Position();
        EXPECT_LT(Vec3::Distance(pa, target), 8.0f);
        for (size_t b = a + 1; b < cluster->ConnectedBalloons.size(); ++b)
            tooClose += Vec3::Distance(pa, cluster->ConnectedBalloons[b]->GetTransform().Position()) < 0.5f;
    }
    EXPECT_EQ(tooClose, 0);  // no two balloons sit more than half inside each other
}

}  // namespace
