#pragma once
// Reads Ogg Vorbis files (the browser build ships its sounds compressed) into 16-bit clips in
// memory, decoded whole at load with stb_vorbis. Mono and stereo only, as the mixer plays; any
// other file, a damaged stream or one past the size bounds is refused with a message naming the
// file and the fault.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/audio/wav_loader.h"

class VorbisLoader {
  public:
    /// Compressed files larger than this are refused before being read.
    static constexpr uintmax_t MAX_FILE_BYTES = 32u * 1024u * 1024u;
    /// Decoded clips longer than this (at the file's rate) are refused: a small file may
    /// claim hours of silence.
    static constexpr double MAX_SECONDS = 600;

    /// Loads and decodes a file; the clip gets clipName. Never throws.
    static WavLoadResult Load(const std::filesystem::path& file, std::string clipName);
    /// Decodes Ogg Vorbis bytes; fileLabel is only used in error messages.
    static WavLoadResult Decode(std::span<const uint8_t> bytes, std::string_view fileLabel,
                                std::string clipName);
};
