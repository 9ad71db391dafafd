#pragma once
// Reads RIFF/WAVE files: integer PCM of 8, 16, 24 or 32 bits and 32-bit float, mono or stereo
// (WAVE_FORMAT_EXTENSIBLE with one of those sub-formats too). Anything else, and every file
// whose sizes do not add up, is rejected with a message that names the file and the fault.
// Only the chunk headers are read to check a file; the samples are read after, or (Open) left
// in the file to be streamed.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"

/// Either a clip or, when clip is null, a one-line error naming the file.
struct WavLoadResult {
    std::shared_ptr<const AudioClip> clip;
    std::string error;
    explicit operator bool() const { return clip != nullptr; }
};

class WavLoader {
  public:
    /// Files larger than this are refused before being read.
    static constexpr uintmax_t MAX_FILE_BYTES = 256u * 1024u * 1024u;
    /// Sample rates outside this range are treated as a damaged header.
    static constexpr uint32_t MIN_SAMPLE_RATE = 1000;
    static constexpr uint32_t MAX_SAMPLE_RATE = 384000;

    /// Loads a file into memory; the clip gets clipName. Never throws.
    static WavLoadResult Load(const std::filesystem::path& file, std::string clipName);
    /// Checks a file exactly as Load does but reads no samples: the clip is streamed from the
    /// file while it plays. Never throws.
    static WavLoadResult Open(const std::filesystem::path& file, std::string clipName);
    /// Decodes WAV bytes; fileLabel is only used in error messages.
    static WavLoadResult Decode(std::span<const uint8_t> bytes, std::string_view fileLabel,
                                std::string clipName);
};
