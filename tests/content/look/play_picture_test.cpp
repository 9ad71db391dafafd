// The first level as the player sees it: the main scene with the shipped course, the level
// begun and four seconds flown, drawn offscreen with the game's sky.

#include <gtest/gtest.h>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "game/core/g_mgr.h"
#include "game/core/level_data.h"
#include "look_fixture.h"
#include "platform/device/debug_log.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/resources.h"
#include "platform/store/player_store.h"

namespace {

struct PlayPicture : LookPicture {};

TEST_F(PlayPicture, TheFirstLevelInFlightShowsSkyCourseCharacterAndBalloons) {
    DebugLog::SetEchoToStderr(false);
    ScopedPlayerStore store;
    CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(LevelsFolder());
    ASSERT_TRUE(course.Ok());
    InstallCourse(CourseTemplates::FromCourse(std::move(course)));
    std::unique_ptr<PhysicsWorld> physics = InstallPhysics(engine);
    RegisterContent(engine);
    ASSERT_TRUE(engine.Scenes().OpenSceneNow(kMainSceneName));
    ASSERT_TRUE(engine.RunUntil([] { return GMgr::Instance && GMgr::Instance->GameRunning; }, 900));
    GMgr::Instance->BeginLevel();
    engine.RunFrames(240);  // four seconds: flying up to the first gates
    Draw("play_level1");

    // Sky above: the top corners are the sky's top colour, blue over red.
    const Mean corner = Region(0, 0, 12, 6);
    EXPECT_NEAR(corner.b, LookColors::SKY_TOP.b, 0.08f);
    EXPECT_GT(corner.b, corner.r + 0.3f);
    // Somewhere in the upper half, saturated balloon colours; the lower half is mostly course.
    int saturated = 0;
    for (int y = 0; y < H / 2; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + x) * 4];
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            if (hi - lo > 120 && !(p[2] > p[0] && p[2] > p[1])) ++saturated;
        }
    EXPECT_GT(saturated, W * H / 100);
    const Mean below = Region(0, H - 40, W - 1, H - 1);
    EXPECT_GT(below.Distance(corner), 0.3f);
    // A frame of play stays well inside the draw-call budget.
    EXPECT_LT(renderer->LastStats().drawCalls, 60);
    InstallCourse({});
    Resources::Clear();
}

}  // namespace
