#pragma once
// Builds WAV files byte by byte so tests can make good files of every format and break them in
// exactly one place.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"

struct WavFormat {
    uint16_t tag = 1;  // 1 integer PCM, 3 float, 0xFFFE extensible
    uint16_t channels = 1;
    uint32_t sampleRate = 48000;
    uint16_t bits = 16;
    int blockAlign = -1;  // -1: channels * bits / 8
    uint16_t subTag = 1;  // sub-format of an extensible file
};

inline void PutLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

inline void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    PutLe(out, body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() & 1) out.push_back(0);
}

inline std::vector<uint8_t> FmtBody(const WavFormat& s) {
    std::vector<uint8_t> b;
    const uint16_t align = s.blockAlign >= 0 ? static_cast<uint16_t>(s.blockAlign)
                                             : static_cast<uint16_t>(s.channels * s.bits / 8);
    PutLe(b, s.tag, 2);
    PutLe(b, s.channels, 2);
    PutLe(b, s.sampleRate, 4);
    PutLe(b, static_cast<uint64_t>(s.sampleRate) * align, 4);
    PutLe(b, align, 2);
    PutLe(b, s.bits, 2);
    if (s.tag == 0xFFFE) {
        PutLe(b, 22, 2);
        PutLe(b, s.bits, 2);
        PutLe(b, s.channels == 2 ? 3 : 4, 4);
        const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        PutLe(b, s.subTag, 2);
        b.insert(b.end(), guidTail, guidTail + 14);
    }
    return b;
}

/// RIFF header around the given chunks, with a correct RIFF size.
inline std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    PutLe(out, chunks.size() + 4, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

/// A complete file: fmt chunk then data chunk holding the raw sample bytes.
inline std::vector<uint8_t> MakeWav(const WavFormat& s, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "fmt ", FmtBody(s));
    PutChunk(chunks, "data", data);
    return Riff(chunks);
}

inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> b;
    for (int16_t v : samples) PutLe(b, static_cast<uint16_t>(v), 2);
    return b;
}

inline std::vector<uint8_t> Float32(const std::vector<float>& samples) {
    std::vector<uint8_t> b;
    for (float v : samples) {
        uint32_t raw;
        std::memcpy(&raw, &v, 4);
        PutLe(b, raw, 4);
    }
    return b;
}

/// Every sample of an in-memory clip as the mixer reads it.
inline std::vector<float> SamplesOf(const AudioClip& clip) {
    std::vector<float> out;
    for (int64_t f = 0; f < clip.Frames(); ++f)
        for (int c = 0; c < clip.Channels(); ++c) out.push_back(clip.Sample(f, c));
    return out;
}
