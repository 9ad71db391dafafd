// Finding the data folder and opening the player's store in it, with the in-memory fallback.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/device/debug_log.h"
#include "platform/store/data_folder.h"
#include "platform/store/memory_store.h"
#include "platform/store/player_store.h"
#include "platform/store/sqlite_store.h"
#include "store_test_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Sets (or, with nullptr, unsets) environment variables and puts the old values back.
class ScopedEnvironment {
  public:
    // Map keys are unique, so each variable is saved once, before its first change. The old value
    // is copied into a string at once because setenv and unsetenv may invalidate the pointer
    // getenv returned.
    explicit ScopedEnvironment(const std::map<std::string, const char*>& values) {
        for (const auto& [name, value] : values) {
            const char* old = getenv(name.c_str());
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            if (value)
                setenv(name.c_str(), value, 1);
            else
                unsetenv(name.c_str());
        }
    }
    // A variable that was absent is unset again rather than left empty, since the two are
    // different states to getenv.
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

  private:
    // An empty optional means the variable was not set; an optional holding "" means it was set to
    // nothing.
    std::map<std::string, std::optional<std::string>> saved;
};

TEST(DataFolder, FirstKnownCandidateWins) {
    const struct {
        const char* name;
        // No flag is nullopt, and an unset variable is nullptr; the row of empty values uses ""
        // for both, to show they are passed over in the same way.
        std::optional<fs::path> flag;
        const char* dataDir;
        const char* xdg;
        const char* home;
        fs::path expected;
    } cases[] = {
        {"flag first", fs::path("/flag"), "/env", "/xdg", "/home/p", "/flag"},
        {"then UPFLOAT_DATA_DIR", std::nullopt, "/env", "/xdg", "/home/p", "/env"},
        {"then XDG_DATA_HOME", std::nullopt, nullptr, "/xdg", "/home/p", "/xdg/upfloat"},
        {"then the home folder", std::nullopt, nullptr, nullptr, "/home/p", "/home/p/.local/share/upfloat"},
        {"empty values count as unset", fs::path(""), "", "", "/home/p", "/home/p/.local/share/upfloat"},
        {"a relative XDG_DATA_HOME is ignored", std::nullopt, nullptr, "rel/xdg", "/home/p",
         "/home/p/.local/share/upfloat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three variables are set or unset for each row, so values from the machine running
        // the test cannot decide the result. The object dies at the end of the pass, and the next
        // row starts from the original environment.
        ScopedEnvironment env({{"UPFLOAT_DATA_DIR", c.dataDir}, {"XDG_DATA_HOME", c.xdg}, {"HOME", c.home}});
        EXPECT_EQ(DataFolder::Locate(c.flag), c.expected);
    }
}

TEST(DataFolder, ResolveCreatesTheFolderWithItsParents) {
    TempDir dir;
    ScopedLogCapture log;
    const auto folder = DataFolder::Resolve(dir / "a" / "b" / "upfloat");
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(fs::is_directory(*folder));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(DataFolder, AFolderThatCannotBeCreatedIsOneErrorLine) {
    TempDir dir;
    // A plain file blocks the path, once as the folder itself and once as its parent. Unlike a
    // permission, this stops root too.
    WriteBytes(dir / "file", "x");
    for (const fs::path& bad : {dir / "file", dir / "file" / "below"}) {
        SCOPED_TRACE(bad);
        ScopedLogCapture log;
        EXPECT_EQ(DataFolder::Resolve(bad), std::nullopt);
        // Fatal on purpose, because the next line indexes the first entry.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_THAT(log.Lines()[0], testing::HasSubstr(bad.string()));
    }
}

TEST(PlayerStore, InstallReturnsThePreviousStoreAndNeverLeavesNone) {
    ScopedPlayerStore scope;
    PlayerStore::Get().WriteInt("keys", 2);
    auto fresh = std::make_unique<MemoryStore>();
    KeyValueStore* freshPointer = fresh.get();
    auto previous = PlayerStore::Install(std::move(fresh));
    EXPECT_EQ(&PlayerStore::Get(), freshPointer);
    EXPECT_EQ(previous->ReadInt("keys"), 2);
    EXPECT_FALSE(PlayerStore::Get().Has("keys"));

    PlayerStore::Install(nullptr);
    EXPECT_FALSE(PlayerStore::Get().Has("anything"));
    EXPECT_TRUE(PlayerStore::Get().WriteInt("anything", 1));
}

TEST(PlayerStore, OpenUsesPlayerDbInTheDataFolder) {
    TempDir dir;
    {
        auto store = PlayerStore::Open(dir / "data");
        ASSERT_NE(dynamic_cast<SqliteStore*>(store.get()), nullptr);
        store->WriteInt("level_total", 5);
    }
    EXPECT_TRUE(fs::exists(dir / "data" / "player.db"));
    EXPECT_EQ(PlayerStore::Open(dir / "data")->ReadInt("level_total"), 5);
}

TEST(PlayerStore, OpenFallsBackToMemoryAndSaysSo) {
    TempDir dir;
    WriteBytes(dir / "file", "x");
    fs::create_directories(dir / "data" / "player.db");  // a folder where the file should be
    // The first path fails as a folder; the second is a good folder whose player.db cannot be
    // opened as a file.
    for (const fs::path& bad : {dir / "file", dir / "data"}) {
        SCOPED_TRACE(bad);
        ScopedLogCapture log;
        auto store = PlayerStore::Open(bad);
        EXPECT_NE(dynamic_cast<MemoryStore*>(store.get()), nullptr);
        EXPECT_EQ(log.Count("in-memory store; progress of this run will not be saved"), 1);
    }
}

}  // namespace
