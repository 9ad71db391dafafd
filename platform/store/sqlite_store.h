#pragma once
// The player's store on disk: one SQLite database file with one table of (key, kind, value).

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/store/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStore final : public KeyValueStore {
  public:
    /// Opens the store file, creating it (not its folder) when absent. A file in its place that
    /// is not a sound store (damaged, truncated, zero-filled, not a database, or a database of
    /// another shape) is never written to: it is moved aside, with its journal files, to
    /// "<file>.corrupt-<local yyyymmdd-hhmmss>" (a "-2", "-3"... suffix keeps earlier copies),
    /// one error line names both paths, and an empty store starts in its place. Returns null
    /// after one error line when no usable store can be had (the folder cannot be written, the
    /// file cannot be read, or a damaged file cannot be moved aside; it is then left untouched).
    /// A file that can only be read opens read-only, with a warning; its writes then fail.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file);
    ~SqliteStore() override;

    const std::filesystem::path& File() const { return file; }
    bool IsReadOnly() const;

    /// Every write below is its own transaction, on the disk when the call returns; a failed
    /// write logs one error line, returns false and leaves the earlier value.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) override;
    bool SetInt(std::string_view key, int32_t value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) override;
    bool SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) override;
    bool SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;

  private:
    struct Row;
    SqliteStore(sqlite3* db, std::filesystem::path file);
    bool PrepareStatements();
    bool Read(std::string_view key, Row& row);
    template <class BindValue>
    bool Write(std::string_view key, StoreKind kind, BindValue bindValue);
    bool Execute(sqlite3_stmt* statement, std::optional<std::string_view> key, const char* what, bool bound);

    sqlite3* db = nullptr;
    std::filesystem::path file;
    // Prepared once, reused by every call.
    sqlite3_stmt* selectStatement = nullptr;
    sqlite3_stmt* upsertStatement = nullptr;
    sqlite3_stmt* hasStatement = nullptr;
    sqlite3_stmt* deleteStatement = nullptr;
    sqlite3_stmt* deleteAllStatement = nullptr;
};
