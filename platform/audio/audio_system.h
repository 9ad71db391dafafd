#pragma once
// The process-wide sound output: one mixer and the device it plays on. Audio sources reach it
// through AudioSystem::Current(), which is a silent system until the app installs a real
// device, so headless runs and tests need no setup and still see what started.
//
// Main thread only; every mixer change is made under the device's lock.

#include <memory>
#include <string_view>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/internal/audio_mixer.h"
#include "platform/audio/internal/clip_resampler.h"

class AudioSystem {
  public:
    /// Opens device (null: a silent one). A device that fails to open is replaced by a silent
    /// one after one warning in the log.
    explicit AudioSystem(std::unique_ptr<AudioDevice> device);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// The current system; a silent one is made on first use. When an engine starts or ends
    /// every voice stops and a silent device forgets the starts it noted.
    static AudioSystem& Current();
    /// The current system if there is one, without making one (for teardown paths).
    static AudioSystem* CurrentOrNull();
    /// Replaces the current system (its voices stop) with one on device (null: silent).
    static AudioSystem& Install(std::unique_ptr<AudioDevice> device);
    /// Closes and frees the current system; the next Current() makes a silent one. The app
    /// calls it before exit so the sound card is released in order (the system is otherwise
    /// never destroyed by static teardown, which would race objects still holding sources).
    static void Shutdown();
    /// A group id unique for the whole run, for a new source.
    static VoiceGroupId NewGroupId();

    AudioDevice& Device() { return *device; }
    /// The device when it is silent (always in tests), otherwise null.
    SilentAudioDevice* Silent() { return dynamic_cast<SilentAudioDevice*>(device.get()); }
    int SampleRate() const { return mixer.OutputRate(); }

    /// Starts clip in group at volumeScale; notes the start on the device. sourceName is only
    /// recorded. Returns 0 when nothing started (no clip, empty clip, every voice busy looping,
    /// a streamed clip whose file can no longer be read: logged). A streamed clip is read only
    /// when the device renders: a silent one keeps its time without touching the file. On a
    /// device that renders, an in-memory clip plays converted to the output's rate (once per
    /// clip, see ClipConversions).
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, VoiceGroupId group, float volumeScale,
                 bool loop, bool oneShot, std::string_view sourceName);
    void Stop(VoiceId voice);
    bool IsPlaying(VoiceId voice);
    void SetLoop(VoiceId voice, bool loop);
    void SetGroup(VoiceGroupId group, VoiceGroupParams params);
    void StopGroup(VoiceGroupId group);
    void RemoveGroup(VoiceGroupId group);
    void StopAll();

    /// Once a frame. Moves the mix on by seconds of real time when no device pulls it (silent),
    /// so sounds end when they would have been heard to end; a pulling device keeps its own
    /// time. At most MAX_ADVANCE_SECONDS per call; negative or non-finite values are ignored.
    /// Also logs, on this thread, every stream that failed since the last call, and lets the
    /// device look after its output (AudioDevice::Maintain).
    void Advance(float seconds);
    static constexpr float MAX_ADVANCE_SECONDS = 60.0f;

    /// The mixer itself, unlocked: for tests and benchmarks on a silent system.
    AudioMixer& Mixer() { return mixer; }

  private:
    class Guard;
    AudioMixer mixer;
    std::unique_ptr<AudioDevice> device;
    ClipConversions conversions;
    double pendingFrames = 0;
};
