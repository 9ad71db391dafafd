#pragma once
// The files SQLite keeps beside a database: its rollback journal ("-journal") and its
// write-ahead log ("-wal"). SQLite replays either into whatever database carries the matching
// name, so the store reads them itself first and replays only the ones that are this
// database's own.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// The fields of a database header the store looks at.
struct DatabaseHeader {
    uint32_t pageSize = 0;
    bool walMode = false;  ///< read and write format versions 2
    uint32_t changeCounter = 0;
    uint32_t userVersion = 0;    ///< the store's identity: a random number given to each store file
    uint32_t applicationId = 0;  ///< the store's mark, SqliteStore's APPLICATION_ID

    bool HasIdentity() const { return userVersion != 0 || applicationId != 0; }
};

/// The header of a database file or of a copy of its first page; none when the bytes do not
/// start with one (no magic, or a page size SQLite would refuse).
std::optional<DatabaseHeader> ParseDatabaseHeader(const unsigned char* bytes, size_t size);

enum class SideFileKind {
    Inert,    ///< absent, or nothing SQLite would replay from it
    Own,      ///< this database's own: replaying it is what puts the database back
    Foreign,  ///< would change the database with another one's pages
};

struct SideFileVerdict {
    SideFileKind kind = SideFileKind::Inert;
    std::string reason;  ///< for Foreign: why, as the rest of a log line
};

/// A rollback journal is the database's own when SQLite would replay it and it holds the
/// database's first page as it was before the interrupted write: same page size, same identity,
/// and a change counter the interrupted write could have moved to the database's. (A file of an
/// earlier version has no identity yet: its journals are told apart by page size and change
/// counter only, until the store gives the file one by a copy renamed into place.) A journal that would
/// replay nothing, or only cut the database to the size it has, is inert. db is the database's header, none
/// for an empty file; dbSize its length in bytes.
SideFileVerdict JudgeJournal(const std::filesystem::path& journal, const std::optional<DatabaseHeader>& db,
                             uint64_t dbSize);

/// A write-ahead log is the database's own when its first frame is valid and holds page 1
/// carrying the database's identity, with the database's page size, and the database is in WAL
/// mode: the store opens every log it starts with such a frame (SqliteStore::Flush). A log
/// whose header or first frame fails its checksum replays nothing and is inert.
SideFileVerdict JudgeWal(const std::filesystem::path& wal, const std::optional<DatabaseHeader>& db);

/// Puts a log's committed writes into an image of its database held in memory, as SQLite's own
/// replay would: frames are taken while their salts and running checksum hold, and up to the
/// last commit among them (a commit's frame carries the database's new size). The log must be
/// the database's own (JudgeWal). False when the log's pages are not the image's size.
bool ApplyLogToImage(const std::filesystem::path& wal, std::vector<unsigned char>& image);
