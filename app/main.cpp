// upfloat: the game's one executable.

#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "app/game_session.h"
#include "content/level_schema.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_controller.h"
#include "game/services/developer_tools.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/engine/engine.h"
#include "platform/resources/resources.h"
#include "platform/store/player_store.h"
#include "platform/window/dev_overlay.h"
#include "platform/window/game_window.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) {
    stopRequested = 1;
}

struct Options {
    bool headless = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
    long long frames = 0;
    std::optional<uint64_t> seed;
    bool quiet = false;
    bool dev = false;
    std::optional<std::string> screenshot;
    int renderHeight = 0;
    bool headlessFallback = false;
    bool autoplay = false;
    std::string autoplayStyle;  // empty: the pilot
    int levels = 0;
    int firstLevel = 0;  // 0: where the save stands
};

// Not CLI11's NonNegativeNumber: it prints its bound as a 300-digit number, even for text that is
// no number at all, and lets a count too large for 64 bits through (the run then never ends).
const CLI::Validator FRAME_COUNT(
    [](std::string& text) -> std::string {
        long long value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc() || ptr != end || value < 0)
            return "expected a whole number of frames from 0 to " +
                   std::to_string(std::numeric_limits<long long>::max()) + ", got \"" + text + "\"";
        return {};
    },
    "NONNEGATIVE");

// CLI11 reads "-1" into an unsigned seed as 2^64 - 1 and clamps a seed past 64 bits; a seed is
// meant to repeat a run exactly, so anything but a plain 64-bit number is refused.
const CLI::Validator SEED(
    [](std::string& text) -> std::string {
        uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        if (ec != std::errc() || ptr != end)
            return "expected a whole number from 0 to " +
                   std::to_string(std::numeric_limits<uint64_t>::max()) + ", got \"" + text + "\"";
        return {};
    },
    "UINT64");

// A play style's name, or nothing (the pilot); any other word is refused with the list.
const CLI::Validator PLAY_STYLE(
    [](std::string& text) -> std::string {
        if (text.empty() || PlayStyleNamed(text)) return {};
        return "unknown play style \"" + text + "\"; the styles are " + PlayStyleNames();
    },
    "");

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

uint64_t ClockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    CLI::App cli{"Upfloat: float a character on a cluster of balloons along a short course."};
    CLI::Option* headlessFlag =
        cli.add_flag("--headless", opt.headless, "Run without a window or sound device, fixed 1/60 s frames");
    cli.add_option("--data-dir", opt.dataDir,
                   "Folder of the player's saved data (default: $UPFLOAT_DATA_DIR, $XDG_DATA_HOME/upfloat, "
                   "~/.local/share/upfloat)");
    cli.add_option("--content-dir", opt.contentDir,
                   "Folder of the game's content (default: the built content)");
    cli.add_option("--frames", opt.frames, "Stop after this many frames (0: run until interrupted)")
        ->check(FRAME_COUNT);
    cli.add_option("--seed", opt.seed, "Seed of the random source, so a run repeats exactly")->check(SEED);
    cli.add_flag("--quiet", opt.quiet, "Write nothing to the debug log");
    cli.add_flag("--dev", opt.dev,
                 "Developer mode: the developer tools and keyboard shortcuts act (in a window, start-up "
                 "waits for a tap on its confirmation button)");
    cli.add_option(
           "--screenshot", opt.screenshot,
           "Write a PNG of the picture after the last frame (--frames N, at least 1) and exit; frames "
           "are then a fixed 1/60 s")
        ->type_name("FILE")
        ->excludes(headlessFlag);
    cli.add_option("--render-height", opt.renderHeight,
                   "Pixels high the game renders at, 9:16 (default: the window's own); start-up lowers a "
                   "render wider than 800 pixels to 70 % of its width, 800 at least")
        ->check(CLI::Range(16, 4320));
    CLI::Option* autoplayFlag =
        cli.add_option("--autoplay", opt.autoplayStyle,
                       "Play the levels without a person, printing one line per finished level; exits 0 when "
                       "every level was won. STYLE: " +
                           PlayStyleNames() + " (default pilot)")
            ->expected(0, 1)
            ->type_name("[STYLE]")
            ->check(PLAY_STYLE)
            ->needs(headlessFlag);
    cli.add_option("--levels", opt.levels, "With --autoplay: stop after this many finished levels (0: never)")
        ->check(CLI::Range(0, 1000000))
        ->needs(autoplayFlag);
    cli.add_option("--first-level", opt.firstLevel,
                   "With --autoplay, from a fresh save: play from level N, as a player who has won the "
                   "levels before it")
        ->check(CLI::Range(1, 1000000))
        ->type_name("N")
        ->needs(autoplayFlag);
    cli.add_flag("--headless-fallback", opt.headlessFallback, "Run headless when no window can be made");
    std::string checkLevelsDir;
    CLI::Option* checkLevels =
        cli.add_option(
               "--check-levels", checkLevelsDir,
               "Check the level index and every level file of DIR (default: the content's levels) and exit")
            ->expected(0, 1)
            ->type_name("[DIR]");
    CLI11_PARSE(cli, argc, argv);
    opt.autoplay = autoplayFlag->count() > 0;

    if (opt.quiet) DebugLog::SetEnabled(false);
    DeveloperTools::DebugMode = opt.dev;
    const uint64_t seed = opt.seed.value_or(ClockSeed());
    Random::Seed(seed);

    if (opt.contentDir) {
        Resources::SetContentRoot(*opt.contentDir);
    } else if (const char* env = std::getenv("UPFLOAT_CONTENT_DIR"); env && *env) {
        Resources::SetContentRoot(env);
    }

    if (checkLevels->count() > 0)
        return CheckLevels(checkLevelsDir.empty() ? LevelsFolder() : std::filesystem::path(checkLevelsDir));

    // Before the store, the sound device or any window: a broken course starts nothing.
    if (!InstallCourseFrom(LevelsFolder())) return EXIT_FAILURE;

    std::optional<std::filesystem::path> dataFlag;
    if (opt.dataDir) dataFlag = std::filesystem::path(*opt.dataDir);
    PlayerStore::Install(PlayerStore::Open(dataFlag));
    if (opt.firstLevel > 0) {
        // Only a save with no progress: a player's own counter is never moved.
        if (Storage::LevelTotal.Value() != 0 || Storage::LevelAttempts.Value() != 0) {
            std::fprintf(stderr,
                         "upfloat: --first-level plays from a fresh save; this one has progress (%d won, %d "
                         "played)\n",
                         Storage::LevelTotal.Value(), Storage::LevelAttempts.Value());
            PlayerStore::Install(nullptr);
            return EXIT_FAILURE;
        }
        Storage::LevelTotal.SetValue(opt.firstLevel - 1);
    }

    if (!opt.headless) AudioSystem::Install(std::make_unique<SdlAudioDevice>());

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    long long ran = 0;
    bool autoplayWon = true;
    {
        SessionOptions setup;
        setup.headless = opt.headless;
        setup.headlessFallback = opt.headlessFallback && !opt.screenshot;
        setup.developer = opt.dev;
        setup.renderHeight = opt.renderHeight;
        setup.autoplay = opt.autoplay;
        setup.autoplayLevels = opt.levels;
        setup.autoplayStyle = PlayStyleNamed(opt.autoplayStyle).value_or(PlayStyle::Pilot);
        setup.autoplaySeed = seed;
        setup.autoplayLine = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
        setup.dataDir = dataFlag;
        if (opt.dev) setup.overlayHooks = DeveloperOverlayHooks();
        std::string startError;
        std::unique_ptr<GameSession> session = GameSession::Start(setup, startError);
        if (!session) {
            std::fprintf(stderr, "upfloat: %s\n", startError.c_str());
            AudioSystem::Shutdown();
            PlayerStore::Install(nullptr);
            return EXIT_FAILURE;
        }
        GameWindow* window = session->Window();
        if (window) {
            DebugLog::Log("running in a window with seed " + std::to_string(seed));
            WindowRunOptions run;
            run.frames = opt.frames;
            if (opt.screenshot) run.screenshot = std::filesystem::path(*opt.screenshot);
            run.stop = [] { return stopRequested != 0; };
            std::string error;
            const std::optional<long long> frames = window->Run(run, error);
            if (!frames) {
                std::fprintf(stderr, "upfloat: %s\n", error.c_str());
                session.reset();
                AudioSystem::Shutdown();
                PlayerStore::Get().Flush();
                PlayerStore::Install(nullptr);
                return EXIT_FAILURE;
            }
            ran = *frames;
        } else {
            DebugLog::Log("running headless with seed " + std::to_string(seed));
            while (!stopRequested && (opt.frames == 0 || ran < opt.frames) &&
                   !(session->Autoplay() && session->Autoplay()->Done())) {
                session->RunHeadlessFrame();
                ++ran;
            }
            if (const AutoplayRunner* autoplay = session->Autoplay()) {
                autoplayWon = autoplay->Done() && !autoplay->Stuck() && autoplay->AllWon();
                if (autoplay->Stuck()) std::fprintf(stderr, "upfloat: %s\n", autoplay->Fault().c_str());
            }
        }
    }
    AudioSystem::Shutdown();
    // Every write is already kept if the game is killed; this puts them on the disk, and closing
    // the store last leaves one complete file.
    PlayerStore::Get().Flush();
    PlayerStore::Install(nullptr);
    std::printf("upfloat: ran %lld frames\n", ran);
    return autoplayWon ? EXIT_SUCCESS : EXIT_FAILURE;
}
