// The SQLite backend's own promises: persistence, durability when a call returns, and writes
// that fail without crashing and say so.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "platform/device/debug_log.h"
#include "platform/store/sqlite_store.h"
#include "store_test_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

std::string NumberedKey(int i) {
    return std::string("k").append(std::to_string(i));
}

class SqliteStoreTest : public testing::Test {
  protected:
    fs::path File() const { return dir / "player.db"; }
    TempDir dir;
};

TEST_F(SqliteStoreTest, ValuesSurviveAReopen) {
    {
        auto store = SqliteStore::Open(File());
        ASSERT_NE(store, nullptr);
        store->WriteInt("level_total", 41);
        store->WriteFloat("volume", 0.25f);
        store->WriteText("currency_main", "8589934592");
        store->WriteInt("deleted", 1);
        store->Erase("deleted");
    }
    auto store = SqliteStore::Open(File());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->ReadInt("level_total"), 41);
    EXPECT_EQ(store->ReadFloat("volume"), 0.25f);
    EXPECT_EQ(store->ReadText("currency_main"), "8589934592");
    EXPECT_FALSE(store->Has("deleted"));
    EXPECT_FALSE(store->IsReadOnly());
    EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.corrupt"), testing::IsEmpty());
}

TEST_F(SqliteStoreTest, AfterAFlushTheMainFileAloneHoldsEveryWrite) {
    // Copy the database file by itself while the store is still open, as a backup tool or a
    // user would: no -wal or -journal comes along, and nothing written may be missing.
    auto store = SqliteStore::Open(File());
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < 50; ++i) store->WriteInt(NumberedKey(i), i);
    store->WriteText("currency_main", "1234");
    EXPECT_TRUE(store->Flush());
    TempDir elsewhere;
    fs::copy_file(File(), elsewhere / "player.db");

    auto copy = SqliteStore::Open(elsewhere / "player.db");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ReadText("currency_main"), "1234");
    for (int i = 0; i < 50; ++i) EXPECT_EQ(copy->ReadInt(NumberedKey(i), -1), i);
}

TEST_F(SqliteStoreTest, ASecondCopyOfTheGameCannotTakeTheOpenFile) {
    // The running game holds its file for itself; a second copy must neither interleave its
    // writes with it nor treat the locked file as damaged.
    SqliteStore::Open(File())->WriteInt("level_total", 2);  // a save from an earlier run
    auto first = SqliteStore::Open(File());
    ASSERT_NE(first, nullptr);
    {
        // Even before the first copy wrote anything.
        ScopedLogCapture log;
        EXPECT_EQ(SqliteStore::Open(File()), nullptr);
    }
    first->WriteInt("level_total", 3);
    {
        ScopedLogCapture log;
        EXPECT_EQ(SqliteStore::Open(File()), nullptr);
        EXPECT_TRUE(log.Contains(File().string()));
    }
    EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.corrupt"), testing::IsEmpty());
    first->WriteInt("level_total", 4);
    EXPECT_EQ(first->ReadInt("level_total"), 4);
    first.reset();
    auto again = SqliteStore::Open(File());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ReadInt("level_total"), 4);
}

TEST_F(SqliteStoreTest, AMissingFolderIsAnErrorNotACrash) {
    ScopedLogCapture log;
    EXPECT_EQ(SqliteStore::Open(dir / "no" / "such" / "player.db"), nullptr);
    EXPECT_EQ(log.Count("cannot be opened"), 1);
}

using SqliteStoreDeathTest = SqliteStoreTest;

TEST_F(SqliteStoreDeathTest, WritesToAReadOnlyFileFailAndSaySo) {
    {
        auto store = SqliteStore::Open(File());
        ASSERT_NE(store, nullptr);
        store->WriteInt("level_total", 7);
    }
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Child process: as root, permissions only bind after giving up root.
    EXPECT_EXIT(
        {
            DropPrivileges();
            auto store = SqliteStore::Open(File());
            if (store == nullptr || !store->IsReadOnly()) _exit(1);
            if (store->WriteInt("level_total", 8)) _exit(2);
            if (store->ReadInt("level_total") != 7) _exit(3);
            if (store->EraseAll()) _exit(4);
            _exit(store->ReadInt("level_total") == 7 ? 0 : 5);
        },
        testing::ExitedWithCode(0),
        "player.db\" can only be read; progress will not be saved until it can be written(.|\n)*"
        "can only be read; \"level_total\" and later changes are not saved");
}

// What a start could have written: each file's identity, size and last change.
struct FileMark {
    ino_t inode = 0;
    off_t size = -1;
    timespec changed{};
    bool operator==(const FileMark& o) const {
        return inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileMark MarkOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_size, st.st_mtim};
}

TEST_F(SqliteStoreTest, AStartThatChangesNothingWritesNothing) {
    // A store as the game's earlier versions closed it: in rollback-journal mode.
    {
        auto store = SqliteStore::Open(File());
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->WriteInt("level_total", 12));
        ASSERT_TRUE(store->WriteText("currency_main", "4000"));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_FALSE(fs::exists(dir / "player.db-wal"));

    // Its first open keeps everything and leaves it in WAL mode.
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const FileMark file = MarkOf(File()), log = MarkOf(dir / "player.db-wal");
        {
            auto store = SqliteStore::Open(File());
            ASSERT_NE(store, nullptr);
            EXPECT_FALSE(store->IsReadOnly());
            EXPECT_EQ(store->ReadInt("level_total"), 12);
            EXPECT_EQ(store->ReadText("currency_main"), "4000");
            EXPECT_TRUE(store->Flush());
        }
        EXPECT_EQ(ReadBytes(File()).substr(18, 2), std::string("\x02\x02")) << "not in WAL mode";
        // Later starts switch no journal mode and move no log: neither file is touched, so
        // none waits for the disk.
        if (run > 0) {
            EXPECT_TRUE(MarkOf(File()) == file);
            EXPECT_TRUE(MarkOf(dir / "player.db-wal") == log);
        }
        EXPECT_FALSE(fs::exists(dir / "player.db-journal"));
    }

    // A write is kept, and the file alone holds it after the close.
    {
        auto store = SqliteStore::Open(File());
        ASSERT_TRUE(store->WriteInt("level_total", 13));
    }
    TempDir elsewhere;
    fs::copy_file(File(), elsewhere / "player.db");
    auto copy = SqliteStore::Open(elsewhere / "player.db");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ReadInt("level_total"), 13);
    EXPECT_EQ(copy->ReadText("currency_main"), "4000");
}

// Runs in a child process: the file size limit must not outlive the test.
int WriteBeyondAFullDisk(const fs::path& file) {
    auto store = SqliteStore::Open(file);
    if (store == nullptr || !store->WriteText("name", "before")) return 1;
    // The file may not grow any more: the next large write runs out of space.
    std::signal(SIGXFSZ, SIG_IGN);
    const auto size = static_cast<rlim_t>(fs::file_size(file));
    const rlimit limit{size, size};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    if (store->WriteText("name", std::string(256 * 1024, 'x'))) return 3;
    return store->ReadText("name") == "before" ? 0 : 4;
}

TEST_F(SqliteStoreDeathTest, AFullDiskFailsTheWriteAndKeepsTheOldValue) {
    EXPECT_EXIT(_exit(WriteBeyondAFullDisk(File())), testing::ExitedWithCode(0),
                "could not save \"name\" in .*player.db");
}

}  // namespace
