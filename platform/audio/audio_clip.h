#pragma once
// A sound held in memory: interleaved float PCM in -1..1 at its own sample rate. Clips are
// immutable once made and shared (std::shared_ptr<const AudioClip>) between the resource cache,
// sources and the mixer's voices, so a clip outlives every voice still playing it.

#include <cstdint>
#include <string>
#include <vector>

class AudioClip {
  public:
    /// samples are interleaved frames of `channels` samples. channels must be 1 or 2 and
    /// sampleRate positive (the WAV loader guarantees both); a trailing partial frame is dropped.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    /// Number of frames (one sample per channel).
    int64_t Frames() const { return frames; }
    /// Duration in seconds at the clip's own rate (pitch 1).
    float Length() const { return static_cast<float>(static_cast<double>(frames) / sampleRate); }
    /// Interleaved samples, Frames() * Channels() of them.
    const std::vector<float>& Samples() const { return samples; }
    /// The sample of one channel of one frame; unchecked, the caller stays within Frames().
    float Sample(int64_t frame, int channel) const { return samples[frame * channels + channel]; }

  private:
    std::string name;
    std::vector<float> samples;
    int sampleRate;
    int channels;
    int64_t frames;
};
