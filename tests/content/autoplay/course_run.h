#pragma once
// The shipped course played by the autoplay, headless, through the real interface: the main
// scene with everything the executable installs, the level counter at levelTotal, the game's
// random source seeded. A test watches the run through watch (every frame, with the runner and
// the script it drives) and gets the lines the runner reported.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/autoplay/play_styles.h"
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
#include "platform/ui/ui_system.h"

inline const std::filesystem::path& SourceLevels() {
    static const std::filesystem::path folder =
        std::filesystem::path(UPFLOAT_TEST_FIXTURES).parent_path().parent_path() / "content" / "levels";
    return folder;
}

struct CourseRun {
    int levelTotal = 0;
    /// Finished levels to play.
    int levels = 1;
    uint64_t seed = 0;
    /// The style and the seed of its person-like draws; the runner's own default when none.
    std::optional<PlayStyle> style;
    long long maxFrames = 60 * 120;
    std::function<void(AutoplayRunner&, InputScript&)> watch;
};

inline std::vector<std::string> PlayCourse(const CourseRun& run) {
    DebugLog::SetEchoToStderr(false);
    PlatformInfo::SetForTest(PlatformKind::Linux);
    ScopedPlayerStore store;
    Resources::Clear();
    Random::Seed(run.seed);
    CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(SourceLevels());
    EXPECT_TRUE(course.Ok());
    InstallCourse(CourseTemplates::FromCourse(std::move(course)));
    Storage::LevelTotal.SetValue(run.levelTotal);
    std::vector<std::string> lines;
    {
        Engine engine;
        Input input(engine);
        InputScript& script = input.UseSource<InputScript>();
        std::unique_ptr<PhysicsWorld> physics = InstallPhysics(engine);
        std::unique_ptr<UiSystem> ui = InstallUi(engine);
        RegisterContent(engine);
        EXPECT_TRUE(engine.Scenes().OpenSceneNow(kMainSceneName));
        AutoplayRunner& runner =
            engine.Scenes()
                .Active()
                .CreateObject("Autoplay")
                .Attach<AutoplayRunner>(script, run.levels,
                                              [&](const std::string& line) { lines.push_back(line); });
        if (run.style) runner.UseStyle(*run.style, run.seed);
        engine.RunUntil(
            [&] {
                if (run.watch) run.watch(runner, script);
                return runner.Done();
            },
            run.maxFrames);
    }
    Resources::Clear();
    PlatformInfo::ResetForTest();
    return lines;
}
