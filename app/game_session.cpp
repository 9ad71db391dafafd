#include "app/game_session.h"

#include <cstdio>
#include <utility>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "content/look/palette.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/autoplay/level_watch.h"
#include "game/services/analytics_mgr.h"
#include "platform/audio/audio_system.h"
#include "platform/device/debug_log.h"
#include "platform/device/screen_capture.h"
#include "platform/device/social_service.h"
#include "platform/input/input.h"
#include "platform/input/input_recording.h"
#include "platform/input/input_script.h"
#include "platform/input/input_stand_in.h"
#include "platform/physics/physics_world.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/scene/scene.h"
#include "platform/store/data_folder.h"
#include "platform/time/time.h"
#include "platform/ui/ui_system.h"
#include "platform/window/game_window.h"

GameSession::~GameSession() {
    if (!engine) return;
    engine->Scenes().SceneLoaded.Remove(sceneLoaded);
    engine->Scenes().SceneLoaded.Remove(visitLoaded);
    engine->Detach(socialPoll);
    engine->Detach(soundAdvance);
    engine->Detach(unheardPoll);
    autoplay = nullptr;
    // The game's objects go while every service their destroy hooks reach is still there: the
    // autoplay lifts its finger through the input's script, colliders leave the physics world.
    // The members then go in the reverse order of their making.
    engine->ClearScenes();
}

void GameSession::FinishRecording() {
    if (recorder != nullptr) recorder->Finish();
}

void GameSession::RunHeadlessFrame() {
    engine->RunFrame(replay != nullptr ? replay->NextDelta() : Engine::kHeadlessFrame);
    for (const std::string& name : ScreenCapture::TakeRequests())
        DebugLog::Warning("screenshot: " + name + " not written: a headless run draws no picture");
}

Input& GameSession::GetInput() const {
    return window ? window->GetInput() : *headlessInput;
}

std::unique_ptr<GameSession> GameSession::Start(const SessionOptions& options, std::string& error) {
    std::unique_ptr<GameSession> s(new GameSession());
    s->engine = std::make_unique<Engine>();
    Engine& engine = *s->engine;
    // The window comes before other input work: it makes the engine's input, which then reads
    // SDL's events before anything else of the Input phase runs.
    if (!options.headless) {
        std::string why;
        s->window = GameWindow::Open(engine, options.window, options.renderHeight, why);
        if (!s->window) {
            if (!options.headlessFallback) {
                error = "cannot open the window: " + why + " (--headless runs without one)";
                return nullptr;
            }
            DebugLog::Warning("no window (" + why + "); running headless");
            AudioSystem::Install(nullptr);
        }
    }
    if (s->window && options.developer) {
        // Before the physics, so the overlay's stopwatch brackets the step.
        std::string why;
        if (!s->window->InstallDevOverlay(options.overlayHooks, why))
            DebugLog::Warning("no developer overlay: " + why);
    }
    AnalyticsMgr::DataDirFlag = options.dataDir;
    StartupOptions startup;
    startup.developer = options.developer;
    startup.confirmationButton = options.confirmationButton.value_or(s->window != nullptr);
    RegisterContent(engine, startup);
    // Headless, the session makes the engine's one input here, first in its phase; in a window
    // the window made it (a second one would never hear SDL's events, and is refused).
    if (!s->window) s->headlessInput = std::make_unique<Input>(engine);
    Input& input = s->GetInput();
    InputScript* autoplayInput = nullptr;
    if (options.replay) {
        s->replay = &input.UseSource<InputReplay>(options.replay, input.TakeSource());
        if (options.autoplay) {
            s->unheardHand = std::make_unique<InputScript>();
            autoplayInput = s->unheardHand.get();
            s->unheardPoll = engine.Attach(FramePhase::Input, [hand = autoplayInput] {
                std::vector<InputEvent> unheard;
                hand->Poll(Time::RealTimePrecise(), unheard);
            });
        }
    } else if (options.autoplay) {
        if (s->window) {
            // The autoplay's hand takes the device's place in the engine's one input; the window
            // goes on feeding its own source, which is polled and not heard.
            auto hand = std::make_unique<InputScript>();
            autoplayInput = hand.get();
            input.SetSource(std::make_unique<InputStandIn>(std::move(hand), input.TakeSource()));
        } else {
            autoplayInput = &input.UseSource<InputScript>();
        }
    }
    if (options.record) {
        std::string why;
        std::unique_ptr<InputRecorder> recording =
            InputRecorder::Create(*options.record, input.TakeSource(), options.recordSettings, why);
        if (!recording) {
            error = "cannot record to " + options.record->string() + ": " + why;
            return nullptr;
        }
        s->recorder = recording.get();
        input.SetSource(std::move(recording));
    }
    s->physics = InstallPhysics(engine);
    // After the input: touches reach the interface in the frame they happen.
    s->ui = InstallUi(engine);
    s->socialPoll = engine.Attach(FramePhase::Input, [] { SocialService::Poll(); });
    if (s->window)
        s->soundAdvance =
            engine.Attach(FramePhase::Render, [] { AudioSystem::Current().Advance(Time::RealDeltaTime()); });
    else
        s->soundAdvance =
            engine.Attach(FramePhase::Render, [] { AudioSystem::Current().Advance(Engine::kHeadlessFrame); });
    if (const auto folder = DataFolder::Locate(options.dataDir))
        ScreenCapture::SetFolder(*folder / "screenshots");
    // The autoplay runner plays in the main scene, made as start-up reaches it (which stays for
    // the rest of the run).
    if (autoplayInput != nullptr) {
        GameSession* self = s.get();
        const int levels = options.autoplayLevels;
        const PlayStyle style = options.autoplayStyle;
        const uint64_t seed = options.autoplaySeed;
        std::function<void(const std::string&)> report = options.autoplayLine;
        if (!report) report = [](const std::string&) {};
        s->sceneLoaded =
            engine.Scenes().SceneLoaded.Add([self, autoplayInput, levels, report, style, seed](const std::string& name) {
                if (name != kMainSceneName || self->autoplay != nullptr) return;
                self->autoplay = &self->engine->Scenes()
                                      .Active()
                                      .CreateObject("Autoplay")
                                      .Attach<AutoplayRunner>(*autoplayInput, levels, report);
                self->autoplay->UseStyle(style, seed);
            });
    }
    if (options.watchLevels && autoplayInput == nullptr) {
        GameSession* self = s.get();
        std::function<void(const std::string&)> report = options.levelLine;
        auto watch = [self, report, watching = false](const std::string& name) mutable {
            if (name != kMainSceneName || watching) return;
            watching = true;
            self->engine->Scenes().Active().CreateObject("LevelWatch").Attach<LevelWatch>(report);
        };
        s->sceneLoaded = engine.Scenes().SceneLoaded.Add(std::move(watch));
    }
    if (options.openScreen) {
        GameSession* self = s.get();
        const VisitedScreen screen = *options.openScreen;
        s->visitLoaded =
            engine.Scenes().SceneLoaded.Add([self, screen, made = false](const std::string& name) mutable {
                if (name != kMainSceneName || made) return;
                made = true;
                self->engine->Scenes().Active().CreateObject("ScreenVisit").Attach<ScreenVisit>(screen);
            });
    }
    if (s->window) s->window->Scenes().Settings() = LookSkySettings();
    // Start-up runs through the resolution scene and "Talvor_SecondScene" to the main scene.
    if (!engine.Scenes().OpenSceneNow(kResolutionSceneName)) {
        error = std::string("start-up: the scene ") + kResolutionSceneName + " did not load";
        return nullptr;
    }
    return s;
}

bool InstallCourseFrom(const std::filesystem::path& folder) {
    CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(folder);
    if (!course.Ok()) {
        for (const auto& error : course.errors) std::fprintf(stderr, "%s\n", error.c_str());
        std::fprintf(stderr, "upfloat: not starting: %zu %s in the levels of %s\n", course.errors.size(),
                     course.errors.size() == 1 ? "fault" : "faults", folder.c_str());
        return false;
    }
    InstallCourse(CourseTemplates::FromCourse(std::move(course)));
    return true;
}

void PrintLevelLine(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
