#pragma once
// The player's store on disk: one SQLite database file with one table of (key, kind, value).

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/store/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStore final : public KeyValueStore {
  public:
    /// Opens the store file, creating it (not its folder) when absent. The open takes
    /// "<file>.lock" first and holds it for the store's life; while another store holds it the
    /// open waits a second, then returns null after one error line, having touched nothing.
    /// A file in its place that is not a sound store (damaged, truncated, zero-filled, not a
    /// database, or a database of another shape) is never written to: it is moved aside, with
    /// its journal files untouched, to "<file>.corrupt-<local yyyymmdd-hhmmss>" (a "-2", "-3"...
    /// suffix keeps earlier copies), one error line names both paths, and an empty store starts
    /// in its place. A "-journal" or "-wal" beside a sound file that is not its own (see
    /// side_files.h) is never replayed: it is moved to "<file>.foreign-<stamp>-journal" (or
    /// "-wal"), with one error line. A sound file that can be read but not written (a full disk,
    /// a folder the game may not write, a file it may not write) opens read-only, with its own
    /// log's writes, after one warning line that says what would let progress be saved; its
    /// writes then fail, the first with one more line, and nothing on the disk changes. Returns
    /// null after one error line when no usable store can be had (the path cannot be looked at,
    /// a new store cannot be created, the file cannot be read, or a file that must move cannot;
    /// it is then left untouched).
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file);
    ~SqliteStore() override;

    const std::filesystem::path& File() const { return file; }
    bool IsReadOnly() const;

    /// Every write below is its own transaction: atomic, and kept when the game is killed once
    /// the call returns; it reaches the disk at the next Flush (a power cut before then may lose
    /// it, never the consistency of the others). No write waits for the disk, except the one
    /// in a few thousand that flushes a long log. A failed write logs one error line, returns
    /// false and leaves the earlier value.
    int32_t ReadInt(std::string_view key, int32_t defaultValue = 0) override;
    bool WriteInt(std::string_view key, int32_t value) override;
    float ReadFloat(std::string_view key, float defaultValue = 0.0f) override;
    bool WriteFloat(std::string_view key, float value) override;
    std::string ReadText(std::string_view key, std::string_view defaultValue = {}) override;
    bool WriteText(std::string_view key, std::string_view value) override;
    /// A value whose row fails its checksum (changed since it was written) reads as absent here
    /// and in the getters above, with one error line per key and run.
    std::optional<StoredValue> GetStored(std::string_view key) override;
    bool Has(std::string_view key) override;
    bool Erase(std::string_view key) override;
    bool EraseAll() override;
    /// Moves the log into the database file and syncs it: afterwards the file alone holds every
    /// write (a copy of it without its "-wal" misses nothing), and a power cut loses none.
    /// Inside a transaction the flush waits for the outermost one to end. The log it leaves
    /// holds the first page alone; with nothing written since, a flush touches no file. Closing
    /// the store flushes, and the file stays in WAL mode with that log beside it.
    bool Flush() override;

  protected:
    /// Transactions are SQLite savepoints: the outermost one's commit is one write of the log,
    /// kept whole or not at all when the game is killed, as a single write is.
    bool BeginLevel(int depth) override;
    bool CommitLevel(int depth) override;
    void RollbackLevel(int depth) override;

  public:
    struct Row;  ///< one row as read; public for the file's helpers

  private:
    SqliteStore(sqlite3* db, std::filesystem::path file, int lockFd, int32_t identity);
    /// The store as a read-only image in memory of file (with its own log when withLog), after
    /// why (the rest of a log line) kept it from being opened for writing; null after one line.
    /// Plain: the warning a file that can only be read gets, whichever way it is read.
    enum class ImageWording { Showing, Plain };
    static std::unique_ptr<SqliteStore> OpenImage(const std::filesystem::path& file, int lockFd, bool withLog,
                                                  const std::string& why,
                                                  ImageWording wording = ImageWording::Showing);
    bool PrepareStatements();
    bool Read(std::string_view key, Row& row);
    template <class BindValue>
    bool Write(std::string_view key, StoreKind kind, int64_t sum, BindValue bindValue);
    bool Execute(sqlite3_stmt* statement, std::optional<std::string_view> key, const char* what, bool bound);
    bool RunLevelSql(const std::string& sql, const char* what);
    void FlushIfLogLong();

    sqlite3* db = nullptr;
    std::filesystem::path file;
    int lockFd = -1;            // "<file>.lock", held while the store is open
    int32_t identity = 0;       // the database's user_version, written at the start of each log
    int logFrames = 0;          // frames in the log, as SQLite reports after each commit
    bool flushWaits = false;    // a Flush asked for inside a transaction, done when it ends
    bool logStarted = false;    // the log opens with the first page (Flush); with logFrames 1, only it
    bool image = false;         // a read-only image in memory (OpenImage)
    bool saidReadOnly = false;  // the first refused write has been logged
    std::set<std::string, std::less<>> reportedDamage;  // keys whose checksum failed, logged once
    // Prepared once, reused by every call.
    sqlite3_stmt* selectStatement = nullptr;
    sqlite3_stmt* upsertStatement = nullptr;
    sqlite3_stmt* hasStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
    sqlite3_stmt* deleteAllStatement = nullptr;
};
