#include "platform/store/sqlite_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "platform/device/clock.h"
#include "platform/device/debug_log.h"

namespace fs = std::filesystem;

namespace {

// WITHOUT ROWID: the key is the only index a key-value table needs. The value column has no
// declared type so that SQLite keeps every value in the type it was bound with (a text "12"
// stays text).
constexpr const char* CREATE_TABLE_SQL =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
    "WITHOUT ROWID";

// Durability: a rollback journal with synchronous=FULL rather than WAL. Each write is its own
// transaction, and when the call returns the change is in the main file and on the disk. So
// player.db alone is always complete: a backup, a sync tool or a user copying the file without
// its -wal would lose nothing, and there is no -wal whose loss could drop committed writes.
// WAL's cheaper commits buy nothing here: the game writes a handful of keys per level
// (bench/store_bench.cpp measures the cost).
// Exclusive locking: the game keeps its file locked while it runs, so a second copy of the game
// cannot interleave writes with it (it gets "database is locked" and runs on a memory store),
// and every read skips taking and dropping the file lock (ten times cheaper reads).
constexpr const char* CONFIGURE_SQL =
    "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA locking_mode=EXCLUSIVE;";

// How long an open waits for another process (a second copy of the game) to let the file go.
constexpr int BUSY_TIMEOUT_MS = 1000;

constexpr char SQLITE_MAGIC[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                   'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

// Whether a journal beside the file may still be replayed into it. A rollback journal counts
// only when its header is live: in exclusive locking mode SQLite zeroes the header at each
// commit instead of deleting the file, so a zeroed journal is what an ended (or killed) run
// leaves behind and replays nothing.
bool MayBeReplayed(const fs::path& file) {
    static constexpr unsigned char JOURNAL_MAGIC[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    std::error_code ec;
    const auto walSize = fs::file_size(file.string() + "-wal", ec);
    if (!ec && walSize > 0) return true;
    std::ifstream journal(file.string() + "-journal", std::ios::binary);
    unsigned char header[sizeof JOURNAL_MAGIC] = {};
    journal.read(reinterpret_cast<char*>(header), sizeof header);
    return journal.gcount() == static_cast<std::streamsize>(sizeof header) &&
           std::memcmp(header, JOURNAL_MAGIC, sizeof header) == 0;
}
constexpr std::array<const char*, 3> SIDECAR_SUFFIXES = {"-journal", "-wal", "-shm"};

std::string Quoted(const fs::path& p) {
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for "\"" + s + "\"".
    std::string quoted = "\"";
    quoted += p.native();
    quoted += '"';
    return quoted;
}

// sqlite3_bind_text reads a null pointer as SQL NULL; an empty view may carry one.
const char* TextPointer(std::string_view s) {
    return s.data() != nullptr ? s.data() : "";
}

// The integrity check's report spans lines; the log gets one short line.
std::string OneLine(std::string text) {
    constexpr std::string_view BANNER = "*** in database main ***";
    if (text.rfind(BANNER, 0) == 0) text.erase(0, BANNER.size());
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    const auto first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
    if (text.size() > 160) text = text.substr(0, 160) + "...";
    return text;
}

enum class Health { Sound, Damaged, Unusable };

struct Verdict {
    Health health = Health::Sound;
    std::string reason;
};

Verdict FromSqliteError(sqlite3* db, int rc, const char* doing) {
    const int primary = rc & 0xff;
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return {Health::Damaged, "is damaged (" + message + ")"};
    return {Health::Unusable, std::string("cannot be ") + doing + " (" + message + ")"};
}

// Looks at the file before SQLite does: for a plainer reason in the log, and for the one damage
// SQLite itself lets through, a file cut inside a page.
Verdict CheckHeader(const fs::path& file) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (ec || status.type() == fs::file_type::not_found) return {};
    if (status.type() != fs::file_type::regular) return {Health::Unusable, "is not a regular file"};
    const auto size = fs::file_size(file, ec);
    if (ec) return {Health::Unusable, "cannot be read (" + ec.message() + ")"};
    if (size == 0) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {Health::Unusable, std::string("cannot be read (") + std::strerror(errno) + ")"};
    unsigned char header[sizeof SQLITE_MAGIC + 2] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (in.gcount() < static_cast<std::streamsize>(sizeof SQLITE_MAGIC) ||
        std::memcmp(header, SQLITE_MAGIC, sizeof SQLITE_MAGIC) != 0)
        return {Health::Damaged, "is not a database"};
    // SQLite reads a short last page as if padded with zeros, and the end of a page holds row
    // data: a file cut inside a page can pass the integrity check with values silently changed.
    // The page size is big-endian at offset 16; 1 stands for 65536.
    const unsigned pageField = header[16] << 8 | header[17];
    const uint64_t pageSize = pageField == 1 ? 65536 : pageField;
    if (in.gcount() < static_cast<std::streamsize>(sizeof header) || pageSize < 512)
        return {Health::Damaged, "is truncated"};
    // After a crash in mid-write a journal holds what puts the file back; SQLite replays it
    // before reading, and the integrity check then has the last word.
    if (MayBeReplayed(file)) return {};
    if (size % pageSize != 0) return {Health::Damaged, "is truncated"};
    return {};
}

// Runs the integrity check and compares the schema with ours: exactly one table "kv" with the
// columns we create, or nothing at all (a new or zero-length file).
Verdict Inspect(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc != SQLITE_OK) return FromSqliteError(db, rc, "read");
    std::string firstProblem;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string line = text != nullptr ? text : "";
        if (line != "ok" && firstProblem.empty()) firstProblem = OneLine(line);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return FromSqliteError(db, rc, "read");
    if (!firstProblem.empty()) return {Health::Damaged, "is damaged (integrity check: " + firstProblem + ")"};

    rc = sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master", -1, &st, nullptr);
    if (rc != SQLITE_OK) return FromSqliteError(db, rc, "read");
    bool hasTable = false;
    std::string stranger;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const std::string t = type ? type : "", n = name ? name : "";
        if (t == "table" && n == "kv")
            hasTable = true;
        else if (t == "index" && n.rfind("sqlite_autoindex_kv_", 0) == 0)
            continue;  // the key index of a table without WITHOUT ROWID: judged by the shape below
        else if (stranger.empty())
            stranger = t + " \"" + n + "\"";
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return FromSqliteError(db, rc, "read");
    if (!stranger.empty()) return {Health::Damaged, "is not a player store (it holds " + stranger + ")"};
    if (!hasTable) return {};

    struct Column {
        const char* name;
        const char* type;
        int notNull;
        int primaryKey;
    };
    static constexpr Column EXPECTED[] = {
        {"key", "TEXT", 1, 1}, {"kind", "INTEGER", 1, 0}, {"value", "", 0, 0}};
    rc = sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('kv')", -1, &st,
                            nullptr);
    if (rc != SQLITE_OK) return FromSqliteError(db, rc, "read");
    size_t index = 0;
    bool matches = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (index >= std::size(EXPECTED)) {
            matches = false;
            ++index;
            continue;
        }
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const Column& want = EXPECTED[index++];
        if (name == nullptr || sqlite3_stricmp(name, want.name) != 0 || type == nullptr ||
            sqlite3_stricmp(type, want.type) != 0 || sqlite3_column_int(st, 2) != want.notNull ||
            sqlite3_column_int(st, 3) != want.primaryKey)
            matches = false;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return FromSqliteError(db, rc, "read");
    if (!matches || index != std::size(EXPECTED))
        return {Health::Damaged, "is not a player store (its table has another shape)"};
    return {};
}

std::string LocalStamp() {
    const int64_t utc = Clock::UtcNowTicks();
    const CalendarTime t = Clock::ToCalendar(utc + Clock::UtcOffsetSeconds(utc) * Clock::TICKS_PER_SECOND);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

enum class MoveResult { Moved, TargetExists, Failed };

// Renames without ever replacing an existing file: a hard link fails when the target exists.
// Where the file system has no hard links the rename is guarded by an existence check, which is
// enough for the one process that owns the data folder.
MoveResult MoveNoReplace(const fs::path& from, const fs::path& to, std::string& error) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return MoveResult::Moved;
        error = std::strerror(errno);
        ::unlink(to.c_str());
        return MoveResult::Failed;
    }
    if (errno == EEXIST) return MoveResult::TargetExists;
    std::error_code ec;
    if (fs::exists(to, ec) || ec) return ec ? MoveResult::Failed : MoveResult::TargetExists;
    fs::rename(from, to, ec);
    if (!ec) return MoveResult::Moved;
    error = ec.message();
    return MoveResult::Failed;
}

fs::path WithSuffix(const fs::path& p, const char* suffix) {
    return fs::path(p.string() + suffix);
}

bool AnyExists(const fs::path& candidate) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) return true;
    for (const char* s : SIDECAR_SUFFIXES)
        if (fs::exists(fs::symlink_status(WithSuffix(candidate, s), ec))) return true;
    return false;
}

struct AsideResult {
    std::optional<fs::path> aside;  ///< set when the file and all its journal files moved
    bool fileMoved = false;
    std::string error;
};

// Moves the file and its journal files to a fresh aside name.
AsideResult MoveAside(const fs::path& file) {
    AsideResult result;
    std::string& error = result.error;
    const std::string base = file.string() + ".corrupt-" + LocalStamp();
    for (int n = 1; n < 10000; ++n) {
        fs::path candidate = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (AnyExists(candidate)) continue;
        const MoveResult r = MoveNoReplace(file, candidate, error);
        if (r == MoveResult::TargetExists) continue;
        if (r == MoveResult::Failed) return result;
        result.fileMoved = true;
        // A journal left behind would be replayed into the new, empty database.
        for (const char* s : SIDECAR_SUFFIXES) {
            std::error_code ec;
            const fs::path sidecar = WithSuffix(file, s);
            if (!fs::exists(fs::symlink_status(sidecar, ec))) continue;
            std::string sidecarError;
            if (MoveNoReplace(sidecar, WithSuffix(candidate, s), sidecarError) != MoveResult::Moved) {
                error = "moved it to " + Quoted(candidate) + " but not " + Quoted(sidecar) + ": " +
                        (sidecarError.empty() ? "name taken" : sidecarError);
                return result;
            }
        }
        result.aside = candidate;
        return result;
    }
    error = "no free name";
    return result;
}

// Opens a connection; the file is created if absent. Returns null with the reason on failure.
sqlite3* Connect(const fs::path& file, std::string& reason) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    return db;
}

}  // namespace

struct SqliteStore::Row {
    int kind = 0;
    int type = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};

namespace {
// Resets a reused statement when the call that used it ends, whatever path it takes.
class StatementUse {
  public:
    explicit StatementUse(sqlite3_stmt* s) : statement(s) {}
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    /// Binds text that lives until this use ends; false when SQLite refuses it (too long).
    bool BindText(int index, std::string_view text) {
        return sqlite3_bind_text64(statement, index, TextPointer(text), text.size(), SQLITE_STATIC,
                                   SQLITE_UTF8) == SQLITE_OK;
    }

  private:
    sqlite3_stmt* statement;
};
}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& file) {
    Verdict verdict = CheckHeader(file);
    sqlite3* db = nullptr;
    std::string reason;
    if (verdict.health == Health::Sound) {
        db = Connect(file, reason);
        if (db == nullptr) {
            DebugLog::Error("store: " + Quoted(file) + " cannot be opened (" + reason + ")");
            return nullptr;
        }
        verdict = Inspect(db);
    }
    if (verdict.health == Health::Unusable) {
        sqlite3_close(db);
        DebugLog::Error("store: " + Quoted(file) + " " + verdict.reason);
        return nullptr;
    }
    if (verdict.health == Health::Damaged) {
        sqlite3_close(db);
        db = nullptr;
        const AsideResult moved = MoveAside(file);
        if (!moved.aside) {
            DebugLog::Error("store: " + Quoted(file) + " " + verdict.reason +
                            " and could not be moved aside (" + moved.error + ")" +
                            (moved.fileMoved ? "" : "; it is left untouched"));
            return nullptr;
        }
        DebugLog::Error("store: " + Quoted(file) + " " + verdict.reason + "; moved it to " +
                        Quoted(*moved.aside) + " and started with an empty store");
        db = Connect(file, reason);
        if (db == nullptr) {
            DebugLog::Error("store: " + Quoted(file) + " cannot be created (" + reason + ")");
            return nullptr;
        }
    }

    char* message = nullptr;
    if (sqlite3_exec(db, CONFIGURE_SQL, nullptr, nullptr, &message) != SQLITE_OK ||
        sqlite3_exec(db, CREATE_TABLE_SQL, nullptr, nullptr, &message) != SQLITE_OK) {
        DebugLog::Error("store: " + Quoted(file) + " cannot be set up (" +
                        (message != nullptr ? message : sqlite3_errmsg(db)) + ")");
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    // Take the write lock now and keep it (exclusive locking mode): otherwise a second copy of
    // the game could hold a read lock that makes this one's later writes fail.
    if (sqlite3_db_readonly(db, "main") != 1 &&
        sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, &message) != SQLITE_OK) {
        DebugLog::Error("store: " + Quoted(file) + " is in use by another program (" +
                        (message != nullptr ? message : sqlite3_errmsg(db)) + ")");
        sqlite3_free(message);
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, file));
    if (!store->PrepareStatements()) return nullptr;
    if (store->IsReadOnly())
        DebugLog::Warning("store: " + Quoted(file) + " can only be read; changes will not be saved");
    return store;
}

SqliteStore::SqliteStore(sqlite3* db, fs::path file) : db(db), file(std::move(file)) {}

SqliteStore::~SqliteStore() {
    for (sqlite3_stmt* s :
         {selectStatement, upsertStatement, hasStatement, deleteStatement, deleteAllStatement})
        sqlite3_finalize(s);
    sqlite3_close(db);
}

bool SqliteStore::PrepareStatements() {
    struct Item {
        sqlite3_stmt** statement;
        const char* sql;
    };
    const Item items[] = {
        {&selectStatement, "SELECT kind, value FROM kv WHERE key = ?1"},
        {&upsertStatement,
         "INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
        {&hasStatement, "SELECT 1 FROM kv WHERE key = ?1"},
        {&deleteStatement, "DELETE FROM kv WHERE key = ?1"},
        {&deleteAllStatement, "DELETE FROM kv"},
    };
    for (const Item& item : items) {
        const int rc =
            sqlite3_prepare_v3(db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.statement, nullptr);
        if (rc != SQLITE_OK) {
            DebugLog::Error("store: " + Quoted(file) + " cannot be set up (" + sqlite3_errmsg(db) + ")");
            return false;
        }
    }
    return true;
}

bool SqliteStore::IsReadOnly() const {
    return sqlite3_db_readonly(db, "main") == 1;
}

bool SqliteStore::Read(std::string_view key, Row& row) {
    StatementUse use(selectStatement);
    if (!use.BindText(1, key)) return false;  // longer than any key that could be stored
    const int rc = sqlite3_step(selectStatement);
    if (rc == SQLITE_DONE) return false;
    if (rc != SQLITE_ROW) {
        DebugLog::Error("store: could not read \"" + std::string(key) + "\" from " + Quoted(file) + " (" +
                        sqlite3_errmsg(db) + ")");
        return false;
    }
    row.kind = sqlite3_column_int(selectStatement, 0);
    row.type = sqlite3_column_type(selectStatement, 1);
    switch (row.type) {
        case SQLITE_INTEGER:
            row.integer = sqlite3_column_int64(selectStatement, 1);
            break;
        case SQLITE_FLOAT:
            row.real = sqlite3_column_double(selectStatement, 1);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(selectStatement, 1));
            const int size = sqlite3_column_bytes(selectStatement, 1);
            row.text.assign(bytes != nullptr ? bytes : "", bytes != nullptr ? static_cast<size_t>(size) : 0);
            break;
        }
        default:
            break;
    }
    return true;
}

bool SqliteStore::Execute(sqlite3_stmt* statement, std::optional<std::string_view> key, const char* what,
                          bool bound) {
    const int rc = bound ? sqlite3_step(statement) : SQLITE_TOOBIG;
    if (rc == SQLITE_DONE) return true;
    DebugLog::Error("store: could not " + std::string(what) + (key ? " \"" + std::string(*key) + "\"" : "") +
                    " in " + Quoted(file) + " (" + (bound ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")");
    return false;
}

template <class BindValue>
bool SqliteStore::Write(std::string_view key, StoreKind kind, BindValue bindValue) {
    StatementUse use(upsertStatement);
    const bool bound = use.BindText(1, key) &&
                       sqlite3_bind_int(upsertStatement, 2, static_cast<int>(kind)) == SQLITE_OK &&
                       bindValue(use);
    return Execute(upsertStatement, key, "save", bound);
}

int32_t SqliteStore::GetInt(std::string_view key, int32_t defaultValue) {
    Row row;
    if (!Read(key, row) || row.kind != static_cast<int>(StoreKind::Int) || row.type != SQLITE_INTEGER)
        return defaultValue;
    if (row.integer < std::numeric_limits<int32_t>::min() ||
        row.integer > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return static_cast<int32_t>(row.integer);
}

bool SqliteStore::SetInt(std::string_view key, int32_t value) {
    return Write(key, StoreKind::Int,
                 [&](StatementUse&) { return sqlite3_bind_int(upsertStatement, 3, value) == SQLITE_OK; });
}

float SqliteStore::GetFloat(std::string_view key, float defaultValue) {
    Row row;
    if (!Read(key, row) || row.kind != static_cast<int>(StoreKind::Float)) return defaultValue;
    // SQLite has no NaN: binding one stores NULL, so NULL under a float kind is a NaN.
    if (row.type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    if (row.type != SQLITE_FLOAT) return defaultValue;
    return static_cast<float>(row.real);
}

bool SqliteStore::SetFloat(std::string_view key, float value) {
    return Write(key, StoreKind::Float,
                 [&](StatementUse&) { return sqlite3_bind_double(upsertStatement, 3, value) == SQLITE_OK; });
}

std::string SqliteStore::GetString(std::string_view key, std::string_view defaultValue) {
    Row row;
    if (!Read(key, row) || row.kind != static_cast<int>(StoreKind::String) ||
        (row.type != SQLITE_TEXT && row.type != SQLITE_BLOB))
        return std::string(defaultValue);
    return std::move(row.text);
}

bool SqliteStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, StoreKind::String, [&](StatementUse& use) { return use.BindText(3, value); });
}

bool SqliteStore::HasKey(std::string_view key) {
    StatementUse use(hasStatement);
    if (!use.BindText(1, key)) return false;
    const int rc = sqlite3_step(hasStatement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE)
        DebugLog::Error("store: could not read \"" + std::string(key) + "\" from " + Quoted(file) + " (" +
                        sqlite3_errmsg(db) + ")");
    return false;
}

bool SqliteStore::DeleteKey(std::string_view key) {
    StatementUse use(deleteStatement);
    return Execute(deleteStatement, key, "delete", use.BindText(1, key));
}

bool SqliteStore::DeleteAll() {
    StatementUse use(deleteAllStatement);
    return Execute(deleteAllStatement, std::nullopt, "delete every key", true);
}
