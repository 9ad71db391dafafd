#pragma once
// A sound the mixer can play, in one of three forms:
// - float PCM in memory (made in code, or loaded from 24/32-bit and float files);
// - 16-bit PCM in memory exactly as the file held it (8-bit files are widened to it), converted
//   to float as it is mixed: loading costs one read and half the memory of float;
// - streamed: only the file's validated layout is held, and each voice reads and converts the
//   samples a chunk at a time while it plays (music).
// Clips are immutable once made and shared (std::shared_ptr<const AudioClip>) between the
// resource cache, sources and the mixer's voices, so a clip outlives every voice playing it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/internal/pcm_encoding.h"

/// Where a streamed clip's samples are: a data chunk of frames * channels samples.
struct StreamedPcm {
    std::filesystem::path file;
    uint64_t dataOffset = 0;  // bytes from the start of the file
    PcmEncoding encoding = PcmEncoding::S16;
};

class AudioClip {
  public:
    /// samples are interleaved frames of `channels` samples. channels must be 1 or 2 and
    /// sampleRate positive (the WAV loader guarantees both); a trailing partial frame is dropped.
    AudioClip(std::string name, std::vector<float> samples, int sampleRate, int channels);
    /// The same for 16-bit samples, read as sample / 32768.
    AudioClip(std::string name, std::vector<int16_t> samples, int sampleRate, int channels);
    /// A clip of frames frames streamed from source (the loader has validated the layout).
    AudioClip(std::string name, StreamedPcm source, int64_t frames, int sampleRate, int channels);

    const std::string& Name() const { return name; }
    int SampleRate() const { return sampleRate; }
    int Channels() const { return channels; }
    /// Number of frames (one sample per channel).
    int64_t Frames() const { return frames; }
    /// Duration in seconds at the clip's own rate (pitch 1).
    float Length() const { return static_cast<float>(static_cast<double>(frames) / sampleRate); }

    /// Whether the samples stay in the file and are read while playing.
    bool Streamed() const { return streamed; }
    /// The file and layout of a streamed clip (meaningless for others).
    const StreamedPcm& Source() const { return source; }
    /// Interleaved samples of an in-memory clip: one of these is non-null, unless Streamed().
    const float* FloatSamples() const { return floats.empty() ? nullptr : floats.data(); }
    const int16_t* Pcm16Samples() const { return pcm16.empty() ? nullptr : pcm16.data(); }
    /// Bytes of sample data the clip holds in memory (0 for a streamed clip).
    size_t SampleBytes() const { return floats.size() * sizeof(float) + pcm16.size() * sizeof(int16_t); }

    /// The sample of one channel of one frame of an in-memory clip; unchecked, the caller stays
    /// within Frames(). A streamed clip has none in memory and reads 0.
    float Sample(int64_t frame, int channel) const {
        const int64_t i = frame * channels + channel;
        if (!pcm16.empty()) return pcm16[static_cast<size_t>(i)] * PCM16_SCALE;
        if (!floats.empty()) return floats[static_cast<size_t>(i)];
        return 0.0f;
    }
    /// Multiplying by it is exact: the same float as the loader's sample / 32768.
    static constexpr float PCM16_SCALE = 1.0f / 32768.0f;

  private:
    std::string name;
    std::vector<float> floats;
    std::vector<int16_t> pcm16;
    StreamedPcm source;
    int sampleRate;
    int channels;
    int64_t frames = 0;
    bool streamed = false;
};
