/*
 * Judges whether a rollback journal or write-ahead log found beside a SQLite database belongs to
 * it, before SQLite replays it, and can merge a log into a database image in memory.
 * ParseDatabaseHeader extracts the page size, change counter and identity fields; the two judges
 * parse the first page held in the side file the same way and compare it with the database's
 * header. An empty verdict means that the file holds nothing SQLite would replay, Foreign carries
 * a reason for the log, and Own lets the replay go ahead. The side files are read whole and never
 * written.
 */
#include "platform/store/internal/side_files.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned char DATABASE_MAGIC[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                              'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
constexpr unsigned char JOURNAL_MAGIC[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr uint32_t WAL_MAGIC = 0x377f0682;  // the low bit tells the byte order of the checksums
constexpr uint32_t WAL_VERSION = 3007000;
constexpr size_t WAL_HEADER_SIZE = 32;
constexpr size_t WAL_FRAME_HEADER_SIZE = 24;

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint32_t LittleEndian32(const unsigned char* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[0]};
}

// Clearing the lowest set bit leaves zero for a power of two: 4096 & 4095 is 0, but 4097 & 4096 is
// 4096. Zero passes that test too, so low must be at least 1.
bool IsPowerOfTwoIn(uint64_t value, uint64_t low, uint64_t high) {
    return value >= low && value <= high && (value & (value - 1)) == 0;
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<unsigned char> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SideFileVerdict Foreign(std::string reason) {
    return {SideFileKind::Foreign, std::move(reason)};
}

// The log's running checksum: pairs of 32-bit words, read in the byte order the magic names.
struct WalChecksum {
    bool bigEndian = true;
    uint32_t s1 = 0, s2 = 0;
    // The sums carry over from call to call, so the order of calls matters; arithmetic wraps at 32
    // bits. From zero, the words 1, 2, 3, 4 give s1 = 1, s2 = 3, then s1 = 7, s2 = 14. A tail
    // shorter than 8 bytes is ignored.
    void Add(const unsigned char* p, size_t size) {
        for (size_t i = 0; i + 8 <= size; i += 8) {
            s1 += (bigEndian ? BigEndian32(p + i) : LittleEndian32(p + i)) + s2;
            s2 += (bigEndian ? BigEndian32(p + i + 4) : LittleEndian32(p + i + 4)) + s1;
        }
    }
    // The stored sums are big-endian whatever byte order the summed words use.
    bool Matches(const unsigned char* stored) const {
        return BigEndian32(stored) == s1 && BigEndian32(stored + 4) == s2;
    }
};

}  // namespace

std::optional<DatabaseHeader> ParseDatabaseHeader(const unsigned char* bytes, size_t size) {
    // The length test comes first: it covers the fixed offsets read below.
    if (size < 100 || std::memcmp(bytes, DATABASE_MAGIC, sizeof DATABASE_MAGIC) != 0) return std::nullopt;
    DatabaseHeader h;
    const unsigned field = unsigned{bytes[16]} << 8 | bytes[17];
    // 65536 does not fit the 16-bit field, so 1 stands for it; the bytes 0x10 0x00 give 4096
    // directly.
    h.pageSize = field == 1 ? 65536 : field;
    if (!IsPowerOfTwoIn(h.pageSize, 512, 65536)) return std::nullopt;
    h.walMode = bytes[18] == 2 && bytes[19] == 2;
    h.changeCounter = BigEndian32(bytes + 24);
    h.userVersion = BigEndian32(bytes + 60);
    h.applicationId = BigEndian32(bytes + 68);
    return h;
}

SideFileVerdict JudgeJournal(const fs::path& journal, const std::optional<DatabaseHeader>& db,
                             uint64_t dbSize) {
    const std::vector<unsigned char> bytes = ReadAll(journal);
    // Below a complete, sane header SQLite replays nothing (an ended run of the old rollback
    // mode leaves its journal with a zeroed header).
    if (bytes.size() < 28 || std::memcmp(bytes.data(), JOURNAL_MAGIC, sizeof JOURNAL_MAGIC) != 0) return {};
    const uint32_t sectorSize = BigEndian32(&bytes[20]);
    const uint32_t pageSize = BigEndian32(&bytes[24]);
    // These bounds also keep the sector size from being zero, which the rounding below divides by.
    if (!IsPowerOfTwoIn(sectorSize, 32, 65536) || !IsPowerOfTwoIn(pageSize, 512, 65536)) return {};
    if (!db) return Foreign("it would be replayed into an empty database");
    if (pageSize != db->pageSize)
        return Foreign("its pages are " + std::to_string(pageSize) + " bytes, the database's " +
                       std::to_string(db->pageSize));
    const uint32_t originalPages = BigEndian32(&bytes[16]);

    // Each segment: a header padded to the sector size, then records of page number, the page
    // as it was, and a checksum seeded with the header's nonce. Replay stops at the first bad
    // record, as SQLite's does.
    const size_t recordSize = 4 + size_t{pageSize} + 4;
    const unsigned char* firstPage = nullptr;
    bool anyRecord = false;
    size_t offset = 0;
    while (!firstPage && offset + 28 <= bytes.size() &&
           std::memcmp(&bytes[offset], JOURNAL_MAGIC, sizeof JOURNAL_MAGIC) == 0) {
        uint64_t records = BigEndian32(&bytes[offset + 8]);
        const uint32_t nonce = BigEndian32(&bytes[offset + 12]);
        size_t at = offset + sectorSize;
        // The count was never filled in, so take as many whole records as fit. With 512-byte
        // sectors and 4096-byte pages, a 12824-byte file gives (12824 - 512) / 4104 = 3. Testing
        // at first keeps the unsigned subtraction from wrapping.
        if (records == 0xffffffff) records = at < bytes.size() ? (bytes.size() - at) / recordSize : 0;
        bool intact = true;
        for (uint64_t i = 0; i < records && intact; ++i, at += recordSize) {
            if (at + recordSize > bytes.size()) {
                intact = false;
                break;
            }
            const unsigned char* page = &bytes[at + 4];
            uint32_t sum = nonce;
            // The checksum samples one byte in 200, counting down from the page's end: offsets 312
            // and 112 for a 512-byte page. k is signed so that it can drop below zero and end the
            // loop.
            for (int k = static_cast<int>(pageSize) - 200; k > 0; k -= 200) sum += page[k];
            if (sum != BigEndian32(page + pageSize)) {
                intact = false;
                break;
            }
            anyRecord = true;
            if (BigEndian32(&bytes[at]) == 1) {
                firstPage = page;
                break;
            }
        }
        if (!intact || records == 0) break;
        // The next header starts on a sector boundary: two 4104-byte records after a 512-byte
        // header end at 8720, which rounds up to 9216.
        offset = (at + sectorSize - 1) / sectorSize * sectorSize;
    }
    if (!firstPage) {
        // Nothing restored; the replay would still cut the database to its original size.
        if (!anyRecord && dbSize == uint64_t{originalPages} * pageSize) return {};
        return Foreign("it holds no copy of the database's first page");
    }
    const auto before = ParseDatabaseHeader(firstPage, pageSize);
    if (!before || before->pageSize != pageSize)
        return Foreign("its copy of the first page is no database header");
    if (before->userVersion != db->userVersion || before->applicationId != db->applicationId)
        return Foreign("it belongs to a database of another identity");
    // The saved page predates the interrupted transaction, which raises the counter by one when it
    // writes the first page. A saved 41 therefore fits a database at 41 or 42, but not at 43.
    if (db->changeCounter != before->changeCounter && db->changeCounter != before->changeCounter + 1)
        return Foreign("its change counter " + std::to_string(before->changeCounter) +
                       " does not lead to the database's " + std::to_string(db->changeCounter));
    return {SideFileKind::Own, {}};
}

SideFileVerdict JudgeWal(const fs::path& wal, const std::optional<DatabaseHeader>& db) {
    const std::vector<unsigned char> bytes = ReadAll(wal);
    if (bytes.empty()) return {};
    // SQLite deletes any log beside an empty database; keep its bytes aside instead.
    if (!db) return Foreign("it lies beside an empty database");
    if (bytes.size() < WAL_HEADER_SIZE) return {};
    const uint32_t magic = BigEndian32(&bytes[0]);
    if ((magic & ~1u) != WAL_MAGIC) return {};
    // A log of another format makes SQLite refuse the database itself.
    if (BigEndian32(&bytes[4]) != WAL_VERSION) return Foreign("it is of an unknown log format");
    const uint32_t pageSize = BigEndian32(&bytes[8]);
    if (!IsPowerOfTwoIn(pageSize, 512, 65536)) return {};
    WalChecksum sum{(magic & 1) != 0};
    // The header's sum covers its first 24 bytes and is stored in the last 8.
    sum.Add(&bytes[0], 24);
    if (!sum.Matches(&bytes[24])) return {};

    const size_t frame = WAL_HEADER_SIZE;
    // One complete, valid frame is enough to judge by; if the first is cut short or fails its
    // checks, SQLite's recovery stops there and applies nothing.
    if (bytes.size() < frame + WAL_FRAME_HEADER_SIZE + pageSize) return {};
    const unsigned char* header = &bytes[frame];
    const unsigned char* page = header + WAL_FRAME_HEADER_SIZE;
    if (std::memcmp(header + 8, &bytes[16], 8) != 0) return {};  // salts of an earlier log
    // A frame's sum continues from the one before it and skips the salts: it takes the page number
    // and commit size, then the page.
    sum.Add(header, 8);
    sum.Add(page, pageSize);
    if (!sum.Matches(header + 16)) return {};

    if (pageSize != db->pageSize)
        return Foreign("its pages are " + std::to_string(pageSize) + " bytes, the database's " +
                       std::to_string(db->pageSize));
    if (!db->walMode) return Foreign("the database does not keep a log");
    // SqliteStore::Flush rewrites user_version right after emptying the log, so the store's own
    // log opens with page 1.
    if (BigEndian32(header) != 1) return Foreign("it does not start with the database's first page");
    const auto image = ParseDatabaseHeader(page, pageSize);
    // Without an identity of its own the database can claim no log, even if both fields agree.
    if (!image || !db->HasIdentity() || image->userVersion != db->userVersion ||
        image->applicationId != db->applicationId)
        return Foreign("it belongs to a database of another identity");
    return {SideFileKind::Own, {}};
}

// Brings image up to the log's last complete commit. An unusable log leaves the image as it is and
// still returns true; false means that the image has no sound header or the page sizes differ.
bool ApplyLogToImage(const fs::path& wal, std::vector<unsigned char>& image) {
    const std::vector<unsigned char> bytes = ReadAll(wal);
    const auto db = ParseDatabaseHeader(image.data(), image.size());
    if (!db) return false;
    if (bytes.size() < WAL_HEADER_SIZE) return true;
    const uint32_t magic = BigEndian32(&bytes[0]);
    if ((magic & ~1u) != WAL_MAGIC || BigEndian32(&bytes[4]) != WAL_VERSION) return true;
    WalChecksum sum{(magic & 1) != 0};
    sum.Add(&bytes[0], 24);
    if (!sum.Matches(&bytes[24])) return true;
    const uint32_t pageSize = BigEndian32(&bytes[8]);
    // Equality also gives the log's page size the range check that the database's has already
    // passed.
    if (pageSize != db->pageSize) return false;

    std::map<uint32_t, size_t> uncommitted;  // page number -> offset of its newest page
    for (size_t at = WAL_HEADER_SIZE; at + WAL_FRAME_HEADER_SIZE + pageSize <= bytes.size();
         at += WAL_FRAME_HEADER_SIZE + pageSize) {
        const unsigned char* header = &bytes[at];
        if (std::memcmp(header + 8, &bytes[16], 8) != 0) break;
        sum.Add(header, 8);
        sum.Add(header + WAL_FRAME_HEADER_SIZE, pageSize);
        // Sums are chained, so no frame past a bad one can be verified.
        if (!sum.Matches(header + 16)) break;
        const uint32_t page = BigEndian32(header);
        // Pages count from 1; zero would wrap in number - 1 below.
        if (page == 0) break;
        uncommitted[page] = at + WAL_FRAME_HEADER_SIZE;
        const uint32_t pagesAfterCommit = BigEndian32(header + 4);
        // A zero size marks a frame inside a transaction; its page waits in the map until a commit
        // frame arrives.
        if (pagesAfterCommit == 0) continue;
        for (const auto& [number, offset] : uncommitted) {
            // Page 3 of 4096 bytes starts at 8192.
            const size_t start = size_t{number - 1} * pageSize;
            if (image.size() < start + pageSize) image.resize(start + pageSize);
            std::memcpy(&image[start], &bytes[offset], pageSize);
        }
        uncommitted.clear();
        // The commit frame states the database's size in pages, so this can cut the image as well
        // as extend it.
        image.resize(size_t{pagesAfterCommit} * pageSize);
    }
    // Pages still in the map belong to a transaction that never committed and are dropped.
    return true;
}
