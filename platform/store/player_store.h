#pragma once
// The process-wide store that the game's persisted properties read and write, and the opening
// of the player's store in the data folder.

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/store/key_value_store.h"

class PlayerStore {
  public:
    /// Name of the store file inside the data folder.
    static constexpr const char* FILE_NAME = "player.db";

    /// The current store; a MemoryStore until one is installed. The reference stays valid until
    /// the next Install. That stand-in (also the one Install(nullptr) makes) is replaced by an
    /// empty one when an engine starts or ends; an installed store is left alone.
    static KeyValueStore& Get();
    /// Makes store the current one and hands back the previous one (null installs a fresh
    /// MemoryStore).
    static std::unique_ptr<KeyValueStore> Install(std::unique_ptr<KeyValueStore> store);
    /// Changes at every Install (and at the stand-in's renewal): what a reader remembers about
    /// the store's contents (what it has already reported) belongs to one value of it.
    static uint64_t Generation();

    /// The player's store: "player.db" in the data folder (see DataFolder::Resolve). When the
    /// folder or the file cannot be used this logs why and returns a MemoryStore, so the game
    /// runs but keeps nothing.
    static std::unique_ptr<KeyValueStore> Open(const std::optional<std::filesystem::path>& dataDirFlag);
};

/// Installs a store (a fresh MemoryStore by default) for its lifetime and puts the previous one
/// back at its end. For tests.
class ScopedPlayerStore {
  public:
    ScopedPlayerStore();
    explicit ScopedPlayerStore(std::unique_ptr<KeyValueStore> store);
    ~ScopedPlayerStore();
    ScopedPlayerStore(const ScopedPlayerStore&) = delete;
    ScopedPlayerStore& operator=(const ScopedPlayerStore&) = delete;

    KeyValueStore& Store() const { return PlayerStore::Get(); }

  private:
    std::unique_ptr<KeyValueStore> previous;
};
