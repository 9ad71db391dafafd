#pragma once
// The process-wide services one run of the executable opens once its course is good: the
// player's store and, in a window, the sound device. However the run ends (its last frame, a
// window that fails, a start-up that cannot load, a refused save), they are closed once and in
// order: the sound first, then the store, put on the disk and closed last so its file is whole.

#include <filesystem>
#include <memory>
#include <optional>

class AudioDevice;

class RunServices {
  public:
    /// Opens the player's store in the data folder (PlayerStore::Open) and installs it.
    explicit RunServices(const std::optional<std::filesystem::path>& dataDir);
    /// Close.
    ~RunServices();
    RunServices(const RunServices&) = delete;
    RunServices& operator=(const RunServices&) = delete;

    /// Installs device as the sound system's.
    void OpenSound(std::unique_ptr<AudioDevice> device);
    /// Closes the sound system (whichever is current), flushes the store and closes it (a fresh
    /// memory store takes its place). Only the first call does anything.
    void Close();

  private:
    bool open = true;
};
