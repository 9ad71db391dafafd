// The shape a settled cluster takes above the walking character, at the sizes the courses hold.
// The reference figures were measured with the cluster as it was first built (Bullet bodies
// kept apart by position pushes); the balloons must still look like that bunch.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "character_fixture.h"

namespace {

struct Shape {
    double gyration = 0;   // root mean square distance from the centroid
    double neighbour = 0;  // mean distance to the nearest other balloon
};

Shape ShapeOf(const std::vector<Vec3>& at) {
    Shape s;
    Vec3 centroid{};
    for (const Vec3& p : at) centroid += p;
    centroid = centroid * (1.0f / static_cast<float>(at.size()));
    for (size_t a = 0; a < at.size(); ++a) {
        s.gyration += Vec3::Dot(at[a] - centroid, at[a] - centroid);
        float nearest = 1e9f;
        for (size_t b = 0; b < at.size(); ++b)
            if (b != a) nearest = std::min(nearest, Vec3::Distance(at[a], at[b]));
        s.neighbour += nearest;
    }
    s.gyration = std::sqrt(s.gyration / static_cast<double>(at.size()));
    s.neighbour /= static_cast<double>(at.size());
    return s;
}

class ClusterShapeTest : public CharacterScenario, public testing::WithParamInterface<int> {
  protected:
    ClusterShapeTest() : CharacterScenario(GetParam(), 1000) {}
};

TEST_P(ClusterShapeTest, ASettledClusterKeepsTheSizeAndSpacingOfTheBunch) {
    cluster->BalloonLift = 0.1f;  // the game's own lift: a big cluster climbs at the most
    mgr->BeginLevel();
    RunGameSeconds(2);
    // Averaged over the next second: single frames breathe a little.
    Shape mean;
    constexpr int SAMPLES = 10;
    for (int k = 0; k < SAMPLES; ++k) {
        RunGameSeconds(0.1);
        std::vector<Vec3> at;
        for (const Ref<Balloon>& b : cluster->ConnectedBalloons) at.push_back(b->GetTransform().Position());
        const Shape s = ShapeOf(at);
        mean.gyration += s.gyration / SAMPLES;
        mean.neighbour += s.neighbour / SAMPLES;
    }
    struct Reference {
        int balloons;
        double gyration, neighbour;
    };
    constexpr Reference REFERENCE[] = {{30, 1.3386, 0.9987}, {150, 2.3009, 0.9734}, {600, 3.5476, 0.9000}};
    for (const Reference& r : REFERENCE) {
        if (r.balloons != GetParam()) continue;
        EXPECT_NEAR(mean.gyration, r.gyration, 0.1 * r.gyration);
        EXPECT_NEAR(mean.neighbour, r.neighbour, 0.1 * r.neighbour);
    }
}

class BunchTest : public CharacterScenario {
  protected:
    BunchTest() : CharacterScenario(300, 1000) {}  // ground all the way: 300 balloons would soar
};

TEST_F(BunchTest, TheBunchKeepsItsBalloonsApartOutsideBullet) {
    mgr->BeginLevel();
    RunGameSeconds(3);
    // What Bullet still pairs is the character, the ground and what touches them.
    EXPECT_LT(physics->ContactManifoldCount(), 50);
    EXPECT_LT(physics->BulletObjectCount(), 20);
    EXPECT_EQ(physics->Crowd().Size(), static_cast<uint32_t>(cluster->BalloonCount + 1)) << "and the main balloon";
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

INSTANTIATE_TEST_SUITE_P(Sizes, ClusterShapeTest, testing::Values(30, 150, 600));

}  // namespace
