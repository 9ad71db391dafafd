#include "platform/store/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/device/clock.h"
#include "platform/device/debug_log.h"
#include "platform/store/internal/side_files.h"

namespace fs = std::filesystem;

namespace {

// WITHOUT ROWID: the key is the only index a key-value table needs. The value column has no
// declared type so that SQLite keeps every value in the type it was bound with (a text "12"
// stays text).
// sum is the row's checksum (RowSum), null in rows written before it existed or by other tools.
constexpr const char* CREATE_TABLE_SQL =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value, sum "
    "INTEGER) "
    "WITHOUT ROWID";
constexpr const char* ADD_SUM_COLUMN_SQL = "ALTER TABLE kv ADD COLUMN sum INTEGER";

// Durability: a write-ahead log with synchronous=NORMAL. A write appends its pages to the log and
// returns without a disk sync, so no frame waits for the disk; the write is atomic and survives
// a killed process (the log is in the system's file cache). Flush() moves the log into the
// database file with a sync; the game calls it when its window loses focus and at exit, and
// closing the store does the same. A power cut can lose the writes since the last flush that
// the system had not yet written out, never the database's consistency: the log's checksums let
// SQLite keep whole writes only. (docs/ARCHITECTURE.md, Store, has the figures.)
// Exclusive locking, set before the first read: the game keeps its file locked while it runs, so
// a second copy of the game cannot interleave writes with it, every read skips taking and
// dropping the file lock (ten times cheaper reads), and the log's index lives in memory rather
// than in a "-shm" file, which is never read.
constexpr const char* LOCKING_SQL = "PRAGMA locking_mode=EXCLUSIVE;";
constexpr const char* CONFIGURE_SQL = "PRAGMA synchronous=NORMAL;";

// SQLite's automatic checkpoint would sync in the middle of a frame; the store flushes by itself
// instead, and past this many log frames (4 KiB each, a few thousand writes without a focus
// loss) at the next write, so that the log cannot grow without bound.
constexpr int FLUSH_AFTER_FRAMES = 4000;

// The store's mark in the database header (application_id): "UFLT".
constexpr int32_t APPLICATION_ID = 0x55464c54;

// How long SQLite waits for another program that reads the file to let it go.
constexpr int BUSY_TIMEOUT_MS = 1000;
// How long an open waits for another copy of the game to let the file go.
constexpr auto LOCK_WAIT = std::chrono::milliseconds(1000);
constexpr auto LOCK_RETRY = std::chrono::milliseconds(5);

constexpr char SQLITE_MAGIC[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                   'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

constexpr std::array<const char*, 3> SIDECAR_SUFFIXES = {"-journal", "-wal", "-shm"};

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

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
    bool noCopy = false;  ///< Unusable only because no copy could be made to check it in
};

Verdict FromSqliteError(sqlite3* db, int rc, const char* doing) {
    const int primary = rc & 0xff;
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        return {Health::Damaged, "is damaged (" + message + ")"};
    return {Health::Unusable, std::string("cannot be ") + doing + " (" + message + ")"};
}

struct FileState {
    Verdict verdict;
    uint64_t size = 0;                     ///< 0 for an absent or empty file
    std::optional<DatabaseHeader> header;  ///< set for a file that starts with a sound header
};

// Looks at the file before SQLite does: for a plainer reason in the log, and to judge the files
// beside it before SQLite replays them.
FileState CheckHeader(const fs::path& file) {
    FileState state;
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (status.type() == fs::file_type::not_found) return state;
    if (ec) {
        // A link that loops, a folder on the way that cannot be searched: no file to use.
        state.verdict = {Health::Unusable, "cannot be read (" + ec.message() + ")"};
        return state;
    }
    if (status.type() != fs::file_type::regular) {
        state.verdict = {Health::Unusable, "is not a regular file"};
        return state;
    }
    state.size = fs::file_size(file, ec);
    if (ec) {
        state.verdict = {Health::Unusable, "cannot be read (" + ec.message() + ")"};
        return state;
    }
    if (state.size == 0) return state;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        state.verdict = {Health::Unusable, std::string("cannot be read (") + std::strerror(errno) + ")"};
        return state;
    }
    unsigned char header[100] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const auto got = static_cast<size_t>(in.gcount());
    if (got < sizeof SQLITE_MAGIC || std::memcmp(header, SQLITE_MAGIC, sizeof SQLITE_MAGIC) != 0)
        state.verdict = {Health::Damaged, "is not a database"};
    else if (!(state.header = ParseDatabaseHeader(header, got)))
        state.verdict = {Health::Damaged, "is truncated"};
    else if (const uint32_t format = BigEndian32(header + 44); format > 4)
        // SQLite refuses the whole file ("unsupported file format"): nothing it holds can be read.
        state.verdict = {Health::Damaged,
                         "is damaged (unknown schema format " + std::to_string(format) + ")"};
    return state;
}

// SQLite reads a short last page as if padded with zeros, and the end of a page holds row data:
// a file cut inside a page can pass the integrity check with values silently changed.
bool CutInsideAPage(const fs::path& file, uint32_t pageSize) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return !ec && size % pageSize != 0;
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
    // The checksum column came later: a store of an earlier version has the first three.
    static constexpr Column EXPECTED[] = {
        {"key", "TEXT", 1, 1}, {"kind", "INTEGER", 1, 0}, {"value", "", 0, 0}, {"sum", "INTEGER", 0, 0}};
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
    if (!matches || index < std::size(EXPECTED) - 1)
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
    std::optional<fs::path> aside;  ///< set when everything moved: the new name of the first file
    bool firstMoved = false;
    std::string error;
};

// Moves file+first (which must exist) and, where present, file+each of rest, to one fresh name
// "<file>.<label>-<local stamp>" (or with "-2", "-3"...) carrying the same suffixes.
AsideResult MoveAside(const fs::path& file, const char* label, const char* first,
                      std::initializer_list<const char*> rest) {
    AsideResult result;
    std::string& error = result.error;
    const std::string base = file.string() + "." + label + "-" + LocalStamp();
    for (int n = 1; n < 10000; ++n) {
        fs::path candidate = n == 1 ? fs::path(base) : fs::path(base + "-" + std::to_string(n));
        if (AnyExists(candidate)) continue;
        const MoveResult r = MoveNoReplace(WithSuffix(file, first), WithSuffix(candidate, first), error);
        if (r == MoveResult::TargetExists) continue;
        if (r == MoveResult::Failed) return result;
        result.firstMoved = true;
        for (const char* s : rest) {
            std::error_code ec;
            const fs::path sidecar = WithSuffix(file, s);
            if (!fs::exists(fs::symlink_status(sidecar, ec))) continue;
            std::string sidecarError;
            if (MoveNoReplace(sidecar, WithSuffix(candidate, s), sidecarError) != MoveResult::Moved) {
                error = "moved it to " + Quoted(WithSuffix(candidate, first)) + " but not " +
                        Quoted(sidecar) + ": " + (sidecarError.empty() ? "name taken" : sidecarError);
                return result;
            }
        }
        result.aside = WithSuffix(candidate, first);
        return result;
    }
    error = "no free name";
    return result;
}

// Moves a damaged file with every file beside it, untouched: a journal left behind would be
// replayed into the new, empty database, and one replayed first would change the kept copy.
AsideResult MoveDamagedAside(const fs::path& file) {
    return MoveAside(file, "corrupt", "", {"-journal", "-wal", "-shm"});
}

// Syncs a file or a folder (for a rename in it); false with the reason on failure.
bool SyncPath(const fs::path& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        error = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

void RemoveWithSideFiles(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    for (const char* s : SIDECAR_SUFFIXES) fs::remove(WithSuffix(file, s), ec);
}

// Opens a connection to an existing file and sets the locking mode before anything is read.
// Returns null with the reason on failure.
sqlite3* Connect(const fs::path& file, std::string& reason) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, LOCKING_SQL, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // Closing never moves the log into the file: only Flush does, so a damaged file is put
    // aside as it was found, and a run that wrote nothing leaves both files as they were.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    return db;
}

// The log as a flush leaves it: its header and one frame, the database's first page (see
// Flush). Such a log holds no write the file lacks, so an open leaves it in place.
bool LogIsOnlyItsStart(const fs::path& wal, uint32_t pageSize) {
    constexpr uint64_t WAL_HEADER_BYTES = 32, FRAME_HEADER_BYTES = 24;
    std::error_code ec;
    const auto size = fs::file_size(wal, ec);
    return !ec && size == WAL_HEADER_BYTES + FRAME_HEADER_BYTES + pageSize;
}

int32_t NewIdentity() {
    std::random_device device;
    std::uniform_int_distribution<int32_t> any;
    int32_t identity = 0;
    while (identity == 0) identity = any(device);
    return identity;
}

std::string StampSql(int32_t identity) {
    return "PRAGMA journal_mode=DELETE; PRAGMA application_id=" + std::to_string(APPLICATION_ID) +
           "; PRAGMA user_version=" + std::to_string(identity) + ";";
}

// Builds a database beside file ("<file>.new", from a copy of file or from nothing) and renames
// it into place, so that a run killed meanwhile leaves the file as it was: a new store is never
// half-made, and giving an earlier version's file its identity leaves no journal behind whose
// first page has another identity than the file's. The identity lets a later open tell this
// database's log and journal from another's.
bool BuildInPlaceOf(const fs::path& file, bool fromCopy, bool replace, std::string& error) {
    const fs::path building = WithSuffix(file, ".new");
    RemoveWithSideFiles(building);  // left by a run killed while building; the name is ours
    std::error_code ec;
    if (fromCopy && !fs::copy_file(file, building, ec)) {
        error = ec.message();
        return false;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(building.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::string sql = StampSql(NewIdentity()) + (fromCopy ? "" : CREATE_TABLE_SQL);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    bool placed = rc == SQLITE_OK && SyncPath(building, error);
    if (placed) {
        if (replace) {
            fs::rename(building, file, ec);
            if (ec) error = ec.message();
            placed = !ec;
        } else {
            const MoveResult r = MoveNoReplace(building, file, error);
            if (r == MoveResult::TargetExists) error = "another program created it meanwhile";
            placed = r == MoveResult::Moved;
        }
    }
    if (!placed) {
        RemoveWithSideFiles(building);
        return false;
    }
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string ignored;
    SyncPath(folder, ignored);  // the new name on the disk; the contents already are
    return true;
}

bool HasOurIdentity(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool ours = false;
    if (sqlite3_prepare_v2(db, "SELECT * FROM pragma_application_id, pragma_user_version", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        ours = sqlite3_column_int(st, 0) == APPLICATION_ID && sqlite3_column_int(st, 1) != 0;
    sqlite3_finalize(st);
    return ours;
}

// Replays the file's own journal or log into a copy and checks the copy: a damaged file is then
// kept aside exactly as it was found, with the journal or log that belongs to it.
Verdict InspectReplayedCopy(const fs::path& file, uint32_t pageSize, std::initializer_list<const char*> own) {
    const fs::path copy = WithSuffix(file, ".check");
    RemoveWithSideFiles(copy);
    std::error_code ec;
    fs::copy_file(file, copy, ec);
    for (const char* s : own)
        if (!ec) fs::copy_file(WithSuffix(file, s), WithSuffix(copy, s), ec);
    if (ec) {
        RemoveWithSideFiles(copy);
        return {Health::Unusable, "cannot be checked (" + ec.message() + ")", true};
    }
    std::string reason;
    Verdict verdict;
    if (sqlite3* db = Connect(copy, reason)) {
        verdict = Inspect(db);
        sqlite3_close(db);
    } else {
        verdict = {Health::Unusable, "cannot be opened (" + reason + ")"};
    }
    if (verdict.health == Health::Sound && CutInsideAPage(copy, pageSize))
        verdict = {Health::Damaged, "is truncated"};
    RemoveWithSideFiles(copy);
    return verdict;
}

// The file lock of one store file, "<file>.lock", held for the store's life: whoever holds it
// owns the file's name, so only the holder ever checks, moves or creates the file.
class FileLock {
  public:
    enum class Outcome { Held, Busy, Failed };

    Outcome Take(const fs::path& file, std::string& error) {
        const fs::path lockFile = WithSuffix(file, ".lock");
        fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && (errno == EACCES || errno == EROFS)) {
            fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            // A folder where nothing can be created: nothing can be moved or created there by
            // any copy either, and SQLite's own lock still guards the file.
            if (fd < 0 && errno == ENOENT) return Outcome::Held;
        }
        if (fd < 0) {
            error = std::strerror(errno);
            return Outcome::Failed;
        }
        // Waits a little: a copy that has just quit may still be closing the file.
        const auto giveUp = std::chrono::steady_clock::now() + LOCK_WAIT;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error = std::strerror(errno);
                return Outcome::Failed;
            }
            if (std::chrono::steady_clock::now() >= giveUp) return Outcome::Busy;
            std::this_thread::sleep_for(LOCK_RETRY);
        }
        return Outcome::Held;
    }
    int Release() { return std::exchange(fd, -1); }
    int Descriptor() const { return fd; }
    ~FileLock() {
        if (fd >= 0) ::close(fd);
    }

  private:
    int fd = -1;
};

}  // namespace

struct SqliteStore::Row {
    int kind = 0;
    int type = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0;
    std::string text;
    std::optional<int64_t> sum;
};

namespace {

// FNV-1a over a row's key, kind and value as SQLite holds it: a byte changed anywhere in a
// stored value (or in its sum) shows as a mismatch. Text and blobs sum alike.
class RowSum {
  public:
    RowSum(std::string_view key, int kind, int type) {
        Add(static_cast<uint64_t>(key.size()));
        Add(key.data(), key.size());
        Add(static_cast<uint64_t>(kind));
        Add(static_cast<uint64_t>(type == SQLITE_BLOB ? SQLITE_TEXT : type));
    }
    RowSum& Add(uint64_t word) {
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
        return Add(bytes, sizeof bytes);
    }
    RowSum& Add(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
        return *this;
    }
    RowSum& AddReal(double value) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return Add(bits);
    }
    int64_t Value() const { return static_cast<int64_t>(hash); }

  private:
    uint64_t hash = 0xcbf29ce484222325ull;
};

int64_t SumOf(std::string_view key, const SqliteStore::Row& row);

}  // namespace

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

namespace {

// Runs one statement that returns a single value (a pragma's).
std::optional<std::string> QueryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return std::nullopt;
    std::optional<std::string> value;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        value = text != nullptr ? text : "";
    }
    sqlite3_finalize(st);
    return value;
}

bool ExecuteOrSay(sqlite3* db, const std::string& sql, const char* doing, std::string& reason) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    reason = std::string(doing) + " (" + (message != nullptr ? message : sqlite3_errmsg(db)) + ")";
    sqlite3_free(message);
    return false;
}

// Whether the table has the column of row checksums (stores of earlier versions have not).
bool HasSumColumn(sqlite3* db) {
    return QueryText(db, "SELECT count(*) FROM pragma_table_info('kv') WHERE name = 'sum'") == "1";
}

// A writable store gets its table (with the checksum column), the write-ahead log and the
// file's write lock. Returns the identity; none with the rest of a log line in reason.
std::optional<int32_t> SetUp(sqlite3* db, std::string& reason) {
    if (!ExecuteOrSay(db, CONFIGURE_SQL, "cannot be set up", reason)) return std::nullopt;
    const auto userVersion = QueryText(db, "PRAGMA user_version");
    const auto identity =
        static_cast<int32_t>(userVersion ? std::strtol(userVersion->c_str(), nullptr, 10) : 0);
    if (sqlite3_db_readonly(db, "main") == 1) return identity;
    if (!ExecuteOrSay(db, CREATE_TABLE_SQL, "cannot be set up", reason)) return std::nullopt;
    if (!HasSumColumn(db) && !ExecuteOrSay(db, ADD_SUM_COLUMN_SQL, "cannot be set up", reason))
        return std::nullopt;
    if (QueryText(db, "PRAGMA journal_mode=WAL") != "wal") {
        reason = std::string("cannot be set up (no write-ahead log: ") + sqlite3_errmsg(db) + ")";
        return std::nullopt;
    }
    // Take the write lock now and keep it (exclusive locking mode): otherwise another program
    // could hold a read lock that makes this one's later writes fail.
    if (!ExecuteOrSay(db, "BEGIN EXCLUSIVE; COMMIT;", "is in use by another program", reason))
        return std::nullopt;
    return identity;
}

// The file's contents as they stand, with its own log's writes, in a read-only database held
// in memory: for a store the game can read but not write (a full disk, a folder it may not
// write), which SQLite itself cannot open in WAL mode without writing beside it.
sqlite3* ConnectToImage(const fs::path& file, bool withLog, std::string& reason) {
    std::vector<unsigned char> image;
    {
        std::ifstream in(file, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail()) {
            reason = std::string("cannot be read (") + std::strerror(errno) + ")";
            return nullptr;
        }
    }
    if (withLog && !ApplyLogToImage(WithSuffix(file, "-wal"), image)) {
        reason = "cannot be read (its log has pages of another size)";
        return nullptr;
    }
    if (image.size() < 100) {
        reason = "is truncated";
        return nullptr;
    }
    // A database in memory keeps no log: the image reads as a rollback-mode file.
    image[18] = image[19] = 1;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
    auto* bytes = rc == SQLITE_OK ? static_cast<unsigned char*>(sqlite3_malloc64(image.size())) : nullptr;
    if (bytes != nullptr) {
        std::memcpy(bytes, image.data(), image.size());
        rc = sqlite3_deserialize(db, "main", bytes, static_cast<sqlite3_int64>(image.size()),
                                 static_cast<sqlite3_int64>(image.size()),
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    } else if (rc == SQLITE_OK) {
        rc = SQLITE_NOMEM;
    }
    if (rc != SQLITE_OK) {
        reason =
            std::string("cannot be read (") + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

// What must change before the store can keep the player's progress again.
std::string WhatWouldSave(const fs::path& file) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) == 0) {
        if ((disk.f_flag & ST_RDONLY) != 0) return "its folder can be written";
        if (disk.f_bavail < 64) return "there is room on the disk";
    }
    if (::access(file.c_str(), W_OK) != 0) return "it can be written";
    if (::access(folder.c_str(), W_OK) != 0) return "its folder can be written";
    return "it can be written";
}

// Whether a file in the store's folder can grow by a page: a page written to the lock file
// (whose contents mean nothing) and taken back, with no sync. False with the reason when the
// disk is full or the game may not make files larger.
bool RoomToWrite(int lockFd, std::string& reason) {
    if (lockFd < 0) return true;
    static const std::array<char, 4096> PAGE{};
    const ssize_t written = ::pwrite(lockFd, PAGE.data(), PAGE.size(), 0);
    const int error = errno;
    if (::ftruncate(lockFd, 0) != 0) {
        // Nothing to undo when the write failed; a lock file left larger harms nothing.
    }
    if (written >= 0 || (error != ENOSPC && error != EFBIG && error != EDQUOT)) return true;
    reason = std::strerror(error);
    return false;
}

int CountLogFrames(void* frames, sqlite3*, const char*, int count) {
    *static_cast<int*>(frames) = count;
    return SQLITE_OK;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& file) {
    FileLock lock;
    std::string error;
    switch (lock.Take(file, error)) {
        case FileLock::Outcome::Busy:
            DebugLog::Error("store: " + Quoted(file) + " is in use by another copy of the game");
            return nullptr;
        case FileLock::Outcome::Failed:
            DebugLog::Error("store: " + Quoted(file) + " cannot be opened (its lock file: " + error + ")");
            return nullptr;
        case FileLock::Outcome::Held:
            break;
    }

    // From here on this copy alone may look at, move or create the file: the check and the
    // move are one step.
    FileState state = CheckHeader(file);
    // The log holds nothing but the first page a flush starts it with: the usual state between
    // runs, which needs neither the check on a copy nor a flush.
    bool onlyItsStart = false;
    if (state.verdict.health == Health::Sound) {
        bool ownJournal = false, ownLog = false;
        for (const char* suffix : {"-journal", "-wal"}) {
            const bool isLog = suffix[1] == 'w';
            const fs::path side = WithSuffix(file, suffix);
            std::error_code ec;
            if (!fs::exists(fs::symlink_status(side, ec))) continue;
            const SideFileVerdict v =
                isLog ? JudgeWal(side, state.header) : JudgeJournal(side, state.header, state.size);
            if (v.kind == SideFileKind::Own) (isLog ? ownLog : ownJournal) = true;
            if (v.kind == SideFileKind::Own && isLog)
                onlyItsStart = LogIsOnlyItsStart(side, state.header->pageSize);
            if (v.kind != SideFileKind::Foreign) continue;
            const AsideResult moved =
                isLog ? MoveAside(file, "foreign", suffix, {"-shm"}) : MoveAside(file, "foreign", suffix, {});
            if (!moved.aside) {
                DebugLog::Error("store: " + Quoted(side) + " is not " + Quoted(file) + "'s own (" + v.reason +
                                ") and could not be moved aside (" + moved.error + "); nothing was opened");
                return nullptr;
            }
            DebugLog::Error("store: " + Quoted(side) + " is not " + Quoted(file) + "'s own (" + v.reason +
                            "); moved it to " + Quoted(*moved.aside) + " without replaying it");
        }
        if (state.header && (ownJournal || (ownLog && !onlyItsStart))) {
            state.verdict = InspectReplayedCopy(file, state.header->pageSize,
                                                ownJournal && ownLog
                                                    ? std::initializer_list<const char*>{"-journal", "-wal"}
                                                : ownJournal ? std::initializer_list<const char*>{"-journal"}
                                                             : std::initializer_list<const char*>{"-wal"});
            // No room for the copy (or no right to make it): the log is read into memory instead,
            // where the check runs on the image. A journal says the file itself is half-written:
            // it can only be read once the journal is replayed into it.
            if (state.verdict.noCopy && !ownJournal)
                return OpenImage(file, lock.Release(), ownLog, state.verdict.reason);
        } else if (state.header && CutInsideAPage(file, state.header->pageSize))
            state.verdict = {Health::Damaged, "is truncated"};
    }
    if (state.verdict.health == Health::Unusable) {
        DebugLog::Error("store: " + Quoted(file) + " " + state.verdict.reason);
        return nullptr;
    }

    // A damaged file goes aside as found; an absent or empty one is replaced by a new store.
    const auto startClean = [&](const Verdict& damage) {
        const AsideResult moved = MoveDamagedAside(file);
        if (!moved.aside) {
            DebugLog::Error("store: " + Quoted(file) + " " + damage.reason +
                            " and could not be moved aside (" + moved.error + ")" +
                            (moved.firstMoved ? "" : "; it is left untouched"));
            return false;
        }
        DebugLog::Error("store: " + Quoted(file) + " " + damage.reason + "; moved it to " +
                        Quoted(*moved.aside) + " and started with an empty store");
        return true;
    };
    const auto create = [&](bool replaceEmpty) {
        std::string reason;
        if (BuildInPlaceOf(file, false, replaceEmpty, reason)) return true;
        DebugLog::Error("store: " + Quoted(file) + " cannot be created (" + reason + ")");
        return false;
    };
    bool fresh = false;
    if (state.verdict.health == Health::Damaged) {
        if (!startClean(state.verdict) || !create(false)) return nullptr;
        fresh = true;
    } else if (!state.header) {
        std::error_code ec;
        if (!create(state.size == 0 && fs::exists(fs::symlink_status(file, ec)))) return nullptr;
        fresh = true;
    }

    std::string reason;
    sqlite3* db = Connect(file, reason);
    if (db == nullptr) {
        DebugLog::Error("store: " + Quoted(file) + " cannot be opened (" + reason + ")");
        return nullptr;
    }
    // A log that may still hold writes the file lacks: what an image of the file must take in.
    std::error_code ec;
    const bool logBeside = fs::exists(fs::symlink_status(WithSuffix(file, "-wal"), ec));
    if (!fresh) {
        // Nothing is replayed here that the copy did not already prove sound.
        const Verdict verdict = Inspect(db);
        if (verdict.health != Health::Sound) {
            const bool readOnly = sqlite3_db_readonly(db, "main") == 1;
            sqlite3_close(db);
            // SQLite cannot read a file in WAL mode that it may not write, when the log beside
            // it cannot be opened for writing either: the image reads both itself.
            if (verdict.health == Health::Unusable && readOnly)
                return OpenImage(file, lock.Release(), logBeside, "can only be read", ImageWording::Plain);
            if (verdict.health == Health::Unusable) {
                DebugLog::Error("store: " + Quoted(file) + " " + verdict.reason);
                return nullptr;
            }
            if (!startClean(verdict) || !create(false)) return nullptr;
            db = Connect(file, reason);
            if (db == nullptr) {
                DebugLog::Error("store: " + Quoted(file) + " cannot be opened (" + reason + ")");
                return nullptr;
            }
        }
    }

    if (sqlite3_db_readonly(db, "main") != 1 && !HasOurIdentity(db)) {
        // A file of an earlier version (or another tool's): its own journal was replayed at the
        // first read and its log goes into it here, then a stamped copy takes its place.
        sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        sqlite3_close(db);
        onlyItsStart = false;
        if (!BuildInPlaceOf(file, true, true, reason) || (db = Connect(file, reason)) == nullptr)
            return OpenImage(file, lock.Release(), logBeside, "cannot be set up (" + reason + ")");
    }
    // An open that finds the file in WAL mode with its log started writes nothing, so a full
    // disk shows here, before the player's first write is lost.
    if (sqlite3_db_readonly(db, "main") != 1 && !RoomToWrite(lock.Descriptor(), reason)) {
        sqlite3_close(db);
        return OpenImage(file, lock.Release(), logBeside, "cannot be set up (" + reason + ")");
    }
    const std::optional<int32_t> identity = SetUp(db, reason);
    if (!identity) {
        // Readable but not writable here (a full disk, a folder the game may not write): the
        // player still sees their progress.
        sqlite3_close(db);
        return OpenImage(file, lock.Release(), logBeside, reason);
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, file, lock.Release(), *identity));
    if (!store->PrepareStatements()) return nullptr;
    if (store->IsReadOnly()) {
        DebugLog::Warning("store: " + Quoted(file) + " can only be read; progress will not be saved until " +
                          WhatWouldSave(file));
        return store;
    }
    // Counting frames replaces SQLite's automatic checkpoint, which would sync inside a write.
    sqlite3_wal_hook(db, CountLogFrames, &store->logFrames);
    // Whatever an earlier run left in the log goes into the file now, and the new log opens
    // with the first page; a log that holds only that page stays as it is.
    // (Checked again: setting up an earlier version's table writes to the log.)
    if (onlyItsStart && LogIsOnlyItsStart(WithSuffix(file, "-wal"), state.header->pageSize)) {
        store->logFrames = 1;
        store->logStarted = true;
    } else {
        store->Flush();
    }
    return store;
}

std::unique_ptr<SqliteStore> SqliteStore::OpenImage(const fs::path& file, int lockFd, bool withLog,
                                                    const std::string& why, ImageWording wording) {
    std::string reason;
    sqlite3* db = ConnectToImage(file, withLog, reason);
    Verdict verdict;
    if (db != nullptr && (verdict = Inspect(db)).health != Health::Sound) {
        reason = verdict.reason;
        sqlite3_close(db);
        db = nullptr;
    }
    if (db == nullptr) {
        if (lockFd >= 0) ::close(lockFd);
        DebugLog::Error("store: " + Quoted(file) + " " + why + ", and " + reason);
        return nullptr;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, file, lockFd, 0));
    store->image = true;
    if (!store->PrepareStatements()) return nullptr;
    DebugLog::Warning("store: " + Quoted(file) + " " + why +
                      (wording == ImageWording::Plain
                           ? "; progress will not be saved until "
                           : "; showing the progress it holds, which will not be saved until ") +
                      WhatWouldSave(file));
    return store;
}

SqliteStore::SqliteStore(sqlite3* db, fs::path file, int lockFd, int32_t identity)
    : db(db), file(std::move(file)), lockFd(lockFd), identity(identity) {}

SqliteStore::~SqliteStore() {
    for (sqlite3_stmt* s :
         {selectStatement, upsertStatement, hasStatement, deleteStatement, deleteAllStatement})
        sqlite3_finalize(s);
    // The file stays in WAL mode between runs, its log holding the first page a flush starts it
    // with: a run that wrote nothing syncs nothing, at its start or here. Where the store can
    // later only be read, the open reads the file and applies its log itself (OpenImage).
    // The lock goes last.
    Flush();
    sqlite3_close(db);
    if (lockFd >= 0) ::close(lockFd);
}

bool SqliteStore::Flush() {
    if (IsReadOnly()) return true;
    if (TransactionDepth() > 0) {
        // A checkpoint cannot move a log that an open transaction is still writing to.
        flushWaits = true;
        return true;
    }
    flushWaits = false;
    // Nothing in the log but its first frame, the page the last flush wrote: nothing to move.
    if (logStarted && logFrames == 1) return true;
    logStarted = false;
    int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // The next log opens with the first page and its identity: what tells it, at the next open,
    // from another database's log.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(identity)).c_str(), nullptr, nullptr,
                          nullptr);
    logStarted = rc == SQLITE_OK;
    if (rc == SQLITE_OK) return true;
    DebugLog::Error("store: could not flush " + Quoted(file) + " to the disk (" + sqlite3_errmsg(db) + ")");
    return false;
}

bool SqliteStore::PrepareStatements() {
    struct Item {
        sqlite3_stmt** statement;
        const char* sql;
    };
    // A store of an earlier version opened read-only keeps its three columns: its rows have no
    // sums and it takes no writes.
    const bool sums = HasSumColumn(db);
    const Item items[] = {
        {&selectStatement, sums ? "SELECT kind, value, sum FROM kv WHERE key = ?1"
                                : "SELECT kind, value, NULL FROM kv WHERE key = ?1"},
        {&upsertStatement,
         sums ? "INSERT INTO kv (key, kind, value, sum) VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value, sum = "
                "excluded.sum"
              : "INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3) "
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
    return image || sqlite3_db_readonly(db, "main") == 1;
}

namespace {
int64_t SumOf(std::string_view key, const SqliteStore::Row& row) {
    RowSum sum(key, row.kind, row.type);
    switch (row.type) {
        case SQLITE_INTEGER:
            sum.Add(static_cast<uint64_t>(row.integer));
            break;
        case SQLITE_FLOAT:
            sum.AddReal(row.real);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            sum.Add(row.text.data(), row.text.size());
            break;
        default:
            break;
    }
    return sum.Value();
}
}  // namespace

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
    if (sqlite3_column_type(selectStatement, 2) == SQLITE_INTEGER)
        row.sum = sqlite3_column_int64(selectStatement, 2);
    if (row.sum && *row.sum != SumOf(key, row)) {
        // Changed since it was written (a bad sector, another program): not to be trusted.
        if (reportedDamage.insert(std::string(key)).second)
            DebugLog::Error("store: the value of \"" + std::string(key) + "\" in " + Quoted(file) +
                            " does not match its checksum; reading the default in its place");
        return false;
    }
    return true;
}

std::optional<StoredValue> SqliteStore::GetStored(std::string_view key) {
    Row row;
    if (!Read(key, row)) return std::nullopt;
    switch (row.type) {
        case SQLITE_INTEGER:
            return StoredValue(row.integer);
        case SQLITE_FLOAT:
            return StoredValue(row.real);
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            return StoredValue(std::move(row.text));
        default:
            // SQLite has no NaN: a float bound as one is stored as NULL.
            if (row.kind == static_cast<int>(StoreKind::Float))
                return StoredValue(std::numeric_limits<double>::quiet_NaN());
            return std::nullopt;
    }
}

bool SqliteStore::Execute(sqlite3_stmt* statement, std::optional<std::string_view> key, const char* what,
                          bool bound) {
    // SQLite ends a whole transaction by itself on some errors (a full disk, an I/O error);
    // a write after that would be kept on its own, outside the transaction it belongs to.
    const bool transactionLost = TransactionDepth() > 0 && sqlite3_get_autocommit(db) != 0;
    const int rc = transactionLost ? SQLITE_ABORT : bound ? sqlite3_step(statement) : SQLITE_TOOBIG;
    if (rc == SQLITE_DONE) {
        FlushIfLogLong();
        return true;
    }
    if (TransactionDepth() > 0) NoteFailedWrite();
    if (IsReadOnly()) {
        // Said at the open; one more line at the first write the player loses.
        if (!saidReadOnly)
            DebugLog::Warning("store: " + Quoted(file) + " can only be read; \"" +
                              std::string(key.value_or("every key")) + "\" and later changes are not saved");
        saidReadOnly = true;
        return false;
    }
    if (transactionLost) {
        DebugLog::Error("store: could not " + std::string(what) +
                        (key ? " \"" + std::string(*key) + "\"" : "") + " in " + Quoted(file) +
                        " (its transaction was already undone by an earlier error)");
        return false;
    }
    DebugLog::Error("store: could not " + std::string(what) + (key ? " \"" + std::string(*key) + "\"" : "") +
                    " in " + Quoted(file) + " (" + (bound ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")");
    return false;
}

template <class BindValue>
bool SqliteStore::Write(std::string_view key, StoreKind kind, int64_t sum, BindValue bindValue) {
    StatementUse use(upsertStatement);
    const bool bound = use.BindText(1, key) &&
                       sqlite3_bind_int(upsertStatement, 2, static_cast<int>(kind)) == SQLITE_OK &&
                       bindValue(use) &&
                       (sqlite3_bind_parameter_count(upsertStatement) < 4 ||
                        sqlite3_bind_int64(upsertStatement, 4, sum) == SQLITE_OK);
    return Execute(upsertStatement, key, "save", bound);
}

int32_t SqliteStore::ReadInt(std::string_view key, int32_t defaultValue) {
    Row row;
    if (!Read(key, row) || row.kind != static_cast<int>(StoreKind::Int) || row.type != SQLITE_INTEGER)
        return defaultValue;
    if (row.integer < std::numeric_limits<int32_t>::min() ||
        row.integer > std::numeric_limits<int32_t>::max())
        return defaultValue;
    return static_cast<int32_t>(row.integer);
}

bool SqliteStore::WriteInt(std::string_view key, int32_t value) {
    const int64_t sum = RowSum(key, static_cast<int>(StoreKind::Int), SQLITE_INTEGER)
                            .Add(static_cast<uint64_t>(value))
                            .Value();
    return Write(key, StoreKind::Int, sum,
                 [&](StatementUse&) { return sqlite3_bind_int(upsertStatement, 3, value) == SQLITE_OK; });
}

float SqliteStore::ReadFloat(std::string_view key, float defaultValue) {
    Row row;
    if (!Read(key, row) || row.kind != static_cast<int>(StoreKind::Float)) return defaultValue;
    // SQLite has no NaN: binding one stores NULL, so NULL under a float kind is a NaN.
    if (row.type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    if (row.type != SQLITE_FLOAT) return defaultValue;
    return static_cast<float>(row.real);
}

bool SqliteStore::WriteFloat(std::string_view key, float value) {
    const int kind = static_cast<int>(StoreKind::Float);
    const int64_t sum = std::isnan(value) ? RowSum(key, kind, SQLITE_NULL).Value()
                                          : RowSum(key, kind, SQLITE_FLOAT).AddReal(value).Value();
    return Write(key, StoreKind::Float, sum,
                 [&](StatementUse&) { return sqlite3_bind_double(upsertStatement, 3, value) == SQLITE_OK; });
}

std::string SqliteStore::ReadText(std::string_view key, std::string_view defaultValue) {
    Row row;
    if (!Read(key, row) || row.kind != static_cast<int>(StoreKind::String) ||
        (row.type != SQLITE_TEXT && row.type != SQLITE_BLOB))
        return std::string(defaultValue);
    return std::move(row.text);
}

bool SqliteStore::WriteText(std::string_view key, std::string_view value) {
    const int64_t sum =
        RowSum(key, static_cast<int>(StoreKind::String), SQLITE_TEXT).Add(value.data(), value.size()).Value();
    return Write(key, StoreKind::String, sum, [&](StatementUse& use) { return use.BindText(3, value); });
}

bool SqliteStore::Has(std::string_view key) {
    StatementUse use(hasStatement);
    if (!use.BindText(1, key)) return false;
    const int rc = sqlite3_step(hasStatement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE)
        DebugLog::Error("store: could not read \"" + std::string(key) + "\" from " + Quoted(file) + " (" +
                        sqlite3_errmsg(db) + ")");
    return false;
}

bool SqliteStore::Erase(std::string_view key) {
    StatementUse use(deleteStatement);
    return Execute(deleteStatement, key, "delete", use.BindText(1, key));
}

bool SqliteStore::EraseAll() {
    StatementUse use(deleteAllStatement);
    return Execute(deleteAllStatement, std::nullopt, "delete every key", true);
}

void SqliteStore::FlushIfLogLong() {
    if (TransactionDepth() == 0 && (flushWaits || logFrames >= FLUSH_AFTER_FRAMES)) Flush();
}

bool SqliteStore::RunLevelSql(const std::string& sql, const char* what) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return true;
    DebugLog::Error("store: could not " + std::string(what) + " in " + Quoted(file) + " (" +
                    (message != nullptr ? message : sqlite3_errmsg(db)) + ")");
    sqlite3_free(message);
    return false;
}

namespace {
std::string SavepointName(int depth) {
    return "level" + std::to_string(depth);
}
}  // namespace

bool SqliteStore::BeginLevel(int depth) {
    // The outermost takes the write lock at once (it is held for the run anyway), so its commit
    // never waits to upgrade a read lock.
    if (depth == 0) return RunLevelSql("BEGIN IMMEDIATE", "begin a transaction");
    return RunLevelSql("SAVEPOINT " + SavepointName(depth), "begin a transaction");
}

bool SqliteStore::CommitLevel(int depth) {
    if (sqlite3_get_autocommit(db) != 0) {
        // An error undid the whole transaction already (the failed write said so).
        DebugLog::Error("store: a transaction in " + Quoted(file) +
                        " was undone by an error; nothing was kept");
        FlushIfLogLong();
        return false;
    }
    if (depth > 0) {
        if (RunLevelSql("RELEASE " + SavepointName(depth), "keep a transaction's writes")) return true;
        RollbackLevel(depth);
        return false;
    }
    const bool kept = RunLevelSql("COMMIT", "commit a transaction");
    if (!kept && sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    FlushIfLogLong();
    return kept;
}

void SqliteStore::RollbackLevel(int depth) {
    if (sqlite3_get_autocommit(db) == 0) {
        if (depth == 0)
            RunLevelSql("ROLLBACK", "undo a transaction");
        else
            RunLevelSql("ROLLBACK TO " + SavepointName(depth) + "; RELEASE " + SavepointName(depth),
                        "undo a transaction");
    }
    if (depth == 0) FlushIfLogLong();
}
