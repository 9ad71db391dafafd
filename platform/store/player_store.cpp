/*
 * Holds the process's current store and a counter that goes up whenever that store is replaced.
 * Install swaps a store in and gives the old one to its caller, while Open only builds a store and
 * leaves installing it to the caller.
 */
#include "platform/store/player_store.h"

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"
#include "platform/store/data_folder.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"

namespace {
// The store nobody chose: the first one, and the one Install(nullptr) makes.
class StandInStore final : public MemoryStore {};

uint64_t generation = 0;

// Built on the first call, so static initialisers elsewhere can reach the store before this file's
// own have run.
std::unique_ptr<KeyValueStore>& Current() {
    static std::unique_ptr<KeyValueStore> current = std::make_unique<StandInStore>();
    return current;
}

// A store someone installed stays theirs; the stand-in's values belong to the run that wrote
// them, so each run starts with an empty one.
const bool standInReset = RunState::AtReset([] {
    if (dynamic_cast<StandInStore*>(Current().get()) != nullptr) {
        Current() = std::make_unique<StandInStore>();
        ++generation;
    }
});

std::unique_ptr<KeyValueStore> Fallback() {
    DebugLog::Warning("store: using an in-memory store; progress of this run will not be saved");
    return std::make_unique<MemoryStore>();
}
}  // namespace

KeyValueStore& PlayerStore::Get() {
    return *Current();
}

std::unique_ptr<KeyValueStore> PlayerStore::Install(std::unique_ptr<KeyValueStore> store) {
    if (store == nullptr) store = std::make_unique<StandInStore>();
    // After the swap the parameter owns the previous store; a caller that drops the result
    // destroys it.
    std::swap(Current(), store);
    ++generation;
    return store;
}

uint64_t PlayerStore::Generation() {
    return generation;
}

std::unique_ptr<KeyValueStore> PlayerStore::Open(const std::optional<std::filesystem::path>& dataDirFlag) {
    const auto folder = DataFolder::Resolve(dataDirFlag);
    if (!folder) return Fallback();
    auto store = SqliteStore::Open(*folder / FILE_NAME);
    if (store == nullptr) return Fallback();
    DebugLog::Log("store: player data in \"" + store->File().string() + "\"");
    return store;
}

ScopedPlayerStore::ScopedPlayerStore() : ScopedPlayerStore(std::make_unique<MemoryStore>()) {}
ScopedPlayerStore::ScopedPlayerStore(std::unique_ptr<KeyValueStore> store)
    : previous(PlayerStore::Install(std::move(store))) {}
// Nested scopes must end innermost first, since each puts back the store it found.
ScopedPlayerStore::~ScopedPlayerStore() {
    PlayerStore::Install(std::move(previous));
}
