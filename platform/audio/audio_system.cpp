#include "platform/audio/audio_system.h"

#include <atomic>
#include <cmath>
#include <string>

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"
#include "platform/time/time.h"

namespace {
// Deliberately a plain pointer: sources destroyed during static teardown may still ask for it.
AudioSystem* current = nullptr;

// The installed system stays (the app owns the device), but a run leaves no sound playing and,
// on a silent device, no record of what started.
const bool runReset = RunState::AtReset([] {
    if (current == nullptr) return;
    current->StopAll();
    if (SilentAudioDevice* silent = current->Silent()) silent->ClearStarts();
});
}  // namespace

class AudioSystem::Guard {
  public:
    explicit Guard(AudioDevice& d) : device(d) { device.Lock(); }
    ~Guard() { device.Unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    AudioDevice& device;
};

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> dev) : device(std::move(dev)) {
    if (device == nullptr) device = std::make_unique<SilentAudioDevice>(mixer.OutputRate());
    if (!device->Open(mixer)) {
        DebugLog::Warning("Audio: " + device->Error() + "; continuing without sound");
        device = std::make_unique<SilentAudioDevice>(mixer.OutputRate());
        device->Open(mixer);
    }
    // A pulling device may already be rendering: the rate changes under its lock.
    Guard g(*device);
    mixer.SetOutputRate(device->SampleRate());
    // Only a device that renders needs music decoded; a silent one never reads the files.
    if (device->PullsAudio()) mixer.Streamer().RunInBackground(true);
}

AudioSystem::~AudioSystem() {
    device->Close();
    mixer.Streamer().RunInBackground(false);
}

AudioSystem& AudioSystem::Current() {
    if (current == nullptr) current = new AudioSystem(nullptr);
    return *current;
}

AudioSystem* AudioSystem::CurrentOrNull() {
    return current;
}

AudioSystem& AudioSystem::Install(std::unique_ptr<AudioDevice> dev) {
    // The old device closes before the new one opens: a sound card may allow one client only.
    Shutdown();
    current = new AudioSystem(std::move(dev));
    return *current;
}

void AudioSystem::Shutdown() {
    delete current;
    current = nullptr;
}

VoiceGroupId AudioSystem::NewGroupId() {
    static std::atomic<VoiceGroupId> next{1};
    return next++;
}

VoiceId AudioSystem::Play(const std::shared_ptr<const AudioClip>& clip, VoiceGroupId group, float volumeScale,
                          bool loop, bool oneShot, std::string_view sourceName) {
    std::shared_ptr<AudioStream> stream;
    if (clip != nullptr && clip->Streamed() && clip->Frames() > 0 && device->PullsAudio()) {
        // The first chunk is read here, outside the lock, so the sound starts at once and the
        // audio thread never waits for the disk; the reader thread keeps it going.
        stream = std::make_shared<AudioStream>(clip);
        if (!stream->Fill()) {
            DebugLog::Error("Audio: cannot play '" + clip->Name() + "': " + stream->Error());
            return 0;
        }
    }
    // Converted outside the lock, so the audio thread never waits for it; only a device that
    // is heard needs it.
    std::shared_ptr<const AudioClip> played =
        device->PullsAudio() && stream == nullptr ? conversions.AtRate(clip, mixer.OutputRate()) : clip;
    VoiceId id;
    VoiceGroupParams params;
    {
        Guard g(*device);
        id = mixer.Play(std::move(played), group, volumeScale, loop, std::move(stream));
        params = mixer.Group(group);
    }
    if (id == 0) return 0;
    AudioStart start;
    start.clip = clip->Name();
    start.volume = params.volume * (std::isfinite(volumeScale) && volumeScale > 0 ? volumeScale : 0.0f);
    start.pitch = params.pitch;
    start.mute = params.mute;
    start.loop = loop;
    start.oneShot = oneShot;
    start.source = std::string(sourceName);
    start.frame = Time::FrameCount();
    start.gameTime = Time::GameTimePrecise();
    device->NoteStart(start);
    return id;
}

void AudioSystem::Stop(VoiceId voice) {
    Guard g(*device);
    mixer.Stop(voice);
}

bool AudioSystem::IsPlaying(VoiceId voice) {
    Guard g(*device);
    return mixer.IsPlaying(voice);
}

void AudioSystem::SetLoop(VoiceId voice, bool loop) {
    Guard g(*device);
    mixer.SetLoop(voice, loop);
}

void AudioSystem::SetGroup(VoiceGroupId group, VoiceGroupParams params) {
    Guard g(*device);
    mixer.SetGroup(group, params);
}

void AudioSystem::StopGroup(VoiceGroupId group) {
    Guard g(*device);
    mixer.StopGroup(group);
}

void AudioSystem::RemoveGroup(VoiceGroupId group) {
    Guard g(*device);
    mixer.RemoveGroup(group);
}

void AudioSystem::StopAll() {
    Guard g(*device);
    mixer.StopAll();
}

void AudioSystem::Advance(float seconds) {
    device->Maintain(seconds);
    for (const std::string& failure : mixer.Streamer().TakeErrors())
        DebugLog::Error("Audio: streaming stopped: " + failure);
    if (device->PullsAudio() || !std::isfinite(seconds) || seconds <= 0) return;
    if (seconds > MAX_ADVANCE_SECONDS) seconds = MAX_ADVANCE_SECONDS;
    // Whole frames only; the remainder carries over so many short frames do not drift.
    pendingFrames += static_cast<double>(seconds) * mixer.OutputRate();
    const double whole = std::floor(pendingFrames);
    pendingFrames -= whole;
    mixer.Advance(static_cast<int>(whole));
}
