// Start-up inside the process, the way the executable starts: the course read from the level
// files, the player's store opened in a fresh data folder, the engine, the content registered,
// input, physics and the interface installed, the first scene (the resolution scene) loaded
// and the first frame run (headless), or with the window, renderer and first picture shown
// (SDL's offscreen driver, Mesa's software GL). Each iteration starts from nothing and is
// timed up to that first frame; the tear-down is not timed. The process's own start (loading
// the executable and its libraries) is measured from outside by scripts/measure-startup.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "platform/audio/audio_system.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/store/player_store.h"
#include "platform/ui/ui_system.h"
#include "platform/window/game_window.h"

namespace {

bool ReadCourse() {
    CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(LevelsFolder());
    if (!course.Ok()) return false;
    InstallCourse(CourseTemplates::FromCourse(std::move(course)));
    return true;
}

using Clock = std::chrono::steady_clock;

std::filesystem::path FreshDataFolder() {
    static int n = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("upfloat-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// What the executable sets up once the store is open (and, in a window, the window), up to the
// first scene; kept no longer than the engine.
struct Game {
    std::unique_ptr<Input> input;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<UiSystem> ui;
    bool Start(Engine& engine, const StartupOptions& startup) {
        RegisterContent(engine, startup);
        input = std::make_unique<Input>(engine);
        physics = InstallPhysics(engine);
        ui = InstallUi(engine);
        return engine.Scenes().OpenSceneNow(kResolutionSceneName);
    }
};

void BM_StartupHeadlessToFirstFrame(benchmark::State& state) {
    DebugLog::SetEchoToStderr(false);
    for (auto _ : state) {
        const std::filesystem::path data = FreshDataFolder();
        const auto start = Clock::now();
        {
            if (!ReadCourse()) {
                state.SkipWithError("the levels do not load");
                break;
            }
            PlayerStore::Install(PlayerStore::Open(data));
            Engine engine;
            Game game;
            if (!game.Start(engine, {})) {
                state.SkipWithError("the first scene does not load");
                break;
            }
            engine.RunFrame(Engine::kHeadlessFrame);
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        }
        PlayerStore::Install(nullptr);
        std::filesystem::remove_all(data);
    }
}
BENCHMARK(BM_StartupHeadlessToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The part of both starts spent reading the level files and making the levels' templates.
void BM_StartupReadingTheCourse(benchmark::State& state) {
    DebugLog::SetEchoToStderr(false);
    for (auto _ : state)
        if (!ReadCourse()) state.SkipWithError("the levels do not load");
}
BENCHMARK(BM_StartupReadingTheCourse)->Unit(benchmark::kMillisecond);

void BM_StartupWindowToFirstPresentedFrame(benchmark::State& state) {
    DebugLog::SetEchoToStderr(false);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    double windowShare = 0;
    int timed = 0;
    for (auto _ : state) {
        const std::filesystem::path data = FreshDataFolder();
        const auto start = Clock::now();
        {
            if (!ReadCourse()) {
                state.SkipWithError("the levels do not load");
                break;
            }
            PlayerStore::Install(PlayerStore::Open(data));
            Engine engine;
            StartupOptions startup;
            startup.confirmationButton = true;
            std::string error;
            const auto opening = Clock::now();
            std::unique_ptr<GameWindow> window = GameWindow::Open(engine, WindowOptions{}, 0, error);
            const auto opened = Clock::now();
            if (!window) {
                state.SkipWithError(error.c_str());
                break;
            }
            Game game;
            if (!game.Start(engine, startup)) {
                state.SkipWithError("the first scene does not load");
                break;
            }
            WindowRunOptions run;
            run.frames = 1;
            if (!window->Run(run, error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
            state.counters["pixels_high"] = static_cast<double>(window->Renderer().Height());
            // The window, its context and the renderer's shaders and meshes, of the whole.
            windowShare += std::chrono::duration<double>(opened - opening).count() /
                           std::chrono::duration<double>(Clock::now() - start).count();
            ++timed;
        }
        PlayerStore::Install(nullptr);
        std::filesystem::remove_all(data);
    }
    if (timed > 0) state.counters["window_share"] = windowShare / timed;
}
BENCHMARK(BM_StartupWindowToFirstPresentedFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
