// Write throughput of the store backends. SqliteStore appends every write to its log without a
// disk sync; the sync comes with Flush, measured on its own. MemoryStore shows the cost of the
// interface alone.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/debug_log.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store_transaction.h"

namespace {

// A store file in a fresh folder under the system temp folder, removed afterwards.
class TempStoreFile {
  public:
    TempStoreFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "upfloat-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
    }
    ~TempStoreFile() {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path File() const { return folder / "player.db"; }
    bool Ok() const { return !folder.empty(); }

  private:
    std::filesystem::path folder;
};

// The game's writes touch a few dozen keys over and over.
std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < 32; ++i) keys.push_back("skin_unlocked_PLAYER_HELMET" + std::to_string(i));
    return keys;
}

template <class Write>
void RunWrites(benchmark::State& state, KeyValueStore& store, Write write) {
    const auto keys = Keys();
    size_t i = 0;
    for (auto _ : state) {
        const bool ok = write(store, keys[i % keys.size()], static_cast<int32_t>(i));
        benchmark::DoNotOptimize(ok);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

bool WriteInt(KeyValueStore& s, const std::string& key, int32_t v) {
    return s.WriteInt(key, v);
}
bool WriteString(KeyValueStore& s, const std::string& key, int32_t v) {
    return s.WriteText(key, std::to_string(int64_t{v} * 1'000'003));
}

template <auto Write>
void BM_SqliteStore(benchmark::State& state) {
    TempStoreFile file;
    auto store = file.Ok() ? SqliteStore::Open(file.File()) : nullptr;
    if (store == nullptr) {
        state.SkipWithError("cannot create a store file");
        return;
    }
    RunWrites(state, *store, Write);
}

template <auto Write>
void BM_MemoryStore(benchmark::State& state) {
    MemoryStore store;
    RunWrites(state, store, Write);
}

void BM_SqliteStoreGetInt(benchmark::State& state) {
    TempStoreFile file;
    auto store = file.Ok() ? SqliteStore::Open(file.File()) : nullptr;
    if (store == nullptr) {
        state.SkipWithError("cannot create a store file");
        return;
    }
    const auto keys = Keys();
    for (const auto& k : keys) store->WriteInt(k, 1);
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store->ReadInt(keys[i++ % keys.size()]));
    state.SetItemsProcessed(state.iterations());
}

// What a focus loss or the exit costs: one write, then everything onto the disk.
void BM_SqliteStoreFlush(benchmark::State& state) {
    TempStoreFile file;
    auto store = file.Ok() ? SqliteStore::Open(file.File()) : nullptr;
    if (store == nullptr) {
        state.SkipWithError("cannot create a store file");
        return;
    }
    int32_t i = 0;
    for (auto _ : state) {
        store->WriteInt("level_total", i++);
        benchmark::DoNotOptimize(store->Flush());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// A purchase: the balance, an unlock and the selection, written one by one (0) or together in
// one transaction (1).
void BM_SqliteStorePurchase(benchmark::State& state) {
    DebugLog::SetEchoToStderr(false);
    TempStoreFile temp;
    auto store = temp.Ok() ? SqliteStore::Open(temp.File()) : nullptr;
    if (store == nullptr) {
        state.SkipWithError("no store");
        return;
    }
    const bool together = state.range(0) == 1;
    int i = 0;
    for (auto _ : state) {
        std::optional<StoreTransaction> transaction;
        if (together) transaction.emplace(*store);
        store->WriteText("currency_main", std::to_string(i));
        store->WriteInt("skin_unlocked_PLAYER_HELMET" + std::to_string(i % 15), 1);
        store->WriteInt("skin_selected_PLAYER_HELMET", i % 15);
        if (together) transaction->Commit();
        ++i;
    }
}

BENCHMARK(BM_SqliteStorePurchase)->Name("SqliteStore/Purchase")->Arg(0)->Arg(1)->UseRealTime();
BENCHMARK(BM_SqliteStoreFlush)->Name("SqliteStore/WriteIntThenFlush")->UseRealTime();
BENCHMARK_TEMPLATE(BM_SqliteStore, WriteInt)->Name("SqliteStore/WriteInt")->UseRealTime();
BENCHMARK_TEMPLATE(BM_SqliteStore, WriteString)->Name("SqliteStore/WriteText")->UseRealTime();
BENCHMARK(BM_SqliteStoreGetInt)->Name("SqliteStore/ReadInt");
BENCHMARK_TEMPLATE(BM_MemoryStore, WriteInt)->Name("MemoryStore/WriteInt");
BENCHMARK_TEMPLATE(BM_MemoryStore, WriteString)->Name("MemoryStore/WriteText");
