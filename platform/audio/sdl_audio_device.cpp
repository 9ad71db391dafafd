#include "platform/audio/sdl_audio_device.h"

#include <SDL.h>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include <cmath>
#include <cstring>

#include "platform/audio/internal/audio_mixer.h"
#include "platform/device/debug_log.h"

namespace {

#if defined(__linux__)
// ALSA writes every step of a failed search for a card to stderr before SDL moves on; SDL's own
// error is the one that says what happened.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    static const bool done = [] {
        // SDL opens the same library later and shares this handle's state; it stays loaded.
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NODELETE);
        if (alsa == nullptr) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaError);
        return true;
    }();
    (void)done;
}
#else
void QuietAlsa() {}  // ALSA is Linux's; a browser's sound has no such noise
#endif

}  // namespace

SdlAudioDevice::SdlAudioDevice(int wantedRate, int bufferFrames)
    : wantedRate(wantedRate > 0 ? wantedRate : 48000), bufferFrames(bufferFrames > 0 ? bufferFrames : 1024) {}

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

bool SdlAudioDevice::StartSubsystem(std::string& why) {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    return true;
}

void SdlAudioDevice::StopSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

uint32_t SdlAudioDevice::OpenOutput(int& rate, std::string& why) {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have;
    SDL_zero(have);
    // Format and channel count are fixed (SDL converts if the hardware differs); the rate may
    // change, and the mixer follows it.
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (id == 0) {
        why = SDL_GetError();
        return 0;
    }
    rate = have.freq;
    return id;
}

void SdlAudioDevice::CloseOutput(uint32_t id) {
    SDL_CloseAudioDevice(id);  // waits for a running callback to return
}

void SdlAudioDevice::PauseOutput(uint32_t id, bool pause) {
    SDL_PauseAudioDevice(id, pause ? 1 : 0);
}

void SdlAudioDevice::LockOutput(uint32_t id, bool locked) {
    if (locked)
        SDL_LockAudioDevice(id);
    else
        SDL_UnlockAudioDevice(id);
}

bool SdlAudioDevice::Open(AudioMixer& target) {
    Close();
    std::string why;
    if (!StartSubsystem(why)) {
        error = "SDL audio could not start: " + why;
        return false;
    }
    subsystemUp = true;
    int rate = wantedRate;
    device = OpenOutput(rate, why);
    if (device == 0) {
        error = "no audio output device: " + why;
        Close();
        return false;
    }
    grantedRate = rate;
    mixer = &target;
    mixer->SetOutputRate(grantedRate);
    PauseOutput(device, paused);
    return true;
}

void SdlAudioDevice::SetPaused(bool value) {
    paused = value;
    if (device != 0) PauseOutput(device, paused);
}

void SdlAudioDevice::Close() {
    if (device != 0) {
        CloseOutput(device);
        device = 0;
    }
    mixer = nullptr;
    lost = false;
    if (subsystemUp) {
        StopSubsystem();
        subsystemUp = false;
    }
}

void SdlAudioDevice::NoteOutputRemoved(uint32_t id) {
    if (device == 0 || id != device) return;
    // The output is dead: SDL renders nothing more into it until it is opened again.
    CloseOutput(device);
    device = 0;
    lost = true;
    sinceTry = 0;
    DebugLog::Warning("Audio: the sound device went away; sound comes back when a device is there");
}

void SdlAudioDevice::NoteOutputAdded() {
    if (lost) sinceTry = RETRY_SECONDS;  // try at the next frame
}

void SdlAudioDevice::Maintain(float seconds) {
    if (!lost || mixer == nullptr) return;
    if (std::isfinite(seconds) && seconds > 0) sinceTry += seconds;
    if (sinceTry < RETRY_SECONDS) return;
    sinceTry = 0;
    Reopen();
}

bool SdlAudioDevice::Reopen() {
    int rate = grantedRate > 0 ? grantedRate : wantedRate;
    std::string why;
    const uint32_t id = OpenOutput(rate, why);
    if (id == 0) return false;
    // Nothing renders yet (the output opens paused), so the mixer's rate changes freely.
    grantedRate = rate;
    mixer->SetOutputRate(grantedRate);
    device = id;
    lost = false;
    PauseOutput(device, paused);
    DebugLog::Log("Audio: the sound device is back at " + std::to_string(grantedRate) + " Hz");
    return true;
}

void SdlAudioDevice::Lock() {
    if (device != 0) LockOutput(device, true);
}

void SdlAudioDevice::Unlock() {
    if (device != 0) LockOutput(device, false);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int len) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    // A frame is two floats, 8 bytes: a len of 8192 gives 1024 frames.
    const int frames = len / static_cast<int>(2 * sizeof(float));
    if (dev->mixer == nullptr) {
        std::memset(stream, 0, static_cast<size_t>(len));
        return;
    }
    // SDL hands out a byte buffer aligned for its sample format.
    dev->mixer->Render(reinterpret_cast<float*>(stream), frames);
}
