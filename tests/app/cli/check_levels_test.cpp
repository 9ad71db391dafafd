// upfloat --check-levels [DIR]: checks the index and every level, prints every fault and fails,
// or prints one line and succeeds; it starts nothing of the game.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

// Resolved from the running test's own executable, two steps up and then down into app, so the
// working directory does not matter.
fs::path Upfloat() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "upfloat";
}

struct CheckRun {
    int exitCode = -1;
    std::string output;
};

// Both output streams are merged, so a fault is seen whichever one it is printed to. The exit code
// stays -1 when the pipe cannot be opened or the command does not exit normally. A run killed
// after 20 seconds gives neither 0 nor 1, the two codes the tests accept.
CheckRun Check(const std::string& arguments) {
    CheckRun run;
    const std::string command = "timeout -s KILL 20 " + Upfloat().string() + " " + arguments + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class CheckLevelsFlag : public testing::Test {
  protected:
    // A skip in SetUp keeps the test body from running, so a build without the executable reports
    // skips instead of failures.
    void SetUp() override {
        if (!fs::exists(Upfloat())) GTEST_SKIP() << "build the upfloat target first: " << Upfloat();
    }
};

}  // namespace

TEST_F(CheckLevelsFlag, TheShippedLevelsPassWithOneLine) {
    TempDir data;
    const CheckRun run = Check("--check-levels --data-dir " + data.Path().string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("levels and the secret level are good"));
    // Standard error is counted too, so a stray warning would also break the single line.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_FALSE(fs::exists(data / "player.db")) << "a check opens no store";
}

TEST_F(CheckLevelsFlag, AFolderWithFaultsFailsAndListsThemAll) {
    TempDir levels;
    // Two faults are planted here: gone.json is never written, and one.json serves both as a level
    // and as the secret one.
    std::ofstream(levels / "index.json")
        << R"({"levels": ["one.json", "two.json", "gone.json"], "secret": "one.json"})";
    // Two more faults: a gate that adds 0, and no finish among the objects.
    std::ofstream(levels / "one.json") << R"({"objects": [{"kind": "gate", "AddType": "Add", "Value": 0}]})";
    // The text breaks off after 32 characters, so the fifth fault is reported at column 33, just
    // past the end.
    std::ofstream(levels / "two.json") << R"({"objects": [{"kind": "finish"},)";
    const CheckRun run = Check("--check-levels " + levels.Path().string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    for (const char* fault : {"index.json: /levels/2: expected an existing level file",
                              "index.json: /secret: expected each level once",
                              "one.json: /objects/0/Value: expected", "one.json: /objects: missing a finish",
                              "two.json:1:33: invalid JSON", "upfloat: 5 faults in the levels of"})
        EXPECT_THAT(run.output, HasSubstr(fault));
    // A headless run reports "ran N frames", so the absence of that word shows that no game was
    // played.
    EXPECT_THAT(run.output, testing::Not(HasSubstr("ran ")));
}

TEST_F(CheckLevelsFlag, AMissingFolderIsAFault) {
    TempDir dir;
    const CheckRun run = Check("--check-levels " + (dir / "none").string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.output, HasSubstr("index.json: no such file"));
}
