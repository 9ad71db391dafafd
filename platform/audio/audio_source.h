#pragma once
// A scene component that plays clips through the current audio system. It plays one main clip
// (Play/Stop, optionally looping: music) and any number of overlapping one-shots (effects).
// Volume, pitch and mute belong to the source and apply to everything it is playing, one-shots
// included, also to sounds already started.

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/internal/audio_mixer.h"
#include "platform/scene/component.h"

class AudioSource : public Component {
  public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& Clip() const { return clip; }
    /// A different clip stops the main clip (one-shots play on).
    void SetClip(std::shared_ptr<const AudioClip> value);
    /// 0..1 (clamped).
    float Volume() const { return volume; }
    void SetVolume(float value);
    /// Playback speed factor: 2 is an octave up and twice as fast. Clamped to 0..16 (no
    /// reverse playback); non-finite values are ignored.
    float Pitch() const { return pitch; }
    void SetPitch(float value);
    /// Whether the main clip loops; applies at once to a main clip already playing.
    bool Loop() const { return loop; }
    void SetLoop(bool value);
    /// A muted source keeps playing, silently.
    bool Mute() const { return mute; }
    void SetMute(bool value);
    /// Starts the main clip whenever the source becomes active and enabled.
    bool PlaysWhenEnabled() const { return playWhenEnabled; }
    void SetPlayWhenEnabled(bool value) { playWhenEnabled = value; }

    /// (Re)starts the main clip from its beginning. Nothing happens without a clip or while the
    /// source is disabled or its object inactive.
    void Play();
    /// Stops the main clip and every one-shot of this source.
    void Stop();
    /// Whether the main clip is playing (one-shots do not count).
    bool IsPlaying() const;
    /// Starts clip once, overlapping whatever plays, at the source's volume times volumeScale.
    /// A null clip logs a warning; a disabled source plays nothing.
    void PlayOnce(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);

    void OnEnable() override;
    /// A disabled source falls silent: the main clip and its one-shots stop.
    void OnDisable() override;

  private:
    void PushParams();
    void StartMain();

    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playWhenEnabled = false;
    VoiceGroupId group;
    VoiceId mainVoice = 0;
};
