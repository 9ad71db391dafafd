/*
 * Tests a rope simulated as a chain of particles whose ends are pinned to two scene objects. The
 * tests place the objects, set the rope up, step it directly and compare particle positions or
 * total stretch. Index 0 belongs to the first object and the last index to the second. The final
 * test leaves the stepping to the engine.
 */
#include "platform/effects/rope.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

namespace {

struct RopeTest : ::testing::Test {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& top = scene.CreateObject("balloons");
    SceneObject& bottom = scene.CreateObject("character");
    Rope& rope = scene.CreateObject("rope").Attach<Rope>();

    void SetUp() override {
        top.GetTransform().SetPosition({0, 2, 0});
        bottom.GetTransform().SetPosition({1, 0, 0});
        rope.SetEnds(&top, &bottom);
        rope.SetParticleCount(5);
        // The ends are about 2.24 apart, so a rope of 3 starts out slack.
        rope.SetLength(3);
    }
    float Stretch() const {
        float total = 0;
        for (int i = 0; i + 1 < rope.ParticleCount(); ++i)
            total += Vec3::Distance(rope.Position(i), rope.Position(i + 1));
        // Sums the segments and subtracts the set length: 0 means the rope kept its length,
        // positive means stretched.
        return total - rope.Length();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) rope.Simulate(0.02f);
    }
};

TEST_F(RopeTest, RestShapeIsTheStraightLineBetweenTheEnds) {
    // Bends the rope first, so that the reset has a shape and motion to undo.
    Steps(30);
    rope.ResetToRest();
    for (int i = 0; i < 5; ++i) {
        const Vec3 expected = Vec3::Lerp({0, 2, 0}, {1, 0, 0}, i / 4.0f);
        EXPECT_NEAR(Vec3::Distance(rope.Position(i), expected), 0, 1e-5f) << i;
    }
    // At rest: with no gravity a step leaves it where it is.
    rope.SetGravity({});
    // Any speed left over from the thirty steps would carry the middle particle off here.
    Steps(1);
    EXPECT_NEAR(Vec3::Distance(rope.Position(2), Vec3::Lerp({0, 2, 0}, {1, 0, 0}, 0.5f)), 0, 1e-5f);
}

TEST_F(RopeTest, ASlackRopeSagsBetweenPinnedEndsWithoutStretching) {
    top.GetTransform().SetPosition({-1, 0, 0});
    bottom.GetTransform().SetPosition({1, 0, 0});
    rope.SetParticleCount(9);
    rope.ResetToRest();
    Steps(400);
    EXPECT_EQ(rope.Position(0), Vec3(-1, 0, 0));
    EXPECT_EQ(rope.Position(8), Vec3(1, 0, 0));
    // A rope of 3 over a span of 2 can sag at most sqrt(1.5 * 1.5 - 1), about 1.12, so half a unit
    // is a loose bound.
    EXPECT_LT(rope.Position(4).y, -0.5f);
    EXPECT_NEAR(rope.Position(4).x, 0, 1e-3f);
    EXPECT_NEAR(Stretch(), 0, 0.02f);
}

TEST_F(RopeTest, EndsFollowTheirObjectsAndAGoneEndHangsFree) {
    rope.ResetToRest();
    top.GetTransform().SetPosition({5, 5, 0});
    Steps(1);
    EXPECT_EQ(rope.Position(0), Vec3(5, 5, 0));
    bottom.GetTransform().SetPosition({5, 4, 0});
    scene.Destroy(top);
    // Destroy only marks the object; the frame carries the removal out, and after that the rope's
    // first end has nothing to follow.
    engine.RunFrames(1);
    Steps(500);
    // The free end dropped below the character and hangs at the rope's length.
    EXPECT_EQ(rope.Position(4), Vec3(5, 4, 0));
    // Hanging straight from y = 4, a rope of 3 ends at 1.0; the check allows up to 1.1.
    EXPECT_LT(rope.Position(0).y, 4 - 2.9f);
    EXPECT_NEAR(Stretch(), 0, 0.02f);
}

TEST_F(RopeTest, MoreIterationsMakeAStifferRope) {
    auto stretchWith = [&](int iterations) {
        rope.SetIterations(iterations);
        // The ends are exactly the rope's length of 3 apart, so any sag under the heavy gravity
        // shows up as stretch.
        top.GetTransform().SetPosition({-1.5f, 0, 0});
        bottom.GetTransform().SetPosition({1.5f, 0, 0});
        rope.SetParticleCount(12);
        rope.SetGravity({0, -200, 0});
        Steps(100);
        return Stretch();
    };
    const float loose = stretchWith(1);
    const float stiff = stretchWith(40);
    // Makes sure the single iteration really stretches the rope; otherwise the halving below would
    // prove little.
    EXPECT_GT(loose, 0.2f);
    EXPECT_LT(stiff, loose / 2);
}

TEST_F(RopeTest, SettingsKeepTheirBounds) {
    rope.SetParticleCount(0);
    // Two is the floor, one particle for each end.
    EXPECT_EQ(rope.ParticleCount(), 2);
    rope.SetIterations(-3);
    EXPECT_EQ(rope.Iterations(), 1);
    rope.SetLength(-1);
    EXPECT_EQ(rope.Length(), 0);
    rope.SetRendererEnabled(false);
    EXPECT_FALSE(rope.RendererEnabled());
}

TEST_F(RopeTest, TheFixedStepMovesTheRope) {
    rope.ResetToRest();
    const Vec3 before = rope.Position(2);
    // At 1/60 s a frame, one frame is shorter than a 1/50 s fixed step; three cover 0.05 s, enough
    // for two.
    engine.RunFrames(3);
    EXPECT_LT(rope.Position(2).y, before.y);
}

}  // namespace
