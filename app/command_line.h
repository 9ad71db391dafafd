#pragma once
// The executable's flags: what a run was asked for, read and checked before anything is opened.
//
// A usage error (an unknown flag, a --screenshot file or --screenshot-dir folder that cannot be
// written, a listed picture frame past --frames) exits 2 with one line starting "upfloat: ". The
// content is --content-dir, else $UPFLOAT_CONTENT_DIR, else found from the executable
// (share/upfloat/content of an installed tree, content/ of a build tree); the data folder is
// DataFolder's. A run's exit status: 0, or with --autoplay 0 only when every level played was won;
// 1 for a fault (a window or GL failure, a stuck autoplay, the levels refused).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct InputRecording;

struct CommandLine {
    bool headless = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> contentDir;
    long long frames = 0;
    std::optional<uint64_t> seed;
    bool quiet = false;
    bool dev = false;
    std::optional<std::string> screenshot;
    /// A series of pictures in screenshotDir: after every screenshotEvery-th frame (0: none) and
    /// after each frame of screenshotAt (sorted, without repeats, each within --frames).
    long long screenshotEvery = 0;
    std::vector<long long> screenshotAt;
    std::optional<std::string> screenshotDir;
    int renderHeight = 0;
    bool headlessFallback = false;
    bool autoplay = false;
    std::string autoplayStyle;  // empty: the pilot
    int levels = 0;
    int firstLevel = 0;  // 0: where the save stands
    /// --open-screen: the screen opened and played through once the first level stands.
    std::optional<std::string> openScreen;
    bool checkLevels = false;
    std::string checkLevelsDir;  // empty: the content's levels
    std::optional<std::string> record;
    std::optional<std::string> replay;
    bool replayCutShort = false;
    /// The --replay file, read and checked; the settings it holds (seed, autoplay, levels, first
    /// level, developer mode) are already in the fields above.
    std::shared_ptr<const InputRecording> replayed;
    /// The recording was made in a window (it decides start-up's confirmation button).
    bool replayedInWindow = false;
};

/// The game's version, as --version prints it.
const char* UpfloatVersion();

/// Reads argv into line. Returns an exit status when the run ends here: 0 after --help or
/// --version (printed on stdout), 2 after a usage error (one line on stderr starting
/// "upfloat: ", then a hint at --help), including a --screenshot or --record file that cannot be
/// written, a --screenshot-dir that cannot be made or written in (it is made when missing), and a
/// --replay file that cannot be played (damaged, of another format or version).
std::optional<int> ReadCommandLine(int argc, const char* const* argv, CommandLine& line);

/// The picture of frame (from 1) in the series the flags ask for, or nothing when the series
/// has none of it: <dir>/frame-NNNNNN.png, the number padded to six digits so names sort.
std::optional<std::filesystem::path> SeriesPicture(const CommandLine& line, long long frame);
/// The last frame of --screenshot-at the run had not reached after frames frames, if any.
std::optional<long long> SeriesFrameMissed(const CommandLine& line, long long frames);

/// Whether a file can be written at path without leaving anything behind: an existing file is
/// opened for appending, a missing one is made and removed again. why says what stands in the way.
bool CanWriteFile(const std::filesystem::path& path, std::string& why);

/// Where the game's content is when no flag or $UPFLOAT_CONTENT_DIR says: beside the executable,
/// in share/upfloat/content of an installed tree or content/ of a build tree. Empty when
/// neither is there.
std::optional<std::filesystem::path> ContentBesideExecutable(const std::filesystem::path& executable);
