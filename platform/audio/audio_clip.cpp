/*
 * Constructs the three forms of clip, forcing rate and channel count into usable values so that
 * later divisions by them cannot hit zero.
 */
#include "platform/audio/audio_clip.h"

#include <utility>

namespace {
int ValidRate(int rate) {
    return rate > 0 ? rate : 1;
}
int ValidChannels(int channels) {
    return channels == 2 ? 2 : 1;
}
// Seven stereo samples give 3 frames and are cut to 6 samples.
template <class T>
int64_t WholeFrames(std::vector<T>& samples, int channels) {
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    samples.resize(static_cast<size_t>(frames * channels));
    return frames;
}
}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels)
    : name(std::move(name)),
      floats(std::move(samples)),
      sampleRate(ValidRate(sampleRate)),
      channels(ValidChannels(channels)) {
    // The parameter hides the member of the same name; this-> picks the corrected count, where the
    // raw one could be 0.
    frames = WholeFrames(floats, this->channels);
}

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate, int channels)
    : name(std::move(name)),
      pcm16(std::move(samples)),
      sampleRate(ValidRate(sampleRate)),
      channels(ValidChannels(channels)) {
    frames = WholeFrames(pcm16, this->channels);
}

// A negative frame count becomes 0, and AudioMixer::Play starts no voice for such a clip.
AudioClip::AudioClip(std::string name, StreamedPcm source, int64_t frames, int sampleRate, int channels)
    : name(std::move(name)),
      source(std::move(source)),
      sampleRate(ValidRate(sampleRate)),
      channels(ValidChannels(channels)),
      frames(frames > 0 ? frames : 0),
      streamed(true) {}
