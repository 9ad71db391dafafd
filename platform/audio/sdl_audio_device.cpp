/*
 * Plays the mixer through SDL's default output as interleaved stereo floats. Open closes whatever
 * was open, starts the audio subsystem, opens the device, hands the granted rate to the mixer and
 * only then lets the sound run. From there SDL's audio thread calls Callback, which finds the
 * object through the userdata pointer. The device id and subsystemUp record how far Open got, so
 * Close can undo a half-finished Open and does no harm when repeated.
 */
#include "platform/audio/sdl_audio_device.h"

#include <SDL.h>

#include <cstring>

#include "platform/audio/audio_mixer.h"

SdlAudioDevice::SdlAudioDevice(int wantedRate, int bufferFrames)
    : wantedRate(wantedRate > 0 ? wantedRate : 48000), bufferFrames(bufferFrames > 0 ? bufferFrames : 1024) {}

SdlAudioDevice::~SdlAudioDevice() {
    Close();
}

bool SdlAudioDevice::Open(AudioMixer& target) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio could not start: ") + SDL_GetError();
        return false;
    }
    subsystemUp = true;

    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = wantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have;
    SDL_zero(have);
    // Format and channel count are fixed (SDL converts if the hardware differs); the rate may
    // change, and the mixer follows it.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        error = std::string("no audio output device: ") + SDL_GetError();
        Close();
        return false;
    }
    grantedRate = have.freq;
    mixer = &target;
    mixer->SetOutputRate(grantedRate);
    // SDL opens a device paused, so no callback can run before the mixer is set and knows its
    // rate.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudioDevice::SetPaused(bool paused) {
    if (device != 0) SDL_PauseAudioDevice(device, paused ? 1 : 0);
}

void SdlAudioDevice::Close() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);  // waits for a running callback to return
        device = 0;
    }
    // Cleared only once the device is closed, because a running callback still reads it.
    mixer = nullptr;
    if (subsystemUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp = false;
    }
}

void SdlAudioDevice::Lock() {
    if (device != 0) SDL_LockAudioDevice(device);
}

void SdlAudioDevice::Unlock() {
    if (device != 0) SDL_UnlockAudioDevice(device);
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
