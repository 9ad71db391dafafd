#pragma once
// The game's sound effects and the music source. Effects are requested by type, throttled per
// type, queued, and started together on one shared effects source late in the frame.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/scene_singleton.h"
#include "game/services/fx_type.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"

/// The enumerator's name ("COINPICKUP"); the decimal value for a value outside the enumeration.
std::string ToString(FxType type);

/// How a request is throttled against earlier accepted requests of the same type.
enum class FxPlayMode {
    /// Dropped while the previous accepted request of the type is still within its clip's length.
    SINGLE = 0,
    /// Dropped when a request of the type was already accepted in this frame.
    FRAME = 1,
};

class AudioManager : public SceneSingleton<AudioManager> {
  public:
    /// One accepted effect waiting for the late-frame start.
    class FxRequest {
      public:
        FxRequest(std::shared_ptr<const AudioClip> clip, FxType type, float volume, float pitch)
            : clip(std::move(clip)), type(type), volume(volume), pitch(pitch) {}
        const std::shared_ptr<const AudioClip>& Clip() const { return clip; }
        FxType Type() const { return type; }
        float Volume() const { return volume; }
        float Pitch() const { return pitch; }

      private:
        std::shared_ptr<const AudioClip> clip;
        FxType type;
        float volume;
        float pitch;
    };

    /// Authored: the music source (the scene builder gives it the looping music clip at
    /// MUSIC_CLIP_PATH). Both sources are assigned inside the scene's build scope, before this
    /// component's OnCreate; add the manager before the sources' objects are built, so that its OnCreate
    /// runs first and a sound switched off never starts the music.
    Ref<AudioSource> musicAudioSource;
    /// Authored: the source every effect plays on as a one-shot. Same timing as the music source.
    Ref<AudioSource> fxAudioSource;

    static inline const std::string MUSIC_ENABLED_KEY = "PLAYER_MUSIC_ENABLED";
    static inline const std::string SOUND_ENABLED_KEY = "PLAYER_SOUND_ENABLED";
    /// Where the scene builder finds the music loop.
    static constexpr std::string_view MUSIC_CLIP_PATH = "Sounds/Music/MUSIC_LOOP";
    /// Folder of the effect clips; a clip's path is this plus the type's name.
    static constexpr std::string_view FX_CLIP_FOLDER = "Sounds/FX/";

    /// Queued effects are dropped while the game time (seconds) is not past this.
    float fxMutesIn = 0;

    void OnCreate() override;
    void OnLateFrame() override;

    /// Reads the switches, sets up the sources and the throttle flags. Run once from OnCreate.
    /// The music source is on only while both the game's sound setting (GameSettings::SoundOn)
    /// and this manager's sound switch are on.
    void Initialize();
    /// The game's sound setting changed (the settings dialog): the music source follows it at
    /// once, falling silent when it is off and playing again when it is back on (while this
    /// manager's own switch is on).
    void SoundSettingChanged();

    /// Requests an effect. Dropped when the game's sound setting or this manager's switch is
    /// off, for NONE, and by the mode's throttle; a type without a clip logs
    /// "Requested clip not found: <NAME>" each time. Accepted requests start late in this frame.
    void Play(FxType fxType, FxPlayMode mode, float volume = 1.0f, float pitch = 1.0f);

    /// Reads the store: whether "PLAYER_MUSIC_ENABLED" (default 1) holds 1.
    bool MusicEnabled() const;
    /// Stores the flag, writes 1 or 0 under the key and starts or stops the music source.
    void SetMusicEnabled(bool value);
    /// Reads the store: whether "PLAYER_SOUND_ENABLED" (default 1) holds 1.
    bool SoundEnabled() const;
    /// Stores the flag and writes the key; the sources keep their enabled state.
    void SetSoundEnabled(bool value);

    /// Removes every request of the type from this frame's queue.
    void FilterFxQueue(FxType fxType);

    /// The clip loaded for a type, or null.
    std::shared_ptr<const AudioClip> ClipOf(FxType fxType) const;

  private:
    void LoadClips();

    std::map<int, std::shared_ptr<const AudioClip>> fxAudioClips;
    bool _musicEnabled = true;
    bool _soundEnabled = true;
    std::vector<double> _inPlayingTimeFlags;
    std::vector<int64_t> _inPlayingFrameFlags;
    std::vector<FxRequest> fxQueue;
};
