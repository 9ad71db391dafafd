#include "platform/store/player_store.h"

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"
#include "platform/store/data_folder.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"

namespace {
// The store nobody chose: the first one, and the one Install(nullptr) makes.
class StandInStore final : public KeyValueStore {
  public:
    int32_t GetInt(std::string_view key, int32_t defaultValue) override {
        return values.GetInt(key, defaultValue);
    }
    bool SetInt(std::string_view key, int32_t value) override { return values.SetInt(key, value); }
    float GetFloat(std::string_view key, float defaultValue) override {
        return values.GetFloat(key, defaultValue);
    }
    bool SetFloat(std::string_view key, float value) override { return values.SetFloat(key, value); }
    std::string GetString(std::string_view key, std::string_view defaultValue) override {
        return values.GetString(key, defaultValue);
    }
    bool SetString(std::string_view key, std::string_view value) override {
        return values.SetString(key, value);
    }
    bool HasKey(std::string_view key) override { return values.HasKey(key); }
    bool DeleteKey(std::string_view key) override { return values.DeleteKey(key); }
    bool DeleteAll() override { return values.DeleteAll(); }
    bool Flush() override { return values.Flush(); }

  private:
    MemoryStore values;
};

std::unique_ptr<KeyValueStore>& Current() {
    static std::unique_ptr<KeyValueStore> current = std::make_unique<StandInStore>();
    return current;
}

// A store someone installed stays theirs; the stand-in's values belong to the run that wrote
// them, so each run starts with an empty one.
const bool standInReset = RunState::AtReset([] {
    if (dynamic_cast<StandInStore*>(Current().get()) != nullptr) Current() = std::make_unique<StandInStore>();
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
    std::swap(Current(), store);
    return store;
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
ScopedPlayerStore::~ScopedPlayerStore() {
    PlayerStore::Install(std::move(previous));
}
