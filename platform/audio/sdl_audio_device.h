#pragma once
// The sound card through SDL2: SDL's audio thread calls back for every buffer and the callback
// renders the mixer, under SDL's audio lock that the main thread also takes (Lock/Unlock)
// whenever it touches the mixer. No SDL header leaks out of this backend.

#include <cstdint>
#include <string>

#include "platform/audio/audio_device.h"

class SdlAudioDevice : public AudioDevice {
  public:
    /// wantedRate is a wish; the device may grant another, which SampleRate() reports.
    explicit SdlAudioDevice(int wantedRate = 48000, int bufferFrames = 1024);
    ~SdlAudioDevice() override;

    /// Initialises SDL's audio subsystem and opens the default output. Fails (false, reason in
    /// Error()) when there is no audio driver or device; nothing is left open then.
    bool Open(AudioMixer& mixer) override;
    void Close() override;
    int SampleRate() const override { return grantedRate; }
    bool PullsAudio() const override { return true; }
    void Lock() override;
    void Unlock() override;
    void SetPaused(bool paused) override;
    std::string Error() const override { return error; }

  private:
    static void Callback(void* self, uint8_t* stream, int len);

    int wantedRate;
    int bufferFrames;
    int grantedRate = 0;
    uint32_t device = 0;
    bool subsystemUp = false;
    AudioMixer* mixer = nullptr;
    std::string error;
};
