#include "game/services/audio_manager.h"

#include <limits>

#include "game/services/game_settings.h"
#include "platform/device/debug_log.h"
#include "platform/resources/resources.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"

namespace {

bool InRange(FxType type) {
    const int value = static_cast<int>(type);
    return value >= 0 && value < FX_TYPE_COUNT;
}

}  // namespace

std::string ToString(FxType type) {
    if (!InRange(type)) return std::to_string(static_cast<int>(type));
    return std::string(FX_TYPE_NAMES[static_cast<size_t>(type)]);
}

void AudioManager::OnCreate() {
    SceneSingleton<AudioManager>::OnCreate();
    if (!IsRegisteredInstance()) return;
    Initialize();
    LoadClips();
}

void AudioManager::Initialize() {
    _soundEnabled = SoundEnabled();
    _musicEnabled = MusicEnabled();
    if (AudioSource* fx = fxAudioSource.Get()) fx->SetEnabled(_soundEnabled);
    // The player's Sound switch silences the music too, from the start of a run.
    if (AudioSource* music = musicAudioSource.Get())
        music->SetEnabled(_soundEnabled && GameSettings::SoundOn());
    // "Never accepted" must not throttle: a first SINGLE request early in the run, or a FRAME
    // request before the first frame (frame 0), would otherwise be dropped against a request
    // that never happened.
    _inPlayingTimeFlags.assign(FX_TYPE_COUNT + 1, -std::numeric_limits<double>::infinity());
    _inPlayingFrameFlags.assign(FX_TYPE_COUNT + 1, -1);
}

void AudioManager::SoundSettingChanged() {
    if (AudioSource* music = musicAudioSource.Get())
        music->SetEnabled(_soundEnabled && GameSettings::SoundOn());
}

void AudioManager::LoadClips() {
    fxAudioClips.clear();
    for (int value = 0; value < FX_TYPE_COUNT; ++value) {
        const std::string path =
            std::string(FX_CLIP_FOLDER) + std::string(FX_TYPE_NAMES[static_cast<size_t>(value)]);
        // A type without a file (NONE has none) maps to none quietly; it is reported only when
        // requested. A file that exists but cannot be read is still reported by the loader.
        fxAudioClips[value] = Resources::HasClip(path) ? Resources::LoadClip(path) : nullptr;
    }
}

std::shared_ptr<const AudioClip> AudioManager::ClipOf(FxType fxType) const {
    auto it = fxAudioClips.find(static_cast<int>(fxType));
    return it == fxAudioClips.end() ? nullptr : it->second;
}

void AudioManager::Play(FxType fxType, FxPlayMode mode, float volume, float pitch) {
    if (!GameSettings::SoundOn() || !_soundEnabled || fxType == FxType::NONE) return;
    std::shared_ptr<const AudioClip> clip = ClipOf(fxType);
    if (!clip) {
        DebugLog::Warning("Requested clip not found: " + ToString(fxType));
        return;
    }
    const size_t index = static_cast<size_t>(fxType);
    if (index >= _inPlayingFrameFlags.size()) return;  // Initialize has not run
    const int64_t frame = Time::FrameCount();
    const double now = Time::GameTimePrecise();
    if (mode == FxPlayMode::FRAME && _inPlayingFrameFlags[index] == frame) return;
    if (mode == FxPlayMode::SINGLE && now - _inPlayingTimeFlags[index] < clip->Length()) return;
    _inPlayingTimeFlags[index] = now;
    _inPlayingFrameFlags[index] = frame;
    fxQueue.emplace_back(std::move(clip), fxType, volume, pitch);
}

void AudioManager::OnLateFrame() {
    if (fxQueue.empty()) return;
    AudioSource* fx = fxAudioSource.Get();
    for (const FxRequest& request : fxQueue) {
        if (fx == nullptr || !(fxMutesIn < Time::GameTime())) continue;
        // The pitch belongs to the shared source: the last request of the frame sets it for all.
        fx->SetPitch(request.Pitch());
        fx->PlayOnce(request.Clip(), request.Volume());
    }
    fxQueue.clear();
}

bool AudioManager::MusicEnabled() const {
    return PlayerStore::Get().ReadInt(MUSIC_ENABLED_KEY, 1) == 1;
}

void AudioManager::SetMusicEnabled(bool value) {
    _musicEnabled = value;
    PlayerStore::Get().WriteInt(MUSIC_ENABLED_KEY, value ? 1 : 0);
    if (AudioSource* music = musicAudioSource.Get()) {
        if (value)
            music->Play();
        else
            music->Stop();
    }
}

bool AudioManager::SoundEnabled() const {
    return PlayerStore::Get().ReadInt(SOUND_ENABLED_KEY, 1) == 1;
}

void AudioManager::SetSoundEnabled(bool value) {
    _soundEnabled = value;
    PlayerStore::Get().WriteInt(SOUND_ENABLED_KEY, value ? 1 : 0);
}

void AudioManager::FilterFxQueue(FxType fxType) {
    for (size_t i = fxQueue.size(); i-- > 0;)
        if (fxQueue[i].Type() == fxType) fxQueue.erase(fxQueue.begin() + static_cast<std::ptrdiff_t>(i));
}
