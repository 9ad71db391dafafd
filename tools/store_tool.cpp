// Prepares and reads player stores for the store's fault runs (scripts/fault-store):
//   store_tool put FILE KEY int|real|text VALUE   writes a row as another program would (no checksum)
//   store_tool get FILE KEY                        prints the row as it lies: "<type> <value>" or "absent"
//   store_tool show FILE                           prints what the game reads from the store, one key a line
//   store_tool leave-in-log FILE KEY=INT...        writes, then ends as a killed run would: the writes stay
//                                                  in the store's log
//   store_tool flip FILE TEXT                      changes one byte inside the only copy of TEXT in the file
// FILE is a path the caller chose; no argument reaches a shell.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "game/data/storage.h"
#include "platform/device/debug_log.h"
#include "platform/store/player_store.h"
#include "platform/store/sqlite_store.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: store_tool put FILE KEY int|real|text VALUE | get FILE KEY | show FILE |\n"
                 "       leave-in-log FILE KEY=INT... | flip FILE TEXT\n");
    return 2;
}

int Put(const char* file, const char* key, std::string_view type, const char* value) {
    // The store's own open gives the file its table (with the checksum column) and closes it.
    if (SqliteStore::Open(file) == nullptr) return 1;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, kind, value, sum) VALUES (?1, ?2, ?3, NULL)", -1,
                           &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "store_tool: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    if (type == "int") {
        sqlite3_bind_int(st, 2, static_cast<int>(StoreKind::Int));
        sqlite3_bind_int64(st, 3, std::strtoll(value, nullptr, 10));
    } else if (type == "real") {
        sqlite3_bind_int(st, 2, static_cast<int>(StoreKind::Float));
        sqlite3_bind_double(st, 3, std::strtod(value, nullptr));
    } else if (type == "text") {
        sqlite3_bind_int(st, 2, static_cast<int>(StoreKind::String));
        sqlite3_bind_text(st, 3, value, -1, SQLITE_STATIC);
    } else {
        sqlite3_finalize(st);
        sqlite3_close(db);
        return Usage();
    }
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok ? 0 : 1;
}

int Get(const char* file, const char* key) {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT typeof(value), value FROM kv WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "store_tool: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        std::printf("%s %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), value ? value : "");
    } else {
        std::printf("absent\n");
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return 0;
}

int Show(const char* file) {
    ScopedPlayerStore scope(SqliteStore::Open(file));
    std::printf("currency_main %lld\n", static_cast<long long>(Storage::CurrencyMain()));
    std::printf("gems %lld\n", static_cast<long long>(Storage::CurrencySecond()));
    std::printf("keys %d\n", Storage::Keys());
    std::printf("level_total %d\n", Storage::LevelTotal.Value());
    std::printf("level_attempts %d\n", Storage::LevelAttempts.Value());
    std::printf("skin_selected_PLAYER_HELMET %d\n", Storage::SkinHelmet.Selected());
    std::printf("skin_unlocked_PLAYER_HELMET3 %d\n", Storage::SkinHelmet.Unlocked.Value(3) ? 1 : 0);
    std::printf("sound_enabled %d\n", Storage::SoundEnabled.Value() ? 1 : 0);
    std::printf("vibration_enabled %d\n", Storage::VibrationEnabled.Value() ? 1 : 0);
    std::printf("AutoEquipCachedValue %d\n", Storage::AutoEquipSkins.Value() ? 1 : 0);
    std::printf("InterstitialAdFrequency %d\n", Storage::InterstitialAdFrequency.Value());
    std::printf("PreviousExtraGemsUsedTime %s\n", Storage::PreviousExtraGemsUsedTime.Value().ToString().c_str());
    return 0;
}

int LeaveInLog(const char* file, int count, char** pairs) {
    auto store = SqliteStore::Open(file);
    if (store == nullptr) return 1;
    for (int i = 0; i < count; ++i) {
        const std::string pair = pairs[i];
        const auto eq = pair.find('=');
        if (eq == std::string::npos) return Usage();
        if (!store->WriteInt(pair.substr(0, eq), std::atoi(pair.c_str() + eq + 1))) return 1;
    }
    std::fflush(nullptr);
    _exit(0);  // no close: the log stays as a killed run leaves it
}

int Flip(const char* file, const std::string& text) {
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto at = bytes.find(text);
    if (text.empty() || at == std::string::npos || bytes.find(text, at + 1) != std::string::npos) {
        std::fprintf(stderr, "store_tool: \"%s\" is not in the file exactly once\n", text.c_str());
        return 1;
    }
    bytes[at + text.size() / 2] ^= 0x01;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string_view command = argv[1];
    if (command == "put" && argc == 6) return Put(argv[2], argv[3], argv[4], argv[5]);
    if (command == "get" && argc == 4) return Get(argv[2], argv[3]);
    if (command == "show" && argc == 3) return Show(argv[2]);
    if (command == "leave-in-log" && argc >= 4) return LeaveInLog(argv[2], argc - 3, argv + 3);
    if (command == "flip" && argc == 4) return Flip(argv[2], argv[3]);
    return Usage();
}
