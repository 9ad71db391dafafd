// The upfloat executable as a player or a script starts it: flags it refuses must say what is
// wrong in a line one can read. Runs the built binary next to this test's build folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "game/data/storage.h"
#include "platform/store/player_store.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// <build>/tests/test_app_cli -> <build>/app/upfloat
fs::path Upfloat() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "upfloat";
}

struct Outcome {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// environment: NAME=value words the game starts with.
Outcome RunUpfloat(const std::string& arguments, const std::string& environment = "") {
    Outcome run;
    // A flag read wrongly can leave the game running for good: a hang must fail, not stall.
    const std::string command =
        "env " + environment + " timeout -s KILL 20 " + Upfloat().string() + " " + arguments + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class UpfloatFlags : public testing::Test {
  protected:
    void SetUp() override {
        if (!fs::exists(Upfloat())) GTEST_SKIP() << "build the upfloat target first: " << Upfloat();
    }
};

TEST_F(UpfloatFlags, ABadNumberIsRefusedInOneReadableLine) {
    const struct {
        const char* flag;
        const char* value;
    } cases[] = {
        {"--frames", "abc"},
        {"--frames", "-3"},
        {"--frames", "2.5"},
        {"--frames", "99999999999999999999"},
        // A seed that does not fit 64 bits must not turn into the largest one.
        {"--seed", "-1"},
        {"--seed", "18446744073709551616"},
        {"--seed", "abc"},
        {"--seed", "+5"},
    };
    for (const auto& [flag, value] : cases) {
        SCOPED_TRACE(std::string(flag) + " " + value);
        TempDir data;
        // A bounded run, so a value taken by mistake ends the run instead of hanging it.
        const std::string bound = std::string(flag) == "--frames" ? "" : " --frames 1";
        const Outcome run = RunUpfloat("--headless" + bound + " --data-dir " + data.Path().string() + " " +
                                       flag + " " + value);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_THAT(run.output, testing::HasSubstr(flag));
        EXPECT_THAT(run.output, testing::HasSubstr(value));
        EXPECT_THAT(run.output, testing::Not(testing::HasSubstr("ran ")));
        const std::string firstLine = run.output.substr(0, run.output.find('\n'));
        EXPECT_LT(firstLine.size(), 160u) << firstLine;
        EXPECT_FALSE(fs::exists(data / "player.db")) << "refused before anything was opened";
    }
}

TEST_F(UpfloatFlags, AnUnknownPlayStyleIsRefusedWithTheStylesThereAre) {
    TempDir data;
    const Outcome run =
        RunUpfloat("--headless --autoplay sideways --levels 1 --data-dir " + data.Path().string());
    EXPECT_NE(run.exitCode, 0);
    EXPECT_THAT(run.output, testing::HasSubstr("--autoplay"));
    EXPECT_THAT(run.output, testing::HasSubstr("\"sideways\""));
    EXPECT_THAT(run.output, testing::HasSubstr("pilot, greedy, steady, noisy, still"));
    EXPECT_THAT(run.output, testing::Not(testing::HasSubstr("ran ")));
    EXPECT_FALSE(fs::exists(data / "player.db")) << "refused before anything was opened";
}

// --first-level moves the level counter, so it is only for a save that has not been played: a
// player's own progress is never moved.
TEST_F(UpfloatFlags, FirstLevelIsRefusedOnASaveWithProgressAndWithoutAutoplay) {
    TempDir played;
    {
        ScopedPlayerStore store(PlayerStore::Open(played.Path()));
        Storage::LevelTotal.SetValue(4);
        Storage::LevelAttempts.SetValue(6);
        PlayerStore::Get().Flush();
    }
    const Outcome onProgress =
        RunUpfloat("--headless --autoplay --levels 1 --first-level 9 --data-dir " + played.Path().string());
    EXPECT_NE(onProgress.exitCode, 0);
    EXPECT_THAT(onProgress.output, testing::HasSubstr("--first-level plays from a fresh save"));
    EXPECT_THAT(onProgress.output, testing::Not(testing::HasSubstr("ran ")));
    {
        ScopedPlayerStore store(PlayerStore::Open(played.Path()));
        EXPECT_EQ(Storage::LevelTotal.Value(), 4) << "the counter is as the player left it";
    }

    TempDir fresh;
    for (const char* flags :
         {"--headless --frames 1 --first-level 3", "--headless --autoplay --first-level 0"}) {
        const Outcome run = RunUpfloat(std::string(flags) + " --data-dir " + fresh.Path().string());
        EXPECT_NE(run.exitCode, 0) << flags;
        EXPECT_THAT(run.output, testing::HasSubstr("--first-level")) << flags;
        EXPECT_FALSE(fs::exists(fresh / "player.db")) << flags;
    }
}

TEST_F(UpfloatFlags, AHeadlessRunStopsAfterItsFramesAndKeepsItsStore) {
    TempDir data;
    const Outcome run = RunUpfloat("--headless --frames 60 --data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("ran 60 frames"));
    EXPECT_TRUE(fs::exists(data / "player.db"));
}

TEST_F(UpfloatFlags, TheLargestSeedIsTakenAsGiven) {
    TempDir data;
    const Outcome run =
        RunUpfloat("--headless --frames 1 --seed 18446744073709551615 --data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, testing::HasSubstr("seed 18446744073709551615"));
}

TEST_F(UpfloatFlags, AHeadlessRunStartsThroughTheThreeScenesAndOnlyADevelopersLogGoesOn) {
    TempDir data;
    const Outcome player = RunUpfloat("--headless --frames 60 --data-dir " + data.Path().string());
    EXPECT_EQ(player.exitCode, 0) << player.output;
    EXPECT_THAT(player.output, testing::HasSubstr("Resolution change ended. Loading InitialScene"));
    // The main scene's pools log as they load; a player's run is silent from the initial scene on.
    EXPECT_THAT(player.output, testing::Not(testing::HasSubstr("Loaded MenuPoolPrefabs")));

    const Outcome developer = RunUpfloat("--headless --dev --frames 60 --data-dir " + data.Path().string());
    EXPECT_EQ(developer.exitCode, 0) << developer.output;
    EXPECT_THAT(developer.output, testing::HasSubstr("Loaded MenuPoolPrefabs"));
}

// A script tells a mistake in how it called the game (status 2, the game's name first) from a run
// that failed.
TEST_F(UpfloatFlags, AUsageErrorExitsWithTwoAndNamesTheGame) {
    TempDir data;
    for (const char* flags : {"--no-such-flag", "--frames abc", "--autoplay nosuchstyle", "--levels 2",
                              "--render-height 3", "--headless --screenshot x.png", "stray"}) {
        SCOPED_TRACE(flags);
        const Outcome run = RunUpfloat(std::string(flags) + " --data-dir " + data.Path().string());
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_EQ(run.output.rfind("upfloat: ", 0), 0u) << run.output;
        EXPECT_FALSE(fs::exists(data / "player.db"));
    }
}

TEST_F(UpfloatFlags, VersionAndHelpExitAtOnceWithSuccess) {
    const Outcome version = RunUpfloat("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.output, testing::MatchesRegex("upfloat [0-9]+\\.[0-9]+\\.[0-9]+\n"));
    const Outcome help = RunUpfloat("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.output, testing::HasSubstr("--version"));
}

// A picture the run cannot write is refused before the run, not found out after it; an existing
// file that can be written is left as it was until the picture replaces it.
TEST_F(UpfloatFlags, AScreenshotThatCannotBeWrittenFailsAtStart) {
    TempDir data;
    const std::string folder = data.Path().string();
    for (const std::string& target : {folder + "/missing/shot.png", folder, std::string("/proc/shot.png")}) {
        SCOPED_TRACE(target);
        const Outcome run = RunUpfloat("--screenshot " + target + " --frames 1 --data-dir " + folder);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_THAT(run.output, testing::HasSubstr("upfloat: --screenshot: cannot write " + target));
        EXPECT_FALSE(fs::exists(data / "player.db"));
    }
    std::string why;
    const fs::path fresh = data / "fresh.png";
    EXPECT_TRUE(CanWriteFile(fresh, why)) << why;
    EXPECT_FALSE(fs::exists(fresh)) << "the probe leaves nothing behind";
}

// A series of pictures that cannot be made is refused before anything runs: the flags that go
// together, the frames, and the folder (made when missing, but never in place of a file).
TEST_F(UpfloatFlags, APictureSeriesThatCannotBeMadeFailsAtStart) {
    TempDir data;
    const std::string folder = data.Path().string();
    const std::string file = folder + "/a-file";
    std::ofstream(file) << "not a folder";
    const struct {
        std::string flags, says;
    } cases[] = {
        {"--screenshot-every 5 --frames 10", "need --screenshot-dir"},
        {"--screenshot-at 5 --frames 10", "need --screenshot-dir"},
        {"--screenshot-dir " + folder + "/shots --frames 10", "needs --screenshot-every or --screenshot-at"},
        {"--screenshot-at 0 --screenshot-dir " + folder + "/shots", "--screenshot-at"},
        {"--screenshot-at 3,x --screenshot-dir " + folder + "/shots", "--screenshot-at"},
        {"--screenshot-every 0 --screenshot-dir " + folder + "/shots", "--screenshot-every"},
        {"--headless --screenshot-every 5 --screenshot-dir " + folder + "/shots", "--headless"},
        {"--screenshot-at 5,20 --frames 10 --screenshot-dir " + folder + "/shots", "frame 20 is past"},
        {"--screenshot-every 2 --screenshot-dir " + file, file + " is not a folder"},
        {"--screenshot-every 2 --screenshot-dir " + file + "/shots", "cannot make " + file + "/shots"},
        {"--screenshot-every 2 --screenshot-dir /proc", "cannot write in /proc"},
    };
    for (const auto& [flags, says] : cases) {
        SCOPED_TRACE(flags);
        const Outcome run = RunUpfloat(flags + " --data-dir " + folder);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_EQ(run.output.rfind("upfloat: ", 0), 0u) << run.output;
        EXPECT_THAT(run.output, testing::HasSubstr(says));
        EXPECT_FALSE(fs::exists(data / "player.db")) << "the run began";
        EXPECT_FALSE(fs::exists(data / "shots")) << "a refused series made its folder";
    }
}

// Frames of a series: every Nth and the listed ones, in order, once each, named so they sort.
TEST_F(UpfloatFlags, APictureSeriesNamesEveryNthAndTheListedFrames) {
    CommandLine line;
    const char* argv[] = {"upfloat", "--screenshot-every", "4",   "--screenshot-at",
                          "9,1,9,3", "--screenshot-dir",   "/tmp"};
    ASSERT_EQ(ReadCommandLine(7, argv, line), std::nullopt);
    EXPECT_EQ(line.screenshotAt, (std::vector<long long>{1, 3, 9}));
    std::vector<std::string> named;
    for (long long frame = 0; frame <= 12; ++frame)
        if (const auto picture = SeriesPicture(line, frame)) named.push_back(picture->filename().string());
    EXPECT_EQ(named, (std::vector<std::string>{"frame-000001.png", "frame-000003.png", "frame-000004.png",
                                               "frame-000008.png", "frame-000009.png", "frame-000012.png"}));
    EXPECT_EQ(SeriesFrameMissed(line, 9), std::nullopt);
    EXPECT_EQ(SeriesFrameMissed(line, 8), 9);
}

// A window run with a series leaves exactly the pictures asked for, each one the render's size.
TEST_F(UpfloatFlags, AWindowRunLeavesExactlyThePicturesOfItsSeries) {
    TempDir data;
    const fs::path shots = data / "shots";
    const Outcome run = RunUpfloat(
        "--screenshot-at 7,1,3,3 --screenshot-every 5 --frames 11 --render-height 64 "
        "--screenshot-dir " +
            shots.string() + " --data-dir " + data.Path().string(),
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    if (run.exitCode != 0 && run.output.find("window") != std::string::npos)
        GTEST_SKIP() << "no offscreen GL here: " << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(shots)) {
        left.push_back(entry.path().filename().string());
        std::ifstream png(entry.path(), std::ios::binary);
        std::array<unsigned char, 24> head{};
        png.read(reinterpret_cast<char*>(head.data()), head.size());
        const auto word = [&](int at) {
            return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
        };
        EXPECT_EQ(head[1], 'P') << entry.path();
        EXPECT_EQ(word(16), 36) << entry.path();
        EXPECT_EQ(word(20), 64) << entry.path();
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"frame-000001.png", "frame-000003.png", "frame-000005.png",
                                              "frame-000007.png", "frame-000010.png"}));
}

// A player's run keeps its warnings and errors, on stderr and in the log file of the state folder.
TEST_F(UpfloatFlags, APlayersRunWritesItsLogFileInTheStateFolder) {
    TempDir data, state;
    const std::string environment = "XDG_STATE_HOME=" + state.Path().string();
    const Outcome first =
        RunUpfloat("--headless --frames 30 --data-dir " + data.Path().string(), environment);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const fs::path log = state / "upfloat" / "upfloat.log";
    ASSERT_TRUE(fs::exists(log));
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, testing::HasSubstr("running headless with seed"));

    const Outcome second =
        RunUpfloat("--headless --frames 1 --data-dir " + data.Path().string(), environment);
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_TRUE(fs::exists(state / "upfloat" / "upfloat.log.old")) << "the previous run's log is kept";
}

// A machine without a sound card plays on silently with one warning; ALSA's own search for a
// card stays off the terminal.
TEST_F(UpfloatFlags, NoSoundCardIsOneWarningWithoutAlsasNoise) {
    TempDir data;
    const std::string shot = (data / "shot.png").string();
    const Outcome run = RunUpfloat("--screenshot " + shot + " --frames 1 --data-dir " + data.Path().string(),
                                   "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa AUDIODEV=hw:97");
    if (run.exitCode != 0 && run.output.find("window") != std::string::npos)
        GTEST_SKIP() << "no offscreen GL here: " << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, testing::Not(testing::HasSubstr("ALSA lib")));
    EXPECT_THAT(run.output, testing::HasSubstr("continuing without sound"));
}

}  // namespace

namespace {

int UnlockedHelmets() {
    Skin& helmets = Storage::FindSkinByType(SkinType::PLAYER_HELMET);
    int n = 0;
    for (int id = 0; id < Skin::ITEM_COUNT; ++id) n += helmets.Unlocked.Value(id) ? 1 : 0;
    return n;
}

}  // namespace

// --open-screen changes the save it plays on (gems, keys, a helmet), so it is refused without a
// save folder of its own, on a save with progress, with an unknown screen and beside a recording;
// on a fresh save the shop's visit pays for a roll and the helmet it won is kept.
TEST_F(UpfloatFlags, OpenScreenPlaysItsScreenOnAFreshSaveOnly) {
    TempDir played;
    {
        ScopedPlayerStore store(PlayerStore::Open(played.Path()));
        Storage::LevelTotal.SetValue(2);
        Storage::SetCurrencyMain(40);
        PlayerStore::Get().Flush();
    }
    TempDir fresh;
    const struct {
        std::string flags;
        const char* says;
    } refused[] = {
        {"--headless --frames 1 --open-screen shop", "--data-dir"},
        {"--headless --frames 1 --open-screen lobby --data-dir " + fresh.Path().string(),
         "the screens are shop, settings, chests"},
        {"--headless --frames 1 --open-screen chests --record " + (fresh / "run.rec").string() +
             " --data-dir " + fresh.Path().string(),
         "--record"},
        {"--headless --frames 1 --open-screen shop --data-dir " + played.Path().string(),
         "--open-screen plays on a fresh save"},
    };
    for (const auto& [flags, says] : refused) {
        SCOPED_TRACE(flags);
        const Outcome run = RunUpfloat(flags);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_THAT(run.output, testing::HasSubstr(says));
        EXPECT_THAT(run.output, testing::Not(testing::HasSubstr("ran ")));
    }
    EXPECT_FALSE(fs::exists(fresh / "player.db")) << "refused before anything was opened";
    {
        ScopedPlayerStore store(PlayerStore::Open(played.Path()));
        EXPECT_EQ(Storage::CurrencyMain(), 40) << "the played save is as it was";
    }

    int before = 0;
    {
        TempDir empty;
        ScopedPlayerStore store(PlayerStore::Open(empty.Path()));
        before = UnlockedHelmets();
    }
    const Outcome shop =
        RunUpfloat("--headless --frames 720 --open-screen shop --data-dir " + fresh.Path().string());
    ASSERT_EQ(shop.exitCode, 0) << shop.output;
    ScopedPlayerStore store(PlayerStore::Open(fresh.Path()));
    EXPECT_EQ(UnlockedHelmets(), before + 1) << "the helmet the roll won";
    EXPECT_EQ(Storage::CurrencyMain(), 0) << "the roll took the gems topped up to its price";
}
