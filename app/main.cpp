// upfloat: the game's one executable.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/game_session.h"
#include "app/log_file.h"
#include "app/run_services.h"
#include "content/level_schema.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_controller.h"
#include "game/services/developer_tools.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/engine/engine.h"
#include "platform/input/input_recording.h"
#include "platform/resources/resources.h"
#include "platform/window/dev_overlay.h"
#include "platform/window/game_window.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) {
    stopRequested = 1;
}

// Checks the index and every level of folder; prints every fault, or one line when all are good.
int CheckLevels(const std::filesystem::path& folder) {
    const CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(folder);
    for (const auto& error : course.errors) std::fprintf(stderr, "%s\n", error.c_str());
    if (!course.Ok()) {
        std::fprintf(stderr, "upfloat: %zu %s in the levels of %s\n", course.errors.size(),
                     course.errors.size() == 1 ? "fault" : "faults", folder.c_str());
        return EXIT_FAILURE;
    }
    std::printf("upfloat: %zu levels and the secret level are good in %s\n", course.levels.size(),
                folder.c_str());
    return EXIT_SUCCESS;
}

// What the developer overlay shows of the game and the levels it can jump to.
DevOverlayHooks DeveloperOverlayHooks() {
    DevOverlayHooks hooks;
    hooks.balloonCount = [] {
        const BalloonController* c = BalloonController::Instance.Get();
        return c ? c->BalloonCount : 0;
    };
    hooks.levelNames = [] {
        std::vector<std::string> names;
        if (const LevelMgr* m = LevelMgr::Instance.Get())
            for (const Template* level : m->GetLevels()) names.push_back(level->Name());
        return names;
    };
    hooks.currentLevel = [] {
        const LevelMgr* m = LevelMgr::Instance.Get();
        if (m == nullptr || m->GetLevels().empty()) return -1;
        const int count = static_cast<int>(m->GetLevels().size());
        return ((Storage::LevelTotal.Value() % count) + count) % count;
    };
    // The level counter picks the level a load shows, so the jump moves the counter there.
    hooks.loadLevel = [](int index) {
        if (LevelMgr* m = LevelMgr::Instance.Get()) {
            Storage::LevelTotal.SetValue(index);
            m->LoadLevel();
        }
    };
    // The developer tools live on the kept object start-up made; without it there are no buttons.
    auto withTools = [](void (DeveloperTools::*action)()) {
        return [action] {
            Engine* engine = Engine::CurrentOrNull();
            DeveloperTools* tools = nullptr;
            if (engine)
                engine->Scenes().ForEachScene([&](Scene& scene) {
                    if (!tools) tools = scene.FindFirst<DeveloperTools>(true);
                });
            if (tools)
                (tools->*action)();
            else
                DebugLog::Warning("developer overlay: no developer tools in the scenes");
        };
    };
    hooks.tools = {{"delete saved data", withTools(&DeveloperTools::Dev_DeleteSavedData)},
                   {"show or hide the developer buttons", withTools(&DeveloperTools::ToggleButtonsWrapper)}};
    return hooks;
}

// Where the save stood when the run began: a replay plays the same only from the same save.
std::string SaveStanding() {
    return std::to_string(Storage::LevelTotal.Value()) + " " +
           std::to_string(Storage::LevelAttempts.Value()) + " " + std::to_string(Storage::CurrencyMain());
}

uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The run's log file in the state folder, unless the run is quiet.
void StartLog(const CommandLine& opt, LogFile& logFile) {
    if (opt.quiet) DebugLog::SetQuiet(true);
    if (!opt.quiet)
        if (const auto folder = LogFile::StateFolder()) {
            std::string why;
            if (!logFile.Open(*folder, why)) DebugLog::Warning("no log file: " + why);
        }
}

// The content the flag names, else $UPFLOAT_CONTENT_DIR's, else the content beside the
// executable. False (with one line on stderr) when there is none.
bool UseContentRoot(const CommandLine& opt) {
    if (opt.contentDir) {
        Resources::SetContentRoot(*opt.contentDir);
    } else if (const char* env = std::getenv("UPFLOAT_CONTENT_DIR"); env && *env) {
        Resources::SetContentRoot(env);
    } else {
        // Beside the executable, wherever it was installed or built; never a path of the build.
        std::error_code ec;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
        const auto beside = ContentBesideExecutable(self);
        if (!beside) {
            std::fprintf(stderr, "upfloat: no content beside %s (--content-dir names it)\n", self.c_str());
            return false;
        }
        Resources::SetContentRoot(*beside);
    }
    return true;
}

// Puts the fresh save at --first-level and warns when a replay starts from another save than its
// recording did. False (with one line on stderr) when --first-level or --open-screen meets a save
// with progress.
bool PrepareSave(const CommandLine& opt) {
    if (opt.openScreen && (Storage::LevelTotal.Value() != 0 || Storage::LevelAttempts.Value() != 0)) {
        // The visit spends and tops up gems, keys and settings: never on a player's own save.
        std::fprintf(stderr,
                     "upfloat: --open-screen plays on a fresh save; this one has progress (%d won, %d played)\n",
                     Storage::LevelTotal.Value(), Storage::LevelAttempts.Value());
        return false;
    }
    if (opt.firstLevel > 0) {
        // Only a save with no progress: a player's own counter is never moved.
        if (Storage::LevelTotal.Value() != 0 || Storage::LevelAttempts.Value() != 0) {
            std::fprintf(stderr,
                         "upfloat: --first-level plays from a fresh save; this one has progress (%d won, %d "
                         "played)\n",
                         Storage::LevelTotal.Value(), Storage::LevelAttempts.Value());
            return false;
        }
        Storage::LevelTotal.SetValue(opt.firstLevel - 1);
    }
    if (opt.replayed) {
        const std::string* saved = opt.replayed->Setting("save");
        if (saved == nullptr || *saved != SaveStanding())
            std::fprintf(
                stderr,
                "upfloat: warning: the recorded run began on a save at \"%s\" (levels won, played, gems), "
                "this one is at \"%s\": the replay may go otherwise\n",
                saved ? saved->c_str() : "?", SaveStanding().c_str());
    }
    return true;
}

// What the flags ask of the game's session.
SessionOptions SessionSetup(const CommandLine& opt, uint64_t seed,
                            const std::optional<std::filesystem::path>& dataFlag) {
    SessionOptions setup;
    setup.headless = opt.headless;
    setup.headlessFallback = opt.headlessFallback && !opt.screenshot && !opt.screenshotDir;
    setup.developer = opt.dev;
    setup.renderHeight = opt.renderHeight;
    setup.autoplay = opt.autoplay;
    setup.autoplayLevels = opt.levels;
    setup.autoplayStyle = PlayStyleNamed(opt.autoplayStyle).value_or(PlayStyle::Pilot);
    setup.autoplaySeed = seed;
    setup.autoplayLine = PrintLevelLine;
    setup.dataDir = dataFlag;
    if (opt.openScreen) setup.openScreen = VisitedScreenNamed(*opt.openScreen);
    if (opt.dev) setup.overlayHooks = DeveloperOverlayHooks();
    setup.replay = opt.replayed;
    // A run by hand that is recorded or replayed says what became of its levels, so the
    // two can be compared.
    setup.watchLevels = opt.record || opt.replayed;
    setup.levelLine = setup.autoplayLine;
    if (opt.replayed) setup.confirmationButton = opt.replayedInWindow;
    if (opt.record) {
        setup.record = std::filesystem::path(*opt.record);
        setup.recordSettings = {{"game", UpfloatVersion()},
                                {"seed", std::to_string(seed)},
                                {"window", opt.headless ? "0" : "1"},
                                {"dev", opt.dev ? "1" : "0"},
                                {"save", SaveStanding()}};
        if (opt.autoplay) {
            setup.recordSettings.emplace_back("autoplay", PlayStyleName(setup.autoplayStyle));
            setup.recordSettings.emplace_back("levels", std::to_string(opt.levels));
            setup.recordSettings.emplace_back("first-level", std::to_string(opt.firstLevel));
        }
    }
    return setup;
}

// How a run that started went: the frames it ran and whether it did what was asked.
struct RunEnd {
    long long frames = 0;
    bool ok = true;
};

// Frames in the session's window until it is closed, --frames are done, the replay or the
// autoplay ends or a stop is asked for. None (with one line on stderr) when the window failed.
std::optional<long long> RunWindow(const CommandLine& opt, GameSession& session, GameWindow& window) {
    WindowRunOptions run;
    run.frames = opt.frames;
    if (opt.screenshot) run.screenshot = std::filesystem::path(*opt.screenshot);
    if (opt.screenshotDir) {
        run.fixedFrames = true;
        run.pictureAfter = [&opt](long long frame) { return SeriesPicture(opt, frame); };
    }
    InputReplay* replay = session.Replay();
    const GameSession* playing = &session;
    run.stop = [replay, playing] {
        return stopRequested != 0 || (replay && replay->Finished()) ||
               (playing->Autoplay() && playing->Autoplay()->Done());
    };
    if (replay) run.frameDelta = [replay] { return replay->NextDelta(); };
    std::string error;
    const std::optional<long long> frames = window.Run(run, error);
    if (!frames) std::fprintf(stderr, "upfloat: %s\n", error.c_str());
    return frames;
}

// Headless frames until --frames are done, the replay or the autoplay ends or a stop is asked for.
long long RunHeadless(const CommandLine& opt, GameSession& session) {
    long long ran = 0;
    const InputReplay* replay = session.Replay();
    while (!stopRequested && (opt.frames == 0 || ran < opt.frames) &&
           !(session.Autoplay() && session.Autoplay()->Done()) && !(replay && replay->Finished())) {
        session.RunHeadlessFrame();
        ++ran;
    }
    return ran;
}

// Starts the game and plays it to its end; the session is over when this returns. None (with one
// line on stderr) when start-up or the window failed.
std::optional<RunEnd> Play(const CommandLine& opt, uint64_t seed,
                           const std::optional<std::filesystem::path>& dataFlag) {
    std::string startError;
    std::unique_ptr<GameSession> session = GameSession::Start(SessionSetup(opt, seed, dataFlag), startError);
    if (!session) {
        std::fprintf(stderr, "upfloat: %s\n", startError.c_str());
        return std::nullopt;
    }
    RunEnd end;
    if (GameWindow* window = session->Window()) {
        DebugLog::Log("running in a window with seed " + std::to_string(seed));
        const std::optional<long long> frames = RunWindow(opt, *session, *window);
        if (!frames) return std::nullopt;
        end.frames = *frames;
        session->FinishRecording();
        if (const std::optional<long long> missed = SeriesFrameMissed(opt, end.frames)) {
            std::fprintf(stderr,
                         "upfloat: --screenshot-at: the run ended after frame %lld, before frame %lld\n",
                         end.frames, *missed);
            end.ok = false;
        }
    } else {
        DebugLog::Log("running headless with seed " + std::to_string(seed));
        end.frames = RunHeadless(opt, *session);
        session->FinishRecording();
    }
    if (const AutoplayRunner* autoplay = session->Autoplay()) {
        if (!(autoplay->Done() && !autoplay->Stuck() && autoplay->AllWon())) end.ok = false;
        if (autoplay->Stuck()) std::fprintf(stderr, "upfloat: %s\n", autoplay->Fault().c_str());
    }
    return end;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine opt;
    if (const std::optional<int> status = ReadCommandLine(argc, argv, opt)) return *status;
    LogFile logFile;
    StartLog(opt, logFile);
    DeveloperTools::DebugMode = opt.dev;
    const uint64_t seed = opt.seed.value_or(ClockSeed());
    Random::Seed(seed);
    if (!UseContentRoot(opt)) return EXIT_FAILURE;
    if (opt.checkLevels)
        return CheckLevels(opt.checkLevelsDir.empty() ? LevelsFolder()
                                                      : std::filesystem::path(opt.checkLevelsDir));
    // Before the store, the sound device or any window: a broken course starts nothing.
    if (!InstallCourseFrom(LevelsFolder())) return EXIT_FAILURE;

    std::optional<std::filesystem::path> dataFlag;
    if (opt.dataDir) dataFlag = std::filesystem::path(*opt.dataDir);
    // From here every way out closes the sound and the store once.
    RunServices services(dataFlag);
    if (!PrepareSave(opt)) return EXIT_FAILURE;
    if (!opt.headless) services.OpenSound(std::make_unique<SdlAudioDevice>());
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    const std::optional<RunEnd> end = Play(opt, seed, dataFlag);
    services.Close();
    if (!end) return EXIT_FAILURE;
    std::printf("upfloat: ran %lld frames\n", end->frames);
    return end->ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
