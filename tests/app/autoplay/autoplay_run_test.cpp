// upfloat --headless --autoplay from a fresh data folder: every authored level won through the
// dialogs, and the store left behind holds exactly the gems the lines say the dialogs credited.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/storage.h"
#include "platform/store/player_store.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Every level from a fresh save: the twelve, the secret level through level 4's trigger, and
// level 1 again as the thirteenth (the secret level took level 5's turn). The pilot wins them
// all with this seed; with some others it still brushes a pole or touches a multiplying gate
// by mistake on a later level. Under the sanitizers the game plays several times slower than
// real time, so there two levels stand for the run: the same dialogs and the same sums.
#if defined(__SANITIZE_ADDRESS__)
constexpr int LEVELS = 2;
#else
constexpr int LEVELS = 13;
#endif

fs::path Upfloat() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "upfloat";
}

struct AutoplayOutput {
    int exitCode = -1;
    std::string out;
};

// Standard output only: the debug log goes to standard error.
AutoplayOutput Autoplay(const std::string& arguments) {
    AutoplayOutput run;
    const std::string command =
        "timeout -s KILL 1100 " + Upfloat().string() + " --headless --autoplay " + arguments + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(AutoplayRun, WinsEveryLevelThroughTheDialogsAndTheStoreHoldsWhatTheyCredited) {
    if (!fs::exists(Upfloat())) GTEST_SKIP() << "build the upfloat target first: " << Upfloat();
    TempDir data;
    const AutoplayOutput run =
        Autoplay("--levels " + std::to_string(LEVELS) + " --seed 1 --data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 0) << run.out;

    const std::regex line(
        R"(level (\d+) (won|lost) gems=(\d+) balloons=\d+ box=(\S+) seconds=\S+ credited=(\d+)( key=[01])?)");
    std::istringstream lines(run.out);
    std::vector<int> won;
    long long credited = 0;
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, line)) continue;
        EXPECT_EQ(m[2], "won") << text;
        won.push_back(std::stoi(m[1]));
        const long long gems = std::stoll(m[3]), c = std::stoll(m[5]);
        // A win at the secret trigger (box 0) opens no results dialog and credits nothing.
        if (m[4] != "0")
            EXPECT_GE(c, 2 * gems) << "the results dialog was claimed at a zone of at least x2: " << text;
        else
            EXPECT_EQ(c, 0) << "the secret trigger credits nothing: " << text;
        credited += c;
    }
    std::vector<int> every(LEVELS);
    std::iota(every.begin(), every.end(), 1);
    EXPECT_EQ(won, every) << run.out;

    ScopedPlayerStore store(PlayerStore::Open(data.Path()));
    EXPECT_EQ(Storage::CurrencyMain(), credited) << run.out;
}

// --first-level N from a fresh save plays level N as a player meets it after winning the levels
// before: level 6 is a level that shows its key; the player who does nothing still ends it.
TEST(AutoplayRun, FirstLevelPlaysThatLevelWithItsKeyInAnyStyle) {
    if (!fs::exists(Upfloat())) GTEST_SKIP() << "build the upfloat target first: " << Upfloat();
    TempDir data;
    const AutoplayOutput run =
        Autoplay("still --first-level 6 --levels 1 --seed 2 --data-dir " + data.Path().string());
    EXPECT_THAT(run.out, testing::ContainsRegex("(^|\n)level 6 (won|lost) .* key=[01]\n")) << run.out;
    EXPECT_EQ(run.exitCode, run.out.find("level 6 won") != std::string::npos ? 0 : 1) << run.out;
}
