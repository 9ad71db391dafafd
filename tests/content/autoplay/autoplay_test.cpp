// Autoplay on the authored course: the levels it wins, and the same seed giving the same lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/content.h"
#include "course_run.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "game/autoplay/autoplay_pilot.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/flight_model.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"
#include "platform/device/random.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/resources.h"
#include "platform/store/player_store.h"
#include "platform/ui/ui_system.h"

namespace {

// Plays `levels` finished levels from the stored counter levelTotal, seeded; the lines reported.
std::vector<std::string> Autoplay(int levelTotal, int levels, uint64_t seed) {
    CourseRun run;
    run.levelTotal = levelTotal;
    run.levels = levels;
    run.seed = seed;
    // A level of at most a minute, its settling and its dialog: far below this many frames.
    run.maxFrames = 60 * 120 * levels;
    return PlayCourse(run);
}

TEST(Autoplay, WinsTheFirstLevels) {
    for (int level : {0, 1}) {
        const std::vector<std::string> lines = Autoplay(level, 1, 7);
        ASSERT_EQ(lines.size(), 1u) << "level " << level + 1;
        EXPECT_EQ(lines[0].rfind("level " + std::to_string(level + 1) + " won ", 0), 0u) << lines[0];
    }
}

// Level 4 holds the secret trigger high above its gates: the pilot climbs to it, and the level
// after is the secret level, won at its prize room.
TEST(Autoplay, TakesTheSecretTriggerAndWinsTheSecretLevel) {
    const std::vector<std::string> lines = Autoplay(3, 2, 7);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("level 4 won ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" box=0 "), std::string::npos)
        << "the secret trigger multiplies nothing: " << lines[0];
    EXPECT_EQ(lines[1].rfind("level 5 won ", 0), 0u) << lines[1];
}

// A pole 0.8 wide: the sides left for the character and where the pole is while the cluster
// goes by, still and sweeping.
TEST(AutoplayPilot, PassesAPoleOnTheSidesItLeavesClear) {
    const CourseBox box{{-4.9f, 0, 99.6f}, {4.9f, 14, 100.4f}};
    const PilotView view;
    // Still at x = -3.2: no room on the left, the right from -3.2 + 0.4 + 0.8 + margin.
    const AutoplayPilot::PolePass still = AutoplayPilot::PassPole(box, -3.2f, -3.2f, 0, 1, 14, 0, view);
    ASSERT_TRUE(still.meets);
    EXPECT_LT(still.bodyLeftMax, -view.halfWidth);
    EXPECT_NEAR(still.bodyRightMin, -3.2f + 0.4f + 0.8f + 0.35f, 1e-4f);
    EXPECT_TRUE(still.cluster);
    EXPECT_FLOAT_EQ(still.sweepMin, -3.2f);
    EXPECT_FLOAT_EQ(still.sweepMax, -3.2f);
    // Sweeping the lane, at its left end turning right: while the cluster goes by (0.2 to
    // 0.7 s on) it is still in the left half, moving right; the right side is clear.
    const AutoplayPilot::PolePass sweeping =
        AutoplayPilot::PassPole(box, -4.5f, -4.5f, 4.5f, 0.1f, 14, 0, view);
    EXPECT_LT(sweeping.sweepMax, 0);
    EXPECT_GT(sweeping.sweepMax, -3);
    EXPECT_LT(sweeping.sweepMin, -4);
    EXPECT_LT(sweeping.bodyRightMin, -2);
    // Far above the pole (the cluster floats over it) nothing meets.
    EXPECT_FALSE(AutoplayPilot::PassPole(box, 0, 0, 4.5f, 1, 14, 20, view).meets);
}

TEST(AutoplayPilot, APoleOnlyPopsTheBalloonsWithinItsReach) {
    const float radius = 3.4f, reach = 0.9f;
    EXPECT_EQ(AutoplayPilot::PoppedShare(radius, reach, radius + reach), 0);
    EXPECT_NEAR(AutoplayPilot::PoppedShare(radius, 2 * radius, 0), 1, 1e-5f);
    float last = 0;
    for (float distance : {4.0f, 3.0f, 2.0f, 1.0f, 0.0f}) {
        const float share = AutoplayPilot::PoppedShare(radius, reach, distance);
        EXPECT_GT(share, last) << distance;
        EXPECT_LE(share, 1);
        last = share;
    }
}

// The pilot learns a steady climb the lift model does not account for (a push the body keeps),
// ignores a throw, and forgets it on the ground and at a new level.
TEST(AutoplayPilot, LearnsTheClimbBeyondTheLiftModel) {
    AutoplayPilot pilot;
    const std::vector<CourseFeature> course;
    PilotView view;
    view.grounded = false;
    view.balloons = 150;
    view.lift = 0.1f;  // 150 balloons hold the character level by the model
    auto look = [&](float seconds, float climb) {
        for (float t = 0; t < seconds; t += 0.25f) {
            view.gameTime += 0.25f;
            view.position.y += climb * 0.25f;
            pilot.Plan(course, view);
        }
    };
    look(4, 0.4f);
    EXPECT_NEAR(pilot.ClimbBias(), 0.4f, 0.02f);
    // A jump pad's throw is no push: what was learned stands.
    look(0.25f, 20);
    EXPECT_NEAR(pilot.ClimbBias(), 0.4f, 0.02f);
    // The model's own climb is not counted: 160 balloons rise about 0.9 units a second by it.
    view.balloons = 160;
    const float modelClimb = FlightModel::LiftSpeed(0.1f, 160);
    look(0.25f, modelClimb + 0.4f);
    look(4, modelClimb + 0.4f);
    EXPECT_NEAR(pilot.ClimbBias(), 0.4f, 0.02f);
    view.grounded = true;
    look(0.25f, 0);
    EXPECT_EQ(pilot.ClimbBias(), 0);
    view.grounded = false;
    look(4, modelClimb - 0.3f);  // 0.3 a second short of what 160 balloons climb
    EXPECT_NEAR(pilot.ClimbBias(), -0.3f, 0.02f);
    pilot.NewLevel();
    EXPECT_EQ(pilot.ClimbBias(), 0);
}

// A run from a fresh save takes the secret trigger, and the secret level takes level 5's turn:
// level 5 is played here from the counter that reaches it.
TEST(Autoplay, WinsTheLevelTheSecretLevelTakesTheTurnOf) {
    const std::vector<std::string> lines = Autoplay(4, 1, 7);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("level 5 won ", 0), 0u) << lines[0];
}

TEST(Autoplay, TheSameSeedGivesTheSameLines) {
    const std::vector<std::string> first = Autoplay(1, 1, 42);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(Autoplay(1, 1, 42), first);
}

}  // namespace
