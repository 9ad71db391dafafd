// Autoplay on the authored course: the levels it wins, and the same seed giving the same lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"
#include "platform/device/random.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics_world.h"
#include "platform/resources/resources.h"
#include "platform/store/player_store.h"

namespace {

const std::filesystem::path SOURCE_LEVELS =
    std::filesystem::path(UPFLOAT_TEST_FIXTURES).parent_path().parent_path() / "content" / "levels";

// Plays `levels` finished levels from the stored counter levelTotal, seeded; the lines reported.
std::vector<std::string> Autoplay(int levelTotal, int levels, uint64_t seed) {
    DebugLog::SetEchoToStderr(false);
    PlatformInfo::SetForTest(PlatformKind::Linux);
    ScopedPlayerStore store;
    Resources::Clear();
    Random::Seed(seed);
    CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(SOURCE_LEVELS);
    EXPECT_TRUE(course.Ok());
    InstallCourse(CourseTemplates::FromCourse(std::move(course)));
    Storage::LevelTotal.SetValue(levelTotal);
    std::vector<std::string> lines;
    {
        Engine engine;
        Input input(engine);
        InputScript& script = input.UseSource<InputScript>();
        std::unique_ptr<PhysicsWorld> physics = InstallPhysics(engine);
        RegisterContent(engine);
        EXPECT_TRUE(engine.Scenes().LoadSceneNow(kMainSceneName));
        AutoplayRunner& runner =
            engine.Scenes()
                .Active()
                .CreateObject("Autoplay")
                .AddComponent<AutoplayRunner>(script, levels,
                                              [&](const std::string& line) { lines.push_back(line); });
        // A level of at most a minute, its settling and its dialog: far below this many frames.
        engine.RunUntil([&] { return runner.Done(); }, 60 * 120 * levels);
    }
    Resources::Clear();
    PlatformInfo::ResetForTest();
    return lines;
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

TEST(Autoplay, TheSameSeedGivesTheSameLines) {
    const std::vector<std::string> first = Autoplay(1, 1, 42);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(Autoplay(1, 1, 42), first);
}

}  // namespace
