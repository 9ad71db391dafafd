// upfloat in a browser: the executable's start-up with the browser owning the frame loop.
//
// The page (web/index.html, web/pre.js) mounts the player's saved data at /data from the
// browser's storage before this runs and writes it back after every frame that changed it; the
// content is packed at /content. The page's address may ask for a test run:
//   ?autoplay[=STYLE]&levels=N&seed=N   the autoplay plays headless, one line per level, and
//                                        "upfloat: autoplay won" or "... lost" at the end
//   ?dev                                 developer mode
// Anything else in the address is ignored.
//
// Where the browser differs, one place each: this file hands GameWindow::Step to
// emscripten_set_main_loop and main returns; web/pre.js keeps /data in IndexedDB, written back in
// one transaction after each frame that changed a file and when the tab hides (after
// upfloat_web_away flushed the store), so a tab closed mid-write keeps the previous state; the
// music is an Ogg decoded whole (the build has no threads to stream with); a hidden tab runs no
// frame and holds the sound. scripts/build-web builds it all from Debian's packages.

#include <emscripten/emscripten.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/game_session.h"
#include "content/level_schema.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/services/developer_tools.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/sdl_audio_device.h"
#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/engine/engine.h"
#include "platform/store/player_store.h"
#include "platform/window/game_window.h"

namespace {

constexpr const char* kDataDir = "/data";

struct PageOptions {
    bool autoplay = false;
    std::string style;
    int levels = 0;
    std::optional<uint64_t> seed;
    bool dev = false;
};

// The value of key in the page's query string ("" for a bare key), or nothing.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key) {
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        if (pair.substr(0, eq) == key)
            return std::string(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

template <class T>
std::optional<T> Number(const std::string& text) {
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

PageOptions ReadPageOptions() {
    PageOptions o;
    const char* raw = emscripten_run_script_string("window.location.search");
    const std::string query = raw ? raw : "";
    if (auto style = QueryValue(query, "autoplay")) {
        o.autoplay = true;
        if (PlayStyleNamed(*style))
            o.style = *style;
        else if (!style->empty())
            std::printf("upfloat: unknown play style \"%s\"; the styles are %s\n", style->c_str(),
                        PlayStyleNames().c_str());
    }
    if (auto levels = QueryValue(query, "levels"))
        if (auto n = Number<int>(*levels); n && *n >= 0 && *n <= 1000) o.levels = *n;
    if (auto seed = QueryValue(query, "seed")) o.seed = Number<uint64_t>(*seed);
    o.dev = QueryValue(query, "dev").has_value();
    return o;
}

// Everything the run holds; the browser calls Turn once per display frame until the run ends.
struct WebRun {
    std::unique_ptr<GameSession> session;  // owns the engine
    WindowRunOptions window;
    bool autoplay = false;
    bool ended = false;
};
WebRun* run = nullptr;

void End(bool ok) {
    run->ended = true;
    emscripten_cancel_main_loop();
    run->session.reset();
    AudioSystem::Shutdown();
    // The page writes the data folder back once the frame has returned.
    PlayerStore::Get().Flush();
    std::printf("upfloat: the run ended%s\n", ok ? "" : " with an error");
    std::fflush(stdout);
}

void Turn(void*) {
    if (run == nullptr || run->ended) return;
    if (run->autoplay) {
        // Headless frames of 1/60 s, as many as fit in a display frame: the autoplay needs no
        // picture, only the game's rules as the browser runs them.
        const double until = emscripten_get_now() + 12.0;
        AutoplayRunner* autoplay = run->session->Autoplay();
        while (emscripten_get_now() < until && !(autoplay && autoplay->Done())) {
            run->session->RunHeadlessFrame();
            autoplay = run->session->Autoplay();
        }
        if (autoplay && autoplay->Done()) {
            const bool won = !autoplay->Stuck() && autoplay->AllWon();
            if (autoplay->Stuck()) std::printf("upfloat: %s\n", autoplay->Fault().c_str());
            std::printf("upfloat: autoplay %s\n", won ? "won" : "lost");
            End(true);
        }
        return;
    }
    std::string error;
    const WindowStep step = run->session->Window()->Step(run->window, error);
    if (step == WindowStep::Failed) {
        std::printf("upfloat: %s\n", error.c_str());
        End(false);
    } else if (step == WindowStep::Finished) {
        End(true);
    }
}

}  // namespace

// Called by the page when the tab is hidden or closed: while it is away no frame runs, so the
// sound holds and what the player did is put in the store's file for the page to keep.
extern "C" EMSCRIPTEN_KEEPALIVE void upfloat_web_away(int away) {
    if (run == nullptr || run->ended) return;
    if (AudioSystem* audio = AudioSystem::CurrentOrNull()) audio->Device().SetPaused(away != 0);
    if (away) PlayerStore::Get().Flush();
}

int main() {
    const PageOptions page = ReadPageOptions();
    DeveloperTools::DebugMode = page.dev;
    const uint64_t seed = page.seed.value_or(static_cast<uint64_t>(emscripten_get_now() * 1000.0));
    Random::Seed(seed);

    if (!InstallCourseFrom(LevelsFolder())) return 1;
    PlayerStore::Install(PlayerStore::Open(std::filesystem::path(kDataDir)));
    if (!page.autoplay) AudioSystem::Install(std::make_unique<SdlAudioDevice>());

    run = new WebRun();
    run->autoplay = page.autoplay;
    SessionOptions setup;
    setup.headless = page.autoplay;
    setup.developer = page.dev;
    setup.autoplay = page.autoplay;
    setup.autoplayLevels = page.levels;
    setup.autoplayStyle = PlayStyleNamed(page.style).value_or(PlayStyle::Pilot);
    setup.autoplaySeed = seed;
    setup.autoplayLine = PrintLevelLine;
    setup.dataDir = std::filesystem::path(kDataDir);
    std::string error;
    run->session = GameSession::Start(setup, error);
    if (!run->session) {
        std::printf("upfloat: %s\n", error.c_str());
        run->ended = true;
        return 1;
    }
    DebugLog::Log(std::string("running in the browser") + (page.autoplay ? " (autoplay)" : "") +
                  " with seed " + std::to_string(seed));
    // The browser calls Turn at its display rate; main returns and the run lives on.
    emscripten_set_main_loop_arg(Turn, nullptr, 0, false);
    return 0;
}
