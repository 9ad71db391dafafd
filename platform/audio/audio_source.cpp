/*
 * Keeps one source's clip, volume, pitch and mute, and turns them into calls on the current audio
 * system. Every voice it starts carries the group id drawn at construction, so pushing the
 * settings to that group also changes sounds already under way. The main voice's id is kept for
 * later calls, while one-shots are reached only through the group.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/audio_system.h"
#include "platform/device/debug_log.h"
#include "platform/scene/scene_object.h"

AudioSource::AudioSource() : group(AudioSystem::NewGroupId()) {}

AudioSource::~AudioSource() {
    if (AudioSystem* system = AudioSystem::CurrentOrNull()) system->RemoveGroup(group);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> value) {
    if (value == clip) return;
    clip = std::move(value);
    if (mainVoice != 0) {
        AudioSystem::Current().Stop(mainVoice);
        mainVoice = 0;
    }
}

void AudioSource::SetVolume(float value) {
    // std::clamp would let a NaN through, as its comparisons are all false.
    if (!std::isfinite(value)) return;
    volume = std::clamp(value, 0.0f, 1.0f);
    PushParams();
}

void AudioSource::SetPitch(float value) {
    if (!std::isfinite(value)) return;
    pitch = std::clamp(value, 0.0f, AudioMixer::MAX_PITCH);
    PushParams();
}

void AudioSource::SetLoop(bool value) {
    loop = value;
    if (mainVoice != 0) AudioSystem::Current().SetLoop(mainVoice, loop);
}

void AudioSource::SetMute(bool value) {
    mute = value;
    PushParams();
}

void AudioSource::PushParams() {
    AudioSystem::Current().SetGroup(group, VoiceGroupParams{volume, pitch, mute});
}

void AudioSource::Play() {
    if (!IsLiveAndEnabled()) return;
    StartMain();
}

void AudioSource::StartMain() {
    if (clip == nullptr) return;
    AudioSystem& system = AudioSystem::Current();
    if (mainVoice != 0) system.Stop(mainVoice);
    // The system may have been replaced since the last change: it learns the params again.
    PushParams();
    // The scale is 1 because the mixer multiplies it by the group's volume: at volume 0.5 the gain
    // is 0.5, where passing volume here would give 0.25.
    mainVoice = system.Play(clip, group, 1.0f, loop, false, Object().Name());
}

void AudioSource::Stop() {
    AudioSystem::Current().StopGroup(group);
    mainVoice = 0;
}

bool AudioSource::IsPlaying() const {
    // A clip that ends by itself leaves mainVoice set, so a nonzero id alone proves nothing and
    // the system is asked.
    return mainVoice != 0 && AudioSystem::Current().IsPlaying(mainVoice);
}

void AudioSource::PlayOnce(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (oneShot == nullptr) {
        DebugLog::Warning("AudioSource on '" + Object().Name() + "': PlayOnce called without a clip");
        return;
    }
    if (!IsLiveAndEnabled()) return;
    PushParams();
    AudioSystem::Current().Play(oneShot, group, volumeScale, false, true, Object().Name());
}

void AudioSource::OnEnable() {
    // IsLiveAndEnabled may not read true yet while the activation is under way.
    if (playWhenEnabled) StartMain();
}

void AudioSource::OnDisable() {
    Stop();
}
