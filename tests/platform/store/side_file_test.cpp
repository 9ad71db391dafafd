// What lies beside player.db after a crash or a copy: a journal or log of its own is replayed,
// one of another database never is, and a damaged file keeps its own journal as found. Every
// journal and log here is a real one, taken from a database in mid-write.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/device/clock.h"
#include "platform/device/debug_log.h"
#include "platform/store/sqlite_store.h"
#include "store_test_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// 2026-12-23 13:30:00 UTC, one hour east of Greenwich.
constexpr int64_t FIXED_UTC_TICKS = 639'336'294'000'000'000;
constexpr const char* KV_SCHEMA =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;";

void Exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << sql;
    sqlite3_free(error);
}

// Many rows in one statement: enough pages that SQLite writes some to the file before commit.
std::string ManyRows(const char* table, int from, int count) {
    return "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(from) +
           " UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(from + count - 1) + ") INSERT INTO " +
           table + " SELECT 'row' || i, 3, hex(randomblob(100)) FROM n;";
}

struct Snapshot {
    std::string db;
    std::string side;  // the journal or the log
};

// The database and its journal as a writer killed in mid-transaction leaves them (rollback
// mode, the way an earlier version of the game kept its file): committed is what setup wrote;
// change is under way, with pages already written to the file.
Snapshot HotJournal(const fs::path& file, const std::string& setup, const std::string& change) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    Exec(db, setup);
    Exec(db, "PRAGMA cache_size=2; BEGIN;" + change);
    Snapshot s{ReadBytes(file), ReadBytes(file.string() + "-journal")};
    Exec(db, "ROLLBACK;");
    sqlite3_close(db);
    fs::remove(file);
    fs::remove(file.string() + "-journal");
    EXPECT_EQ(s.side.substr(0, 4), "\xd9\xd5\x05\xf9") << "no live journal was taken";
    return s;
}

class SideFiles : public testing::Test {
  protected:
    void SetUp() override {
        Clock::SetForTest([] { return FIXED_UTC_TICKS; }, [](int64_t) { return int64_t{3600}; });
    }
    void TearDown() override { Clock::ResetToSystem(); }
    fs::path File() const { return dir / "player.db"; }
    fs::path Side(const char* suffix) const { return dir / ("player.db" + std::string(suffix)); }

    // The game's store as a killed run leaves it: the file, and its log with writes after the
    // last flush.
    Snapshot StoreWithLog(const fs::path& file, int32_t flushed, int32_t logged) {
        auto store = SqliteStore::Open(file);
        EXPECT_NE(store, nullptr);
        store->WriteInt("level_total", flushed);
        store->Flush();
        store->WriteInt("level_total", logged);
        for (int i = 0; i < 20; ++i) store->WriteText("skin" + std::to_string(i), std::string(300, 'x'));
        Snapshot s{ReadBytes(file), ReadBytes(file.string() + "-wal")};
        EXPECT_GT(s.side.size(), 32u);
        store.reset();
        fs::remove(file);
        return s;
    }

    TempDir dir;
};

TEST_F(SideFiles, TheStoresOwnLogAndJournalAreReplayed) {
    {
        SCOPED_TRACE("log of a killed run");
        const Snapshot s = StoreWithLog(File(), 41, 42);
        WriteBytes(File(), s.db);
        WriteBytes(Side("-wal"), s.side);
        ScopedLogCapture log;
        auto store = SqliteStore::Open(File());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->ReadInt("level_total"), 42);
        EXPECT_EQ(store->ReadText("skin19"), std::string(300, 'x'));
        EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
    fs::remove_all(dir.Path());
    fs::create_directory(dir.Path());
    {
        SCOPED_TRACE("journal of a killed run of an earlier version");
        const Snapshot s =
            HotJournal(File(), std::string(KV_SCHEMA) + "INSERT INTO kv VALUES ('level_total', 1, 41);",
                       "UPDATE kv SET value = 99 WHERE key = 'level_total';" + ManyRows("kv", 0, 400));
        WriteBytes(File(), s.db);
        WriteBytes(Side("-journal"), s.side);
        ScopedLogCapture log;
        auto store = SqliteStore::Open(File());
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->ReadInt("level_total"), 41);
        EXPECT_FALSE(store->Has("row1"));
        EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
    EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.corrupt"), testing::IsEmpty());
    EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.foreign"), testing::IsEmpty());
}

TEST_F(SideFiles, AnotherDatabasesLogOrJournalIsMovedAsideNotReplayed) {
    TempDir other;
    const fs::path otherFile = other / "other.db";
    // The player's file as a killed run left it, with a log of its own that a foreign one replaces.
    const Snapshot ours = StoreWithLog(File(), 41, 41);
    const struct {
        const char* name;
        const char* suffix;
        std::string bytes;
    } cases[] = {
        {"another copy of the game's log", "-wal", StoreWithLog(otherFile, 7, 8).side},
        {"another program's log", "-wal",
         [&] {
             sqlite3* db = nullptr;
             EXPECT_EQ(sqlite3_open(otherFile.c_str(), &db), SQLITE_OK);
             Exec(db,
                  "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE scores (name, level, "
                  "points);" +
                      ManyRows("scores", 0, 50));
             std::string log = ReadBytes(otherFile.string() + "-wal");
             sqlite3_close(db);
             fs::remove(otherFile);
             return log;
         }()},
        {"another copy of the game's journal", "-journal",
         HotJournal(otherFile, std::string(KV_SCHEMA) + "INSERT INTO kv VALUES ('level_total', 1, 7);",
                    ManyRows("kv", 0, 400))
             .side},
        {"another program's journal", "-journal",
         HotJournal(otherFile, "CREATE TABLE scores (name, level, points);" + ManyRows("scores", 0, 10),
                    ManyRows("scores", 10, 400))
             .side},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(File(), ours.db);
        WriteBytes(Side("-wal"), ours.side);
        WriteBytes(Side(c.suffix), c.bytes);
        ScopedLogCapture log;
        {
            auto store = SqliteStore::Open(File());
            ASSERT_NE(store, nullptr);
            EXPECT_EQ(store->ReadInt("level_total"), 41);
            EXPECT_FALSE(store->Has("row1"));
        }
        const fs::path aside = dir / ("player.db.foreign-20261223-143000" + std::string(c.suffix));
        EXPECT_TRUE(ReadBytes(aside) == c.bytes) << "not kept as it was: " << aside;
        ASSERT_EQ(log.Lines().size(), 1u) << testing::PrintToString(log.Lines());
        EXPECT_THAT(log.Lines()[0], testing::HasSubstr(Side(c.suffix).string()));
        EXPECT_THAT(log.Lines()[0], testing::HasSubstr(aside.string()));
        EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.corrupt"), testing::IsEmpty());
        fs::remove_all(dir.Path());
        fs::create_directory(dir.Path());
    }
}

TEST_F(SideFiles, ADamagedFileAndItsOwnJournalAreKeptAsFound) {
    Snapshot s =
        HotJournal(File(), std::string(KV_SCHEMA) + ManyRows("kv", 0, 400), ManyRows("kv", 1000, 400));
    // Scribble over a leaf of the committed rows that the change under way did not touch.
    for (size_t i = 5 * 4096 + 8; i < 5 * 4096 + 200; ++i) s.db[i] = '\x5a';
    WriteBytes(File(), s.db);
    WriteBytes(Side("-journal"), s.side);
    ScopedLogCapture log;
    auto store = SqliteStore::Open(File());
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->Has("row1"));
    // Compared whole, not printed: the bytes run to pages.
    EXPECT_TRUE(ReadBytes(dir / "player.db.corrupt-20261223-143000") == s.db) << "the kept file was changed";
    EXPECT_TRUE(ReadBytes(dir / "player.db.corrupt-20261223-143000-journal") == s.side)
        << "the kept journal was changed";
    EXPECT_EQ(log.Count("moved it to"), 1);
}

}  // namespace
