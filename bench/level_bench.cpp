// Whole levels of the shipped course, headless, as the game plays them: the main scene with the
// course installed, played by the autoplay through its pointer input.
//
// BM_WholeLevel/i: level i + 1 from its load to its end; `sim_per_wall` is seconds of game time
// simulated per second of wall time (the target is 100 or more on one core).
// BM_SettleWorstFrame/i: the load of level i + 1, whose settle phase runs at time scale 10
// (about eight physics steps a 60 Hz frame); `worst_ms` is the slowest frame of that phase.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/core/g_mgr.h"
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
#include "platform/time/time.h"
#include "platform/ui/ui_system.h"

namespace {

/// The game as the executable starts it, on the stored level counter levelTotal.
struct Game {
    explicit Game(int levelTotal) {
        DebugLog::SetEnabled(false);
        PlatformInfo::SetForTest(PlatformKind::Linux);
        Resources::Clear();
        Random::Seed(1);
        static const bool installed = [] {
            CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(LevelsFolder());
            if (!course.Ok()) return false;
            InstallCourse(CourseTemplates::FromCourse(std::move(course)));
            return true;
        }();
        ok = installed;
        Storage::LevelTotal.SetValue(levelTotal);
        // In the executable's order: the content, the input, the physics, the interface (the
        // autoplay leaves each level's dialogs through it).
        RegisterContent(engine);
        input = std::make_unique<Input>(engine);
        script = &input->UseSource<InputScript>();
        physics = InstallPhysics(engine);
        ui = InstallUi(engine);
        ok = ok && engine.Scenes().OpenSceneNow(kMainSceneName);
    }
    ~Game() {
        ui.reset();
        physics.reset();
        input.reset();
        Resources::Clear();
        PlatformInfo::ResetForTest();
    }
    ScopedPlayerStore store;
    Engine engine;
    std::unique_ptr<Input> input;
    InputScript* script = nullptr;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<UiSystem> ui;
    bool ok = false;
};

void BM_WholeLevel(benchmark::State& state) {
    double simulated = 0, wall = 0;
    int won = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Game game(static_cast<int>(state.range(0)));
        if (!game.ok) {
            state.SkipWithError("the course or the main scene did not load");
            return;
        }
        AutoplayRunner& runner = game.engine.Scenes()
                                     .Active()
                                     .CreateObject("Autoplay")
                                     .Attach<AutoplayRunner>(*game.script, 1, nullptr);
        state.ResumeTiming();
        const double gameFrom = Time::GameTimePrecise();
        const auto from = std::chrono::steady_clock::now();
        game.engine.RunUntil([&] { return runner.Done(); }, 60 * 400);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
        simulated += Time::GameTimePrecise() - gameFrom;
        if (!runner.Done() || runner.Stuck()) {
            state.SkipWithError(runner.Stuck() ? runner.Fault().c_str() : "the level did not end in 400 s");
            return;
        }
        won += runner.AllWon() ? 1 : 0;
    }
    state.counters["sim_per_wall"] = wall > 0 ? simulated / wall : 0;
    state.counters["won"] = won;
}
BENCHMARK(BM_WholeLevel)->Arg(0)->Arg(11)->Unit(benchmark::kSecond)->Iterations(2);

void BM_SettleWorstFrame(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Game game(static_cast<int>(state.range(0)));
        if (!game.ok) {
            state.SkipWithError("the course or the main scene did not load");
            return;
        }
        state.ResumeTiming();
        // Up to the settle, then every frame of it.
        game.engine.RunUntil([] { return Time::TimeScale() > 1; }, 600);
        for (int i = 0; i < 600 && Time::TimeScale() > 1; ++i) {
            const auto from = std::chrono::steady_clock::now();
            game.engine.RunFrames(1);
            worst = std::max(
                worst,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count());
        }
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_SettleWorstFrame)->Arg(0)->Arg(11)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
