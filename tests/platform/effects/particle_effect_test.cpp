/*
 * Tests a particle effect by stepping its simulation by hand, so that counts and positions can be
 * worked out from elapsed time. Tests edit the settings through a live reference, start particles
 * with Play or Emit, advance with Simulate and then read the particles back. Only the last test
 * lets engine frames drive the effect. The random generator is seeded before each test, which
 * makes emitted values repeatable.
 */
#include "platform/effects/particle_effect.h"

#include <gtest/gtest.h>

#include "platform/device/random.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

namespace {

struct ParticleTest : ::testing::Test {
    Engine engine;
    // The references are initialised in declaration order, each from the one before, so these
    // members can't be reordered.
    Scene& scene = engine.Scenes().Active();
    SceneObject& object = scene.CreateObject("puff");
    ParticleEffect& fx = object.Attach<ParticleEffect>();
    ParticleSettings& s = fx.Settings();

    void SetUp() override {
        Random::Seed(7);
        s.playOnReady = false;
        // Long enough that nothing dies unless a test shortens it; with no rate either, only
        // bursts and Emit change the count.
        s.lifetime = 100;
        s.rate = 0;
    }
    void Run(float seconds, float dt = 0.01f) {
        // The small margin keeps rounding in the summed time from adding a step: 0.5 s at 0.01 is
        // 50 steps.
        for (float t = 0; t < seconds - 1e-4f; t += dt) fx.Simulate(dt);
    }
};

TEST_F(ParticleTest, RateEmitsThroughOneCycleThenTheEffectFinishesWithItsParticles) {
    s.rate = 10;
    s.duration = 1;
    s.lifetime = 0.5f;
    fx.Play();
    Run(0.5f);
    EXPECT_EQ(fx.LiveCount(), 5);
    Run(0.5f);
    // The one-second cycle is over, but particles born in its last half second are still alive, so
    // the effect is not finished yet.
    EXPECT_FALSE(fx.IsEmitting());
    EXPECT_FALSE(fx.Finished());
    EXPECT_GT(fx.LiveCount(), 0);
    Run(0.6f);
    EXPECT_EQ(fx.LiveCount(), 0);
    EXPECT_TRUE(fx.Finished());
}

TEST_F(ParticleTest, BurstsFireAtTheirTimesInEveryLoop) {
    s.looping = true;
    s.duration = 1;
    s.bursts = {{0, 5}, {0.5f, 3}};
    fx.Play();
    fx.Simulate(0.01f);
    EXPECT_EQ(fx.LiveCount(), 5);
    Run(0.48f);
    EXPECT_EQ(fx.LiveCount(), 5);
    Run(0.02f);
    // Time is now 0.51, just past the second burst: 5 + 3. At 1.01 the next loop has fired its
    // first burst, giving 13.
    EXPECT_EQ(fx.LiveCount(), 8);
    Run(0.5f);
    EXPECT_EQ(fx.LiveCount(), 13);
    // One long step that crosses a whole cycle still fires each burst once per cycle.
    fx.Simulate(1.0f);
    EXPECT_EQ(fx.LiveCount(), 21);
}

TEST_F(ParticleTest, StopLetsParticlesFinishAndClearRemovesThemAtOnce) {
    s.looping = true;
    s.rate = 100;
    s.lifetime = 0.2f;
    fx.Play();
    Run(0.1f);
    const int live = fx.LiveCount();
    EXPECT_GT(live, 0);
    fx.Stop();
    Run(0.05f);
    EXPECT_LE(fx.LiveCount(), live);
    EXPECT_FALSE(fx.Finished());
    Run(0.2f);
    EXPECT_TRUE(fx.Finished());
    fx.Play();
    Run(0.1f);
    fx.Clear();
    EXPECT_EQ(fx.LiveCount(), 0);
    // Clear empties the effect without stopping it, unlike Stop, which ends emission and lets live
    // particles age out.
    EXPECT_TRUE(fx.IsEmitting());
}

TEST_F(ParticleTest, StartValuesStayInTheirRangesAndRepeatWithTheSeed) {
    s.startSpeed = {2, 3};
    s.startSize = {0.1f, 0.2f};
    s.lifetime = {1, 2};
    s.startColor = {Rgba(1, 0, 0, 1), Rgba(1, 1, 0, 1)};
    s.spreadDegrees = 30;
    s.maxParticles = 50;
    fx.Emit(80);
    // The cap of 50 cuts the request for 80.
    ASSERT_EQ(fx.LiveCount(), 50);
    for (const Particle& p : fx.Particles()) {
        EXPECT_GE(p.velocity.Length(), 2 - 1e-4f);
        EXPECT_LE(p.velocity.Length(), 3 + 1e-4f);
        // The y share of the velocity is the cosine of its angle from up, so a 30 degree cone
        // means at least about 0.866. Speed is at least 2, so the division is sound.
        EXPECT_GE(p.velocity.y / p.velocity.Length(), std::cos(30 * kDeg2Rad) - 1e-4f);
        EXPECT_TRUE(p.size >= 0.1f && p.size <= 0.2f);
        EXPECT_TRUE(p.lifetime >= 1 && p.lifetime <= 2);
        EXPECT_TRUE(p.color.g >= 0 && p.color.g <= 1 && p.color.r == 1);
    }
    // Must be a copy, as Clear empties the effect's own list before the second emission.
    const std::vector<Particle> first = fx.Particles();
    fx.Clear();
    Random::Seed(7);
    fx.Emit(50);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(fx.Particles()[i].velocity, first[i].velocity);
}

TEST_F(ParticleTest, GravityPullsInTheWorldAndLocalParticlesMoveWithTheObject) {
    s.gravity = {0, -10, 0};
    s.startSpeed = 0;
    object.GetTransform().SetPosition({5, 0, 0});
    object.GetTransform().SetLocalEulerAngles({0, 0, 90});
    auto& world = scene.CreateObject("world").Attach<ParticleEffect>();
    world.Settings() = s;
    world.Settings().space = ParticleSpace::World;
    world.GetTransform().SetPosition({5, 0, 0});
    fx.Emit(1);
    world.Emit(1);
    for (int i = 0; i < 50; ++i) {
        fx.Simulate(0.01f);
        world.Simulate(0.01f);
    }
    // Half a second of fall: v = g t, whichever way the object is turned.
    const Vec3 localFall = fx.WorldPosition(fx.Particles()[0]) - Vec3{5, 0, 0};
    EXPECT_NEAR(localFall.x, 0, 1e-3f);
    // Speed grows by 0.1 a step and is applied in the same step, so the fall is 0.001 * (1 + ... +
    // 50) = 1.275, not the 1.25 of the exact formula.
    EXPECT_NEAR(localFall.y, -1.275f, 1e-3f);
    EXPECT_NEAR(world.Particles()[0].velocity.y, -5, 1e-3f);
    EXPECT_NEAR(world.WorldPosition(world.Particles()[0]).y, -1.275f, 1e-3f);

    object.GetTransform().SetPosition({0, 10, 0});
    world.GetTransform().SetPosition({0, 10, 0});
    // Moving the objects after emission tells the spaces apart: the local particle is carried
    // along to 8.725, while the world one stays at x = 5.
    EXPECT_NEAR(fx.WorldPosition(fx.Particles()[0]).y, 10 - 1.275f, 1e-3f);
    EXPECT_NEAR(world.WorldPosition(world.Particles()[0]).x, 5, 1e-3f);
}

TEST_F(ParticleTest, AWorldSpaceEffectLeavesAlongTheObjectsUp) {
    s.space = ParticleSpace::World;
    s.spreadDegrees = 0;
    s.startSpeed = 4;
    object.GetTransform().SetEulerAngles({0, 0, -90});
    fx.Emit(1);
    // A turn of -90 degrees about z takes up to +x, so the whole speed of 4 lies on x.
    EXPECT_NEAR(fx.Particles()[0].velocity.x, 4, 1e-4f);
    EXPECT_NEAR(fx.Particles()[0].velocity.y, 0, 1e-4f);
}

TEST_F(ParticleTest, AnEffectSetToPlayOnReadyRunsWithTheFrames) {
    s.playOnReady = true;
    s.rate = 60;
    s.looping = true;
    engine.RunFrames(31);
    EXPECT_TRUE(fx.IsEmitting());
    EXPECT_NEAR(fx.LiveCount(), 30, 1);
}

}  // namespace
