// A store the game can read but not write (a full disk, a folder it may not write) still shows
// the player's progress, read-only, and says once that it is not being saved. Each case runs in
// a child process, so the file size limit or the dropped privileges end with it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/device/debug_log.h"
#include "platform/store/sqlite_store.h"
#include "store_test_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class UnwritableStore : public testing::Test {
  protected:
    fs::path File() const { return dir / "player.db"; }

    // A store closed cleanly: the file holds every write, its log only the first page.
    void MakeClosedStore() {
        auto store = SqliteStore::Open(File());
        ASSERT_NE(store, nullptr);
        ASSERT_TRUE(store->WriteInt("level_total", 3));
        ASSERT_TRUE(store->WriteText("currency_main", "1250"));
    }

    // A store whose run was killed after its writes were acknowledged: they sit in the log.
    void MakeStoreWithWritesInItsLog() {
        MakeClosedStore();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            DebugLog::SetEnabled(false);
            auto store = SqliteStore::Open(File());
            const bool ok = store != nullptr && store->WriteInt("level_total", 4) &&
                            store->WriteText("currency_main", "1300");
            _exit(ok ? 0 : 1);  // no close: the log stays as the killed run left it
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GT(fs::file_size(dir / "player.db-wal"), 0u);
    }

    TempDir dir;
};

// What a child opening the store sees: 0 when it shows expectedLevel read-only, refuses writes
// and logged the open's warning once.
int OpenedReadOnlyShowing(const fs::path& file, int expectedLevel, const std::string& expectedGems) {
    ScopedLogCapture log;
    auto store = SqliteStore::Open(file);
    if (store == nullptr) return 10;
    if (!store->IsReadOnly()) return 11;
    if (store->ReadInt("level_total") != expectedLevel) return 12;
    if (store->ReadText("currency_main") != expectedGems) return 13;
    if (store->WriteInt("level_total", 99) || store->WriteInt("keys", 1)) return 14;
    if (store->ReadInt("level_total") != expectedLevel) return 15;
    if (log.Count("will not be saved until") != 1) return 16;
    if (log.Count("later changes are not saved") != 1) return 17;  // the first lost write only
    store.reset();
    return 0;
}

// The disk is full for the child: no file may grow past zero bytes.
void FillTheDisk() {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_FSIZE, &none) != 0) _exit(90);
}

TEST_F(UnwritableStore, AFullDiskShowsTheWritesWaitingInTheLog) {
    MakeStoreWithWritesInItsLog();
    const std::string file = ReadBytes(File()), log = ReadBytes(dir / "player.db-wal");
    EXPECT_EXIT(
        {
            FillTheDisk();
            _exit(OpenedReadOnlyShowing(File(), 4, "1300"));
        },
        testing::ExitedWithCode(0), "");
    // Nothing was moved, replayed or dropped: the next run with room keeps all of it.
    EXPECT_EQ(ReadBytes(File()), file);
    EXPECT_EQ(ReadBytes(dir / "player.db-wal"), log);
    EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db."), testing::ElementsAre("player.db.lock"));
    auto store = SqliteStore::Open(File());
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->IsReadOnly());
    EXPECT_EQ(store->ReadInt("level_total"), 4);
}

TEST_F(UnwritableStore, AFullDiskShowsAClosedStore) {
    MakeClosedStore();
    const std::string file = ReadBytes(File()), log = ReadBytes(dir / "player.db-wal");
    EXPECT_EXIT(
        {
            FillTheDisk();
            _exit(OpenedReadOnlyShowing(File(), 3, "1250"));
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBytes(File()), file);
    EXPECT_EQ(ReadBytes(dir / "player.db-wal"), log);
}

TEST_F(UnwritableStore, AFolderThatCannotBeWrittenShowsTheStore) {
    // The file itself stays writable: only the folder (where the log would go) is refused.
    for (const bool withLog : {false, true}) {
        SCOPED_TRACE(withLog);
        fs::remove_all(dir.Path());
        fs::create_directories(dir.Path());
        if (withLog)
            MakeStoreWithWritesInItsLog();
        else
            MakeClosedStore();
        fs::permissions(dir.Path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        fs::permissions(File(), fs::perms::all, fs::perm_options::add);
        EXPECT_EXIT(
            {
                DropPrivileges();
                _exit(OpenedReadOnlyShowing(File(), withLog ? 4 : 3, withLog ? "1300" : "1250"));
            },
            testing::ExitedWithCode(0), "");
        fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
    }
}

// Offset of the only occurrence of bytes in the file.
size_t FindOnce(const std::string& file, const std::string& bytes) {
    const size_t at = file.find(bytes);
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(file.find(bytes, at + 1), std::string::npos);
    return at;
}

TEST(StoreChecksum, AValueChangedOnTheDiskReadsAsTheDefaultAndIsReportedOnce) {
    TempDir dir;
    const fs::path file = dir / "player.db";
    {
        auto store = SqliteStore::Open(file);
        ASSERT_NE(store, nullptr);
        store->WriteInt("level_total", 0x5a5b5c5d);
        store->WriteText("currency_main", "7340000000");
        store->WriteFloat("volume", 0.75f);
        store->WriteInt("keys", 2);
    }
    std::string bytes = ReadBytes(file);
    bytes[FindOnce(bytes, "\x5a\x5b\x5c\x5d") + 2] ^= 0x01;  // 0x5a5b5d5d: a plausible level
    bytes[FindOnce(bytes, "7340000000") + 1] = '9';
    WriteBytes(file, bytes);

    ScopedLogCapture log;
    auto store = SqliteStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(log.Count("checksum"), 0) << "reported when read, not at the open";
    EXPECT_EQ(store->ReadInt("level_total", -1), -1);
    EXPECT_EQ(store->ReadInt("level_total", -1), -1);
    EXPECT_EQ(store->ReadText("currency_main", "none"), "none");
    EXPECT_FALSE(store->GetStored("currency_main"));
    EXPECT_EQ(store->ReadInt("keys"), 2) << "the rows around it are untouched";
    EXPECT_EQ(store->ReadFloat("volume"), 0.75f);
    EXPECT_EQ(log.Count("does not match its checksum"), 2);
    EXPECT_EQ(log.Count("\"level_total\""), 1);

    // The next write replaces the damaged row with a sound one.
    EXPECT_TRUE(store->WriteInt("level_total", 5));
    EXPECT_EQ(store->ReadInt("level_total"), 5);
}

TEST(StoreChecksum, RowsOfAnEarlierVersionAreTrustedAndGetASumAtTheirNextWrite) {
    TempDir dir;
    const fs::path file = dir / "player.db";
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                         "WITHOUT ROWID; INSERT INTO kv VALUES ('keys', 1, 3), ('currency_main', 3, '40');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    {
        ScopedLogCapture log;
        auto store = SqliteStore::Open(file);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->ReadInt("keys"), 3);
        EXPECT_EQ(store->ReadText("currency_main"), "40");
        EXPECT_TRUE(store->WriteInt("keys", 100));
        EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
    // The row written since carries a sum: changing its value on the disk is caught.
    std::string bytes = ReadBytes(file);
    // The record holds the key's text, then the value's one byte (a kind of 1 takes none).
    bytes[FindOnce(bytes, "keys\x64") + 4] = '\x65';
    WriteBytes(file, bytes);
    ScopedLogCapture log;
    auto store = SqliteStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->ReadInt("keys", -1), -1);
    EXPECT_EQ(store->ReadText("currency_main"), "40") << "a row without a sum is trusted";
    EXPECT_EQ(log.Count("does not match its checksum"), 1);
}

}  // namespace
