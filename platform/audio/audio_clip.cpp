#include "platform/audio/audio_clip.h"

#include <utility>

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels)
    : name(std::move(name)),
      samples(std::move(samples)),
      sampleRate(sampleRate > 0 ? sampleRate : 1),
      channels(channels == 2 ? 2 : 1) {
    frames = static_cast<int64_t>(this->samples.size()) / this->channels;
    this->samples.resize(static_cast<size_t>(frames * this->channels));
}
