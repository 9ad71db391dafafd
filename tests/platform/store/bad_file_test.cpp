// A store file that is not a sound store is moved aside, never written to, and the game starts
// with an empty store. Every case is a real file on disk.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/device/clock.h"
#include "platform/device/debug_log.h"
#include "platform/store/sqlite_store.h"
#include "store_test_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// 2026-12-23 13:30:00 UTC on a device one hour east of Greenwich: 14:30 local.
constexpr int64_t FIXED_UTC_TICKS = 639'336'294'000'000'000;

class BadStoreFile : public testing::Test {
  protected:
    void SetUp() override {
        Clock::SetForTest([] { return FIXED_UTC_TICKS; }, [](int64_t) { return int64_t{3600}; });
    }
    void TearDown() override { Clock::ResetToSystem(); }

    fs::path File() const { return dir / "player.db"; }

    // A real store with enough rows to span many pages, closed.
    std::string MakeGoodStoreBytes(int rows = 400) {
        {
            auto store = SqliteStore::Open(File());
            EXPECT_NE(store, nullptr);
            for (int i = 0; i < rows; ++i)
                store->WriteText("key" + std::to_string(i), std::string(64, static_cast<char>('a' + i % 26)));
        }
        std::string bytes = ReadBytes(File());
        ClearFolder();
        return bytes;
    }

    // Every file of the last case: the store, the log a closed store keeps and what was put aside.
    void ClearFolder() {
        for (const auto& entry : fs::directory_iterator(dir.Path())) fs::remove(entry.path());
    }

    // Opens the bad file and checks the whole promise: a working empty store, the original
    // bytes kept aside under the expected name, one error line naming both paths.
    void ExpectMovedAside(const std::string& badBytes, const std::string& expectedAsideName) {
        WriteBytes(File(), badBytes);
        ScopedLogCapture log;
        auto store = SqliteStore::Open(File());
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->Has("key0"));
        EXPECT_TRUE(store->WriteInt("fresh", 1));
        EXPECT_EQ(store->ReadInt("fresh"), 1);

        const fs::path aside = dir / expectedAsideName;
        ASSERT_TRUE(fs::exists(aside)) << expectedAsideName;
        EXPECT_EQ(ReadBytes(aside), badBytes);
        ASSERT_EQ(log.Lines().size(), 1u) << testing::PrintToString(log.Lines());
        EXPECT_THAT(log.Lines()[0], testing::HasSubstr(File().string()));
        EXPECT_THAT(log.Lines()[0], testing::HasSubstr(aside.string()));
    }

    TempDir dir;
};

TEST_F(BadStoreFile, NonDatabaseFilesAreMovedAside) {
    std::mt19937 rng(7);
    std::string randomBytes(8192, '\0');
    for (char& c : randomBytes) c = static_cast<char>(rng());
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"random bytes", randomBytes},
        {"text file", "level_total=12\ncurrency_main=4000\n"},
        {"zero-filled", std::string(8192, '\0')},
        {"one zero byte", std::string(1, '\0')},
        {"header only", std::string("SQLite format 3\0", 16)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMovedAside(c.bytes, "player.db.corrupt-20261223-143000");
        ClearFolder();
    }
}

TEST_F(BadStoreFile, TruncatedDatabasesAreMovedAside) {
    const std::string good = MakeGoodStoreBytes();
    ASSERT_GT(good.size(), 8u * 4096);
    for (size_t size : {size_t{50}, size_t{100}, size_t{511}, size_t{4096}, size_t{4097}, size_t{3 * 4096},
                        good.size() / 2, good.size() - 4096, good.size() - 1}) {
        SCOPED_TRACE(size);
        ExpectMovedAside(good.substr(0, size), "player.db.corrupt-20261223-143000");
        ClearFolder();
    }
}

TEST_F(BadStoreFile, AZeroedJournalLeftByAKilledRunDoesNotHideATruncation) {
    // A run that is killed leaves the journal it keeps open with a zeroed header: nothing to
    // replay, so the cut file must still be caught.
    const std::string good = MakeGoodStoreBytes();
    WriteBytes(dir / "player.db-journal", std::string(512, '\0'));
    ExpectMovedAside(good.substr(0, good.size() - 1), "player.db.corrupt-20261223-143000");
}

TEST_F(BadStoreFile, DamagedPagesAreMovedAside) {
    std::string bytes = MakeGoodStoreBytes();
    // Scribble over the middle of a leaf page: the header stays valid, the tree does not.
    for (size_t i = 5 * 4096 + 8; i < 5 * 4096 + 200; ++i) bytes[i] = '\x5a';
    ExpectMovedAside(bytes, "player.db.corrupt-20261223-143000");
}

// Builds a database with the given schema statements and one row, outside of SqliteStore.
std::string MakeDatabase(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    std::string bytes = ReadBytes(file);
    fs::remove(file);
    return bytes;
}

TEST_F(BadStoreFile, DatabasesOfAnotherShapeAreMovedAside) {
    const char* schemas[] = {
        // The table without its kind column.
        "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT); INSERT INTO kv VALUES ('keys', '3');",
        // Our columns, but a typed value column, which would turn the text "12" into a number.
        "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value TEXT) WITHOUT ROWID;"
        "INSERT INTO kv VALUES ('keys', 1, 3);",
        "CREATE TABLE kv (name TEXT, kind INTEGER, value); INSERT INTO kv VALUES ('keys', 1, 3);",
        // Another program's database.
        "CREATE TABLE scores (id INTEGER PRIMARY KEY, points INTEGER); INSERT INTO scores VALUES (1, 10);",
        // Ours with a stranger next to it.
        "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
        "CREATE TABLE extra (x); INSERT INTO extra VALUES (1);",
    };
    for (const char* sql : schemas) {
        SCOPED_TRACE(sql);
        ExpectMovedAside(MakeDatabase(File(), sql), "player.db.corrupt-20261223-143000");
        ClearFolder();
    }
}

TEST_F(BadStoreFile, OurOwnShapeWrittenByAnotherToolIsAccepted) {
    WriteBytes(File(),
               MakeDatabase(File(),
                            "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                            "WITHOUT ROWID; INSERT INTO kv VALUES ('keys', 1, 3), ('gems', 3, '12');"));
    ScopedLogCapture log;
    auto store = SqliteStore::Open(File());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->ReadInt("keys"), 3);
    EXPECT_EQ(store->ReadText("gems"), "12");
    EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.corrupt"), testing::IsEmpty());
}

TEST_F(BadStoreFile, ASecondDamageNeverOverwritesTheFirstAsideCopy) {
    WriteBytes(File(), "first damaged file");
    ASSERT_NE(SqliteStore::Open(File()), nullptr);
    WriteBytes(File(), "second damaged file");
    ASSERT_NE(SqliteStore::Open(File()), nullptr);
    WriteBytes(File(), "third damaged file");
    ASSERT_NE(SqliteStore::Open(File()), nullptr);

    // Same second on the clock: the counter tells them apart. The second and third go aside
    // with the log the store before them kept beside the file.
    EXPECT_THAT(
        FilesStartingWith(dir.Path(), "player.db.corrupt"),
        testing::ElementsAre("player.db.corrupt-20261223-143000", "player.db.corrupt-20261223-143000-2",
                             "player.db.corrupt-20261223-143000-2-wal", "player.db.corrupt-20261223-143000-3",
                             "player.db.corrupt-20261223-143000-3-wal"));
    EXPECT_EQ(ReadBytes(dir / "player.db.corrupt-20261223-143000"), "first damaged file");
    EXPECT_EQ(ReadBytes(dir / "player.db.corrupt-20261223-143000-2"), "second damaged file");
    EXPECT_EQ(ReadBytes(dir / "player.db.corrupt-20261223-143000-3"), "third damaged file");
}

TEST_F(BadStoreFile, AnUnrelatedFileWithTheAsideNameIsKept) {
    WriteBytes(dir / "player.db.corrupt-20261223-143000-journal", "someone else's");
    WriteBytes(File(), "damaged");
    ASSERT_NE(SqliteStore::Open(File()), nullptr);
    EXPECT_EQ(ReadBytes(dir / "player.db.corrupt-20261223-143000-journal"), "someone else's");
    EXPECT_EQ(ReadBytes(dir / "player.db.corrupt-20261223-143000-2"), "damaged");
}

TEST_F(BadStoreFile, JournalFilesMoveWithTheDamagedFile) {
    // A journal left next to the new, empty database would be replayed into it.
    WriteBytes(File(), "damaged");
    WriteBytes(dir / "player.db-journal", "old journal");
    WriteBytes(dir / "player.db-wal", "old wal");
    auto store = SqliteStore::Open(File());
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->WriteInt("keys", 2));
    EXPECT_EQ(ReadBytes(dir / "player.db.corrupt-20261223-143000-journal"), "old journal");
    EXPECT_EQ(ReadBytes(dir / "player.db.corrupt-20261223-143000-wal"), "old wal");
    EXPECT_NE(ReadBytes(dir / "player.db-wal"), "old wal");  // the new store's own log
    store.reset();
    EXPECT_FALSE(fs::exists(dir / "player.db-journal"));
    EXPECT_EQ(SqliteStore::Open(File())->ReadInt("keys"), 2);
}

TEST_F(BadStoreFile, AZeroLengthFileIsAnEmptyStore) {
    WriteBytes(File(), "");
    ScopedLogCapture log;
    {
        auto store = SqliteStore::Open(File());
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->Has("keys"));
        EXPECT_TRUE(store->WriteInt("keys", 1));
    }
    EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.corrupt"), testing::IsEmpty());
    EXPECT_EQ(SqliteStore::Open(File())->ReadInt("keys"), 1);
}

TEST_F(BadStoreFile, AFolderInThePlaceOfTheFileIsLeftAlone) {
    fs::create_directory(File());
    ScopedLogCapture log;
    EXPECT_EQ(SqliteStore::Open(File()), nullptr);
    EXPECT_TRUE(fs::is_directory(File()));
    EXPECT_EQ(log.Count(File().string()), 1);
    EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.corrupt"), testing::IsEmpty());
}

TEST_F(BadStoreFile, AnUnknownSchemaFormatIsDamage) {
    // SQLite refuses such a file whole ("unsupported file format"): kept as it is, it would
    // leave the player on a store that forgets everything, run after run.
    std::string bytes = MakeGoodStoreBytes(20);
    bytes[47] = 9;
    ExpectMovedAside(bytes, "player.db.corrupt-20261223-143000");
}

TEST_F(BadStoreFile, ALinkThatLoopsIsLeftAloneWithOneLine) {
    for (const char* target : {"player.db", "elsewhere"}) {
        SCOPED_TRACE(target);
        fs::remove(File());
        fs::remove(dir / "elsewhere");
        fs::create_symlink(target, File());
        if (std::string(target) == "elsewhere") fs::create_symlink("player.db", dir / "elsewhere");
        ScopedLogCapture log;
        EXPECT_EQ(SqliteStore::Open(File()), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u) << testing::PrintToString(log.Lines());
        EXPECT_THAT(log.Lines()[0], testing::HasSubstr(File().string() + "\" cannot be read"));
        EXPECT_TRUE(fs::is_symlink(File()));
        EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.corrupt"), testing::IsEmpty());
    }
}

using BadStoreFileDeathTest = BadStoreFile;

TEST_F(BadStoreFileDeathTest, ADamagedFileThatCannotBeMovedIsLeftUntouched) {
    WriteBytes(File(), "damaged");
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EXIT(
        {
            DropPrivileges();
            const bool opened = SqliteStore::Open(File()) != nullptr;
            _exit(!opened && ReadBytes(File()) == "damaged" ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "is not a database and could not be moved aside .*; it is left untouched");
    fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(ReadBytes(File()), "damaged");
}
}  // namespace
