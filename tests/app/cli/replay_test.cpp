// upfloat --record and --replay as a tester uses them: a won level recorded headless plays back to
// the same line, and a replay that cannot be played as recorded is refused before anything runs.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The tests run the built executable as a child process through a shell and judge it by its exit
// code, its standard output and its error text. Its path is worked out from the running test
// binary: two folders up, then app/upfloat, so /b/tests/t leads to /b/app/upfloat. A good
// recording is made first by the executable itself, and its text is then edited into the variants
// a test needs. Resummed renews the checksums after an edit, so that the edit is what the replay
// meets and not a checksum mismatch.
fs::path Upfloat() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "app" / "upfloat";
}

// The exit code stays -1 when the pipe could not be opened, so it never passes for a code the
// tests expect.
struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

// The arguments go to the shell unquoted, so a path in them must hold no spaces or shell
// characters. Errors go to a file because popen reads only one stream; that file's folder must
// exist.
Outcome RunUpfloat(const std::string& arguments, const fs::path& errFile) {
    Outcome run;
    // The time limit kills a run that hangs, so the suite goes on after 600 seconds.
    const std::string command =
        "timeout -s KILL 600 " + Upfloat().string() + " " + arguments + " 2>" + errFile.string();
    // The output is read to its end before pclose; closing sooner could break the child's writing
    // and change its exit code.
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    // The status packs more than the exit code, which is valid only after a normal exit; an end by
    // signal gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines checksummed again after a change, as someone editing the file with intent would.
std::string Resummed(const std::string& text) {
    std::string out;
    // The sum is never reset between lines, so a line's checksum covers all the text up to it, and
    // a change in one line alters the checksums of those after it too.
    uint64_t sum = 0xcbf29ce484222325ull;
    size_t at = 0;
    while (at < text.size()) {
        // Each line, the last included, must end in a newline, since the next line starts just
        // past the one found.
        const size_t newline = text.find('\n', at);
        const std::string line = text.substr(at, newline - at);
        at = newline + 1;
        // Without an old checksum rfind gives npos and the whole line is kept, so a bare line gets
        // its first checksum here.
        const std::string body = line.substr(0, line.rfind(" ~"));
        for (const char c : body + "\n") {
            sum ^= static_cast<unsigned char>(c);
            sum *= 0x100000001b3ull;
        }
        // Sixteen hex digits and the terminating zero.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
        out += body + " ~" + hex + "\n";
    }
    return out;
}

class Replays : public testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test's body from running.
        if (!fs::exists(Upfloat())) GTEST_SKIP() << "build the upfloat target first: " << Upfloat();
    }
    TempDir dir;
};

TEST_F(Replays, AWonLevelRecordedHeadlessReplaysToTheSameLine) {
    const fs::path recording = dir.Path() / "level1.replay";
    const Outcome recorded = RunUpfloat("--headless --autoplay --levels 1 --seed 3 --record " +
                                            recording.string() + " --data-dir " + (dir.Path() / "a").string(),
                                        dir.Path() / "a.err");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out << recorded.err;
    // Without a win in the first output, two runs that both played nothing would compare equal
    // below.
    ASSERT_NE(recorded.out.find("level 1 won "), std::string::npos) << recorded.out;

    // A data folder of its own keeps the replay from finding what the recorded run saved.
    const Outcome replayed =
        RunUpfloat("--headless --replay " + recording.string() + " --data-dir " + (dir.Path() / "b").string(),
                   dir.Path() / "b.err");
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_EQ(replayed.err.find("warning: the recorded run"), std::string::npos) << replayed.err;

    // The lines come from the recorded input alone: without the press that starts the level, the
    // level is never played.
    std::string text = Read(recording);
    const size_t press = text.find(" md ");
    ASSERT_NE(press, std::string::npos);
    // Only the press is cut and the line stays: "X md Y ~S" becomes "X ~S".
    text.replace(press, text.find(" ~", press) - press, "");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // run reads it.
    std::ofstream(dir.Path() / "no-press.replay", std::ios::binary) << Resummed(text);
    const Outcome pressless = RunUpfloat("--headless --replay " + (dir.Path() / "no-press.replay").string() +
                                             " --data-dir " + (dir.Path() / "c").string(),
                                         dir.Path() / "c.err");
    EXPECT_EQ(pressless.exitCode, 1);
    EXPECT_EQ(pressless.out.find("level 1"), std::string::npos) << pressless.out;
}

TEST_F(Replays, ARecordingThatCannotBePlayedAsMadeIsRefusedWithTwoAndWhy) {
    const fs::path good = dir.Path() / "good.replay";
    const Outcome recorded = RunUpfloat("--headless --frames 30 --seed 4 --record " + good.string() +
                                            " --data-dir " + (dir.Path() / "a").string(),
                                        dir.Path() / "a.err");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    const std::string text = Read(good);
    // Searching backwards from position 0 can match only there, which makes this a test of the
    // prefix.
    ASSERT_EQ(text.rfind("upfloat-replay 1 ~", 0), 0u) << text;

    std::string otherVersion = text;
    // Replaces what stands between "game " and the checksum: in "game 1.2 ~S" the mark is at 8, so
    // 8 - 0 - 5 = 3 characters give way to 0.0.1.
    otherVersion.replace(otherVersion.find("game ") + 5,
                         otherVersion.find(" ~", otherVersion.find("game ")) - otherVersion.find("game ") - 5,
                         "0.0.1");
    std::string changed = text;
    // Five characters past the start of "seed 4" is the digit itself. The checksums are left as
    // they were, so this case must fail on them.
    changed[changed.find("seed 4") + 5] = '5';
    const struct {
        const char* name;
        std::string text;
        const char* why;
    } cases[] = {
        {"another version", Resummed(otherVersion), "recorded by upfloat 0.0.1; this is upfloat"},
        {"a changed byte", changed, "the checksum does not match"},
        {"truncated", text.substr(0, text.size() - 10), "truncated"},
        {"not a replay", "level 1 won gems=8\n", "not a replay"},
        {"another format", Resummed("upfloat-replay 9\n"), "format 9"},
    };
    // All cases share one data folder, so a store left by an earlier case would fail the later
    // ones as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.Path() / "bad.replay";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        const Outcome run =
            RunUpfloat("--headless --replay " + file.string() + " --data-dir " + (dir.Path() / "b").string(),
                       dir.Path() / "b.err");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind("upfloat: --replay: " + file.string() + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        // No store file means the refusal came before the run opened its save.
        EXPECT_FALSE(fs::exists(dir.Path() / "b" / "player.db"));
    }
}

// The settings a replay takes from its file cannot be given beside it; a recording needs a file
// it can write.
TEST_F(Replays, FlagsThatWouldChangeTheReplayedRunAreUsageErrors) {
    const fs::path good = dir.Path() / "good.replay";
    ASSERT_EQ(RunUpfloat("--headless --frames 5 --record " + good.string() + " --data-dir " +
                             (dir.Path() / "a").string(),
                         dir.Path() / "a.err")
                  .exitCode,
              0);
    // The recording is a good one, so only the added flag can cause the refusal.
    for (const std::string& flags :
         std::vector<std::string>{"--seed 1", "--dev", "--autoplay",
                                  "--record " + (dir.Path() / "x").string(), "--first-level 2"}) {
        SCOPED_TRACE(flags);
        const Outcome run =
            RunUpfloat("--headless --replay " + good.string() + " " + flags, dir.Path() / "b.err");
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.err.rfind("upfloat: ", 0), 0u) << run.err;
    }
    // These fail on the path or the flag itself: a folder as the file to record to, a parent
    // folder that does not exist, a missing replay, an unknown flag. One frame keeps the run short
    // if it is accepted after all.
    for (const std::string& flags :
         std::vector<std::string>{"--record " + dir.Path().string(), "--record /nonexistent/run.replay",
                                  "--replay " + (dir.Path() / "missing").string(), "--replay-cut-short"}) {
        SCOPED_TRACE(flags);
        const Outcome run = RunUpfloat("--headless --frames 1 " + flags, dir.Path() / "b.err");
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(run.err.rfind("upfloat: ", 0), 0u) << run.err;
    }
}

}  // namespace
