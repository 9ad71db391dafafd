#pragma once
// Where the mix goes. A device either pulls the mix itself from its own thread (a sound card)
// or pulls nothing (headless), in which case the audio system advances the mixer by the time
// that passes. Every start of a sound is reported to the device, so a silent device can keep
// a record of what would have been heard.

#include <cstdint>
#include <deque>
#include <string>

class AudioMixer;

/// One sound that started: what, how loud, at what pitch, from which source and when.
struct AudioStart {
    std::string clip;
    float volume = 1;  // the source's volume times the one-shot's scale
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    bool mute = false;    // started on a muted source: running, but not heard
    std::string source;   // the source's object name, or what the caller named it
    int64_t frame = 0;    // Time::FrameCount() when it started
    double gameTime = 0;  // Time::GameTimePrecise() when it started
};

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    /// Starts output pulling from mixer, which must outlive Close(). On failure returns false
    /// and leaves a reason in Error(); the device is then unused.
    virtual bool Open(AudioMixer& mixer) = 0;
    /// Stops pulling; safe to call twice or without Open.
    virtual void Close() = 0;
    /// Frames per second the mixer must produce (valid after a successful Open).
    virtual int SampleRate() const = 0;
    /// True when the device renders the mix from its own thread.
    virtual bool PullsAudio() const = 0;
    /// Keeps the device's thread out of the mixer between Lock and Unlock.
    virtual void Lock() {}
    virtual void Unlock() {}
    /// Holds the output while the game is away (window without focus) and lets it go on.
    virtual void SetPaused(bool) {}
    /// Called on the main thread for every sound that starts.
    virtual void NoteStart(const AudioStart&) {}
    /// The system reports an output device gone (its id as the system numbers it) or a new one
    /// there (main thread, from the window's events).
    virtual void NoteOutputRemoved(uint32_t) {}
    virtual void NoteOutputAdded() {}
    /// Once a frame on the main thread, with the real seconds since the last call: a device that
    /// lost its output tries to get one back.
    virtual void Maintain(float) {}
    virtual std::string Error() const { return {}; }
};

/// No sound at all; records every start for tests and headless runs to read.
class SilentAudioDevice : public AudioDevice {
  public:
    /// The oldest records are dropped beyond this many, so a long headless run stays small.
    static constexpr size_t MAX_RECORDS = 4096;

    explicit SilentAudioDevice(int sampleRate = 48000) : sampleRate(sampleRate > 0 ? sampleRate : 48000) {}

    bool Open(AudioMixer&) override { return true; }
    void Close() override {}
    int SampleRate() const override { return sampleRate; }
    bool PullsAudio() const override { return false; }
    void NoteStart(const AudioStart& start) override;

    /// Starts in the order they happened (at most MAX_RECORDS, the newest).
    const std::deque<AudioStart>& Starts() const { return starts; }
    /// Starts ever noted, including dropped ones.
    int64_t TotalStarts() const { return totalStarts; }
    /// Records (still held) of the named clip.
    int CountStarts(const std::string& clip) const;
    void ClearStarts() { starts.clear(); }

  private:
    int sampleRate;
    std::deque<AudioStart> starts;
    int64_t totalStarts = 0;
};
