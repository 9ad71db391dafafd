/*
 * Turns argv into a filled CommandLine, or into an exit status when the run should stop at once.
 * ReadCommandLine binds each flag to a field of opt, lets CLI11 parse with the validators defined
 * here, then checks what spans several flags or touches the disk: output files are tried with
 * CanWriteFile, picture frames are put in order, and a recording is loaded and its settings copied
 * over the fields. SeriesPicture and SeriesFrameMissed are asked about that same CommandLine and
 * rely on the sorted frame list it leaves.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "content/screen_visit.h"
#include "game/autoplay/play_styles.h"
#include "platform/input/input_recording.h"

#ifndef UPFLOAT_VERSION
// A build that does not define the macro calls itself "unknown", and TakeReplaySettings then
// compares a recording's version with that word.
#define UPFLOAT_VERSION "unknown"
#endif

namespace {

// Not CLI11's NonNegativeNumber: it prints its bound as a 300-digit number, even for text that is
// no number at all, and lets a count too large for 64 bits through (the run then never ends).
const CLI::Validator FRAME_COUNT(
    [](std::string& text) -> std::string {
        // A validator accepts by returning an empty string; anything else is the error text. It
        // sees the raw text before CLI11 converts it, and leaves it unchanged.
        long long value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // Three different refusals: ec catches text with no leading number and values past 64
        // bits, ptr short of end catches trailing text such as "12x", and the last test catches
        // "-1", which parses well as a signed number.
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
        // from_chars takes no minus sign for an unsigned type, so "-1" fails here as invalid text
        // instead of wrapping round.
        if (ec != std::errc() || ptr != end)
            return "expected a whole number from 0 to " +
                   std::to_string(std::numeric_limits<uint64_t>::max()) + ", got \"" + text + "\"";
        return {};
    },
    "UINT64");

// A frame a picture is taken after: the first frame is 1.
const CLI::Validator PICTURE_FRAME(
    [](std::string& text) -> std::string {
        long long value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), end, value);
        // Zero is refused as well as negatives, unlike in FRAME_COUNT, where 0 means no limit.
        if (ec != std::errc() || ptr != end || value < 1)
            return "expected a frame number from 1 to " +
                   std::to_string(std::numeric_limits<long long>::max()) + ", got \"" + text + "\"";
        return {};
    },
    "FRAME");

// A play style's name, or nothing (the pilot); any other word is refused with the list.
const CLI::Validator PLAY_STYLE(
    [](std::string& text) -> std::string {
        // Empty text has to pass because --autoplay may stand without a style; the field then
        // stays empty, which means the pilot.
        if (text.empty() || PlayStyleNamed(text)) return {};
        return "unknown play style \"" + text + "\"; the styles are " + PlayStyleNames();
    },
    "");

// A screen --open-screen knows; any other word is refused with the list.
const CLI::Validator OPEN_SCREEN(
    [](std::string& text) -> std::string {
        if (VisitedScreenNamed(text)) return {};
        return "unknown screen \"" + text + "\"; the screens are " + VisitedScreenNames();
    },
    "");

// Prints and returns the status rather than exiting, so ReadCommandLine can end with "return
// UsageError(...)" and the caller decides when the process stops.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "upfloat: %s\nRun with --help for more information.\n", message.c_str());
    return 2;
}

// Takes the run's settings from a checked recording into opt; why says what is missing or wrong.
bool TakeReplaySettings(const InputRecording& r, CommandLine& opt, std::string& why) {
    // Setting gives a pointer that is null when the recording lacks the key, so each result is
    // tested before it is read. The version comes first: the other settings are not looked at
    // unless the versions are equal, character for character.
    const std::string* game = r.Setting("game");
    if (game == nullptr || *game != UpfloatVersion()) {
        why = "recorded by upfloat " + (game ? *game : std::string("of unknown version")) + "; this is upfloat " +
              UpfloatVersion() + " (a replay plays only in the version that made it)";
        return false;
    }
    // Reads one whole-number setting and checks it against low and high, both included. out is
    // written only on success; on failure why names the key, so the caller can just return false.
    auto whole = [&](const char* key, long long low, long long high, long long& out) {
        const std::string* text = r.Setting(key);
        long long value = 0;
        const char* end = text ? text->data() + text->size() : nullptr;
        // The null test must come first, as the rest reads through text. The empty test is needed
        // too: from_chars on empty text stops at once with ptr equal to end, so "" would otherwise
        // count as 0.
        if (text == nullptr || std::from_chars(text->data(), end, value).ptr != end || text->empty() || value < low ||
            value > high) {
            why = std::string("its setting \"") + key + "\" is missing or out of range";
            return false;
        }
        out = value;
        return true;
    };
    const std::string* seedText = r.Setting("seed");
    uint64_t seed = 0;
    // The same empty-text case as in whole, which cannot be used here because its long long does
    // not reach the upper half of the unsigned seeds.
    if (seedText == nullptr || seedText->empty() ||
        std::from_chars(seedText->data(), seedText->data() + seedText->size(), seed).ptr !=
            seedText->data() + seedText->size()) {
        why = "its setting \"seed\" is missing or not a 64-bit number";
        return false;
    }
    long long window = 0, dev = 0;
    // The || stops at the first setting that fails, so why keeps the message for that one.
    if (!whole("window", 0, 1, window) || !whole("dev", 0, 1, dev)) return false;
    // From here opt is changed even if the autoplay settings below turn out bad, so a caller must
    // not use opt after false.
    opt.seed = seed;
    opt.dev = dev != 0;
    opt.replayedInWindow = window != 0;
    // The presence of this setting is what marks an autoplay recording. Without it the levels
    // settings are not read and the fields keep their values.
    if (const std::string* style = r.Setting("autoplay")) {
        if (!PlayStyleNamed(*style)) {
            why = "its autoplay style \"" + *style + "\" is not one of " + PlayStyleNames();
            return false;
        }
        long long levels = 0, first = 0;
        // first-level may be 0 here, though --first-level starts at 1: 0 is the field's default
        // and means the run began where the save stood. The upper bound of 1000000 also keeps the
        // casts to int below from losing anything.
        if (!whole("levels", 0, 1000000, levels) || !whole("first-level", 0, 1000000, first)) return false;
        opt.autoplay = true;
        opt.autoplayStyle = *style;
        opt.levels = static_cast<int>(levels);
        opt.firstLevel = static_cast<int>(first);
    }
    return true;
}

}  // namespace

const char* UpfloatVersion() {
    return UPFLOAT_VERSION;
}

bool CanWriteFile(const std::filesystem::path& path, std::string& why) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        why = "it is a folder";
        return false;
    }
    // Must be known before fopen, which makes a missing file: it picks the mode and decides
    // whether the file is removed afterwards. "ab" leaves the contents of an existing file alone,
    // where "wb" would empty it.
    const bool existed = std::filesystem::exists(path, ec);
    std::FILE* file = std::fopen(path.c_str(), existed ? "ab" : "wb");
    if (file == nullptr) {
        // errno is read straight after the failed fopen, before another call can change it.
        why = std::strerror(errno);
        return false;
    }
    std::fclose(file);
    if (!existed) std::filesystem::remove(path, ec);
    return true;
}

std::optional<std::filesystem::path> SeriesPicture(const CommandLine& line, long long frame) {
    if (!line.screenshotDir || frame < 1) return std::nullopt;
    // With screenshotEvery 30 this holds for frames 30, 60, 90 and so on. The test for above 0
    // also guards the remainder against division by zero.
    const bool every = line.screenshotEvery > 0 && frame % line.screenshotEvery == 0;
    // binary_search needs screenshotAt in ascending order, which ReadCommandLine sees to.
    if (!every && !std::binary_search(line.screenshotAt.begin(), line.screenshotAt.end(), frame))
        return std::nullopt;
    // The longest name is 29 characters: 6 of prefix, 19 digits of the largest long long and 4 of
    // ending. Frame 90 gives frame-000090.png; a number of seven digits or more is written whole.
    char name[40];
    std::snprintf(name, sizeof name, "frame-%06lld.png", frame);
    return std::filesystem::path(*line.screenshotDir) / name;
}

std::optional<long long> SeriesFrameMissed(const CommandLine& line, long long frames) {
    // back() is the largest frame because the list is sorted. With frames 10 and 50 asked for, a
    // run of 30 frames gives 50, and a run of exactly 50 gives nothing.
    if (line.screenshotAt.empty() || line.screenshotAt.back() <= frames) return std::nullopt;
    return line.screenshotAt.back();
}

std::optional<std::filesystem::path> ContentBesideExecutable(const std::filesystem::path& executable) {
    // For /opt/game/bin/upfloat the candidates are /opt/game/share/upfloat/content, then
    // /opt/game/content. The first holding a levels folder wins, so a content folder without one
    // is passed over.
    const std::filesystem::path bin = executable.parent_path();
    std::error_code ec;
    for (const std::filesystem::path& candidate :
         {bin.parent_path() / "share" / "upfloat" / "content", bin.parent_path() / "content"})
        if (std::filesystem::is_directory(candidate / "levels", ec)) return candidate;
    return std::nullopt;
}

std::optional<int> ReadCommandLine(int argc, const char* const* argv, CommandLine& opt) {
    CLI::App cli{"Upfloat: float a character on a cluster of balloons along a short course."};
    cli.name("upfloat");
    cli.set_version_flag("--version", std::string("upfloat ") + UpfloatVersion(),
                         "Print the version and exit");
    CLI::Option* headlessFlag =
        cli.add_flag("--headless", opt.headless, "Run without a window or sound device, fixed 1/60 s frames");
    CLI::Option* dataDirOption = cli.add_option(
        "--data-dir", opt.dataDir,
        "Folder of the player's saved data (default: $UPFLOAT_DATA_DIR, $XDG_DATA_HOME/upfloat, "
        "~/.local/share/upfloat)");
    cli.add_option("--content-dir", opt.contentDir,
                   "Folder of the game's content (default: $UPFLOAT_CONTENT_DIR, else the content beside "
                   "the executable)");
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
    CLI::Option* everyOption =
        cli.add_option("--screenshot-every", opt.screenshotEvery,
                       "With --screenshot-dir: write a PNG of the picture after every Nth frame; frames are "
                       "then a fixed 1/60 s")
            ->type_name("N")
            ->check(PICTURE_FRAME)
            ->excludes(headlessFlag);
    CLI::Option* atOption =
        cli.add_option(
               "--screenshot-at", opt.screenshotAt,
               "With --screenshot-dir: write a PNG of the picture after each of these frames (F1,F2,...); "
               "frames are then a fixed 1/60 s")
            ->type_name("F1,F2,...")
            ->delimiter(',')
            ->check(PICTURE_FRAME)
            ->excludes(headlessFlag);
    CLI::Option* dirOption =
        cli.add_option("--screenshot-dir", opt.screenshotDir,
                       "Folder the pictures of --screenshot-every and --screenshot-at go to, as "
                       "frame-NNNNNN.png (made when missing)")
            ->type_name("DIR");
    // The range applies only to a height that is given; without the flag the field stays 0, which
    // means the window's own.
    cli.add_option("--render-height", opt.renderHeight,
                   "Pixels high the game renders at, 9:16 (default: the window's own); start-up lowers a "
                   "render wider than 800 pixels to 70 % of its width, 800 at least")
        ->check(CLI::Range(16, 4320));
    CLI::Option* autoplayFlag =
        cli.add_option(
               "--autoplay", opt.autoplayStyle,
               "Play the levels without a person (headless or in the window), printing one line per finished "
               "level; exits 0 when every level was won. STYLE: " +
                   PlayStyleNames() + " (default pilot)")
            ->expected(0, 1)
            ->type_name("[STYLE]")
            ->check(PLAY_STYLE);
    cli.add_option("--levels", opt.levels, "With --autoplay: stop after this many finished levels (0: never)")
        ->check(CLI::Range(0, 1000000))
        ->needs(autoplayFlag);
    cli.add_option("--first-level", opt.firstLevel,
                   "With --autoplay, from a fresh save: play from level N, as a player who has won the "
                   "levels before it")
        ->check(CLI::Range(1, 1000000))
        ->type_name("N")
        ->needs(autoplayFlag);
    cli.add_option("--open-screen", opt.openScreen,
                   "For pictures of a screen, on a save of its own: once the first level stands, open SCREEN "
                   "and play it through (shop: a roll, topping the gems up to its price; settings: the "
                   "switches off and on; chests: three keys, three chests). SCREEN: " +
                       VisitedScreenNames())
        ->type_name("SCREEN")
        ->check(OPEN_SCREEN)
        ->needs(dataDirOption);
    cli.add_flag("--headless-fallback", opt.headlessFallback, "Run headless when no window can be made");
    CLI::Option* checkLevels =
        cli.add_option(
               "--check-levels", opt.checkLevelsDir,
               "Check the level index and every level file of DIR (default: the content's levels) and exit")
            ->expected(0, 1)
            ->type_name("[DIR]");
    // An option named by text is looked up as excludes runs, so --open-screen has to be added
    // above this point. The same holds for the names in --replay's list.
    CLI::Option* recordOption =
        cli.add_option("--record", opt.record,
                       "Write the run's seed, flags and every input event with its frame to FILE, as the run "
                       "goes (--replay plays it again)")
            ->type_name("FILE")
            ->excludes("--open-screen");
    // Most of the excluded flags set fields that TakeReplaySettings fills from the recording, so a
    // value typed beside --replay would be overwritten.
    CLI::Option* replayOption =
        cli.add_option("--replay", opt.replay,
                       "Play the run recorded in FILE again, with its seed, flags, input and frame times "
                       "(headless or in a window)")
            ->type_name("FILE")
            ->excludes(recordOption)
            ->excludes(autoplayFlag)
            ->excludes("--seed")
            ->excludes("--dev")
            ->excludes("--levels")
            ->excludes("--first-level")
            ->excludes("--open-screen");
    cli.add_flag("--replay-cut-short", opt.replayCutShort,
                 "With --replay: also play a recording without its end line (a run that was killed or died)")
        ->needs(replayOption);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // The help and version requests derive from ParseError, so their handlers must stand
        // before its own; otherwise --help would end as a usage error with status 2.
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        return UsageError(e.what());
    }
    // Counted, because the style is empty both for a bare --autoplay and for none at all. This
    // must stay above the replay block: --autoplay cannot be given with --replay, so setting it
    // later would clear the autoplay a recording turned on.
    opt.autoplay = autoplayFlag->count() > 0;
    opt.checkLevels = checkLevels->count() > 0;
    if (opt.screenshot) {
        // Found out now, not after the run it was meant to picture.
        std::string why;
        if (opt.screenshot->empty()) return UsageError("--screenshot: no file named");
        if (!CanWriteFile(*opt.screenshot, why))
            return UsageError("--screenshot: cannot write " + *opt.screenshot + ": " + why);
    }
    const bool series = everyOption->count() > 0 || atOption->count() > 0;
    // Either of the two flags is enough, which needs() on --screenshot-dir could not say, so the
    // pairing is checked by hand in both directions.
    if (series && dirOption->count() == 0)
        return UsageError("--screenshot-every and --screenshot-at need --screenshot-dir");
    if (!series && dirOption->count() > 0)
        return UsageError("--screenshot-dir needs --screenshot-every or --screenshot-at");
    if (series) {
        // "30,10,30" becomes 10, 30. unique drops only neighbouring repeats, so the sort has to
        // come first.
        std::sort(opt.screenshotAt.begin(), opt.screenshotAt.end());
        opt.screenshotAt.erase(std::unique(opt.screenshotAt.begin(), opt.screenshotAt.end()),
                               opt.screenshotAt.end());
        // --frames 0 sets no last frame, so nothing can lie past it. As the list is sorted,
        // testing its last entry covers them all.
        if (opt.frames > 0 && !opt.screenshotAt.empty() && opt.screenshotAt.back() > opt.frames)
            return UsageError("--screenshot-at: frame " + std::to_string(opt.screenshotAt.back()) +
                              " is past the run's last frame (--frames " + std::to_string(opt.frames) + ")");
        // The folder is made and tried now, with the series' first name, not after the run.
        const std::string& dir = *opt.screenshotDir;
        if (dir.empty()) return UsageError("--screenshot-dir: no folder named");
        std::error_code ec;
        if (std::filesystem::exists(dir, ec) && !std::filesystem::is_directory(dir, ec))
            return UsageError("--screenshot-dir: " + dir + " is not a folder");
        std::filesystem::create_directories(dir, ec);
        if (ec) return UsageError("--screenshot-dir: cannot make " + dir + ": " + ec.message());
        // Finds the earliest picture of the series: every 30 with frames 10 and 45 gives 10, every
        // 30 with 45 alone gives 30. front() is reached only when no interval was given, and then
        // the series comes from --screenshot-at.
        long long first = opt.screenshotEvery > 0 ? opt.screenshotEvery : opt.screenshotAt.front();
        if (!opt.screenshotAt.empty()) first = std::min(first, opt.screenshotAt.front());
        std::string why;
        // The dereference relies on first being a frame of the series and on the folder being set,
        // both settled above.
        if (!CanWriteFile(*SeriesPicture(opt, first), why))
            return UsageError("--screenshot-dir: cannot write in " + dir + ": " + why);
    }
    if (opt.record) {
        std::string why;
        if (opt.record->empty()) return UsageError("--record: no file named");
        if (!CanWriteFile(*opt.record, why)) return UsageError("--record: cannot write " + *opt.record + ": " + why);
    }
    // Comes last so that the recording's settings have the final word over the fields.
    if (opt.replay) {
        std::string why;
        std::optional<InputRecording> recording = InputRecording::Load(*opt.replay, why, opt.replayCutShort);
        if (!recording) return UsageError("--replay: " + *opt.replay + ": " + why);
        if (!TakeReplaySettings(*recording, opt, why)) return UsageError("--replay: " + *opt.replay + ": " + why);
        // The settings are copied out before the recording is moved from. It is shared and const,
        // so copies of the CommandLine refer to one recording that none of them can change through
        // this pointer.
        opt.replayed = std::make_shared<const InputRecording>(std::move(*recording));
    }
    return std::nullopt;
}
