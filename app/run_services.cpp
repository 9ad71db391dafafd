#include "app/run_services.h"

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"
#include "platform/store/player_store.h"

RunServices::RunServices(const std::optional<std::filesystem::path>& dataDir) {
    PlayerStore::Install(PlayerStore::Open(dataDir));
}

RunServices::~RunServices() {
    Close();
}

void RunServices::OpenSound(std::unique_ptr<AudioDevice> device) {
    AudioSystem::Install(std::move(device));
}

void RunServices::Close() {
    if (!open) return;
    open = false;
    AudioSystem::Shutdown();
    // Every write is already kept if the game is killed; this puts them on the disk, and closing
    // the store last leaves one complete file.
    PlayerStore::Get().Flush();
    PlayerStore::Install(nullptr);
}
