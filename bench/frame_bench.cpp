// A whole frame of play as the player sees it, drawn offscreen at 720x1280: the first level of
// the shipped course four seconds into the flight, with the game's sky, the scene, the texts in
// the world and the interface over them. The game is set up and flown once, headless; each
// iteration then paints the interface and draws that same frame, and waits for the software GL
// to finish its pixels. Real time is the frame's time; the CPU column counts every thread of
// the process (the software GL rasterises on threads of its own). The draw calls are reported
// beside, the interface's among them.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <GLES3/gl3.h>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "content/look/palette.h"
#include "game/core/g_mgr.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/resources/resources.h"
#include "platform/store/player_store.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"

namespace {

constexpr int W = 720, H = 1280;

bool HasGlContext(std::string& why) {
    static std::string problem = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        static std::unique_ptr<Window> window = Window::Open({"frame bench", {90, 160}, false, true}, error);
        return window ? std::string() : error.empty() ? std::string("no GL context") : error;
    }();
    why = problem;
    return problem.empty();
}

void BM_LevelFrame(benchmark::State& state) {
    std::string why;
    if (!HasGlContext(why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    DebugLog::SetEchoToStderr(false);
    PlatformInfo::SetForTest(PlatformKind::Linux);
    Screen::ResetForTest();
    Screen::SetSize(W, H);
    std::string error;
    auto renderer = GlRenderer::Create(W, H, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(LevelsFolder());
    if (!course.Ok()) {
        state.SkipWithError("the shipped course does not load");
        return;
    }
    InstallCourse(CourseTemplates::FromCourse(std::move(course)));
    {
        ScopedPlayerStore store;  // a new player: the first level
        Engine engine;
        std::unique_ptr<PhysicsWorld> physics = InstallPhysics(engine);
        std::unique_ptr<UiSystem> ui = InstallUi(engine);
        RegisterContent(engine);
        const bool running =
            engine.Scenes().OpenSceneNow(kMainSceneName) &&
            engine.RunUntil([] { return GMgr::Instance && GMgr::Instance->GameRunning; }, 900);
        if (running) {
            engine.RunFrames(60);  // the load overlay fades out
            GMgr::Instance->BeginLevel();
            engine.RunFrames(240);  // four seconds: flying up to the first gates

            SceneRenderer drawing(engine, *renderer);
            drawing.Settings() = LookSkySettings();
            UiPainter painter(engine, drawing);
            engine.RunFrame(Engine::kHeadlessFrame);  // one drawn frame: textures, pose history
            for (auto _ : state) {
                painter.Paint(drawing.Ui());
                drawing.DrawFrame();
                glFinish();
            }
            if (!drawing.Error().empty()) state.SkipWithError(drawing.Error().c_str());
            const RenderStats stats = renderer->LastStats();
            state.counters["draw_calls"] = stats.drawCalls;
            state.counters["ui_draw_calls"] = stats.uiDrawCalls;
            state.counters["instances"] = stats.meshInstances;
        } else {
            state.SkipWithError("the first level did not start");
        }
    }
    InstallCourse({});
    Resources::Clear();
    Screen::ResetForTest();
    PlatformInfo::ResetForTest();
}
// Fixed iterations: the set-up (loading and flying the level) is run once, not once per
// estimate of how many iterations fill the time.
BENCHMARK(BM_LevelFrame)->Iterations(60)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
