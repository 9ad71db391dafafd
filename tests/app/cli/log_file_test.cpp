// The log file takes what a player's run says: warnings and errors always, the debug log's own
// lines only while it is on.

#include "app/log_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/device/debug_log.h"
#include "support/temp_dir.h"

namespace {

// One test sends messages through DebugLog while a LogFile is open in a temporary folder, then
// reads the written file back; the other changes environment variables and compares the folder
// LogFile answers. The state they touch belongs to the whole process, so each puts it back at its
// end for the tests that run after it.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LogFile, KeepsWarningsAndErrorsWhileTheDebugLogIsOff) {
    TempDir state;
    DebugLog::SetEchoToStderr(false);
    {
        // The log lives only in this inner scope, so the line sent after it is gone can show that
        // the closed file takes nothing more.
        LogFile log;
        std::string why;
        ASSERT_TRUE(log.Open(state / "upfloat", why)) << why;
        DebugLog::Log("said while on");
        DebugLog::SetEnabled(false);
        DebugLog::Log("said while off");
        DebugLog::Warning("a warning while off");
        DebugLog::Error("an error while off");
        DebugLog::SetEnabled(true);
    }
    DebugLog::Log("said after the file closed");
    DebugLog::SetEchoToStderr(true);
    const std::string text = Read(state / "upfloat" / "upfloat.log");
    EXPECT_NE(text.find("said while on"), std::string::npos);
    EXPECT_EQ(text.find("said while off"), std::string::npos);
    EXPECT_NE(text.find("warning: a warning while off"), std::string::npos);
    EXPECT_NE(text.find("error: an error while off"), std::string::npos);
    EXPECT_EQ(text.find("after the file closed"), std::string::npos);
}

TEST(LogFile, TheStateFolderFollowsTheEnvironment) {
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied because setenv may invalidate what getenv returned; from here the two pointers only
    // tell whether a variable was set.
    const std::string restore = savedState ? savedState : "", restoreHome = savedHome ? savedHome : "";
    setenv("XDG_STATE_HOME", "/somewhere/state", 1);
    EXPECT_EQ(LogFile::StateFolder(), std::filesystem::path("/somewhere/state/upfloat"));
    setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: ignored
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(LogFile::StateFolder(), std::filesystem::path("/home/player/.local/state/upfloat"));
    // A variable that was unset is unset again, as an empty value is not the same.
    if (savedState)
        setenv("XDG_STATE_HOME", restore.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    if (savedHome)
        setenv("HOME", restoreHome.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
