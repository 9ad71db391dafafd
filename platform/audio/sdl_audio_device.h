#pragma once
// The sound card through SDL2: SDL's audio thread calls back for every buffer and the callback
// renders the mixer, under SDL's audio lock that the main thread also takes (Lock/Unlock)
// whenever it touches the mixer. No SDL header leaks out of this backend.
//
// A card unplugged (or its server gone) is closed when the system reports it; the mix then
// waits while the device tries every two seconds, and at once when a device is plugged in, to
// open the default output again, following its rate if it differs. ALSA's own complaints about
// a missing card are kept off stderr: the one warning says there is no sound.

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
    void NoteOutputRemoved(uint32_t id) override;
    void NoteOutputAdded() override;
    void Maintain(float seconds) override;
    std::string Error() const override { return error; }

    /// Whether the output went away and is not back yet.
    bool Lost() const { return lost; }
    /// Seconds between tries to open a lost output again.
    static constexpr float RETRY_SECONDS = 2.0f;

  protected:
    // SDL's calls, one each, so a test can stand in for a sound card that goes and comes.
    virtual bool StartSubsystem(std::string& why);
    virtual void StopSubsystem();
    /// Opens the default output asking for rate (which becomes the granted rate); 0 on failure.
    virtual uint32_t OpenOutput(int& rate, std::string& why);
    virtual void CloseOutput(uint32_t id);
    virtual void PauseOutput(uint32_t id, bool paused);
    virtual void LockOutput(uint32_t id, bool locked);

  private:
    static void Callback(void* self, uint8_t* stream, int len);
    bool Reopen();

    int wantedRate;
    int bufferFrames;
    int grantedRate = 0;
    uint32_t device = 0;
    bool subsystemUp = false;
    bool paused = false;
    bool lost = false;
    float sinceTry = 0;
    AudioMixer* mixer = nullptr;
    std::string error;
};
