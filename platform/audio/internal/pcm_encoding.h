#pragma once
// The sample encodings a WAV data chunk may hold, and the one conversion of each to float in
// -1..1 that both the loader and the music streamer use, so a clip sounds the same however it
// is read.

#include <cmath>
#include <cstdint>
#include <cstring>

enum class PcmEncoding : uint8_t { U8, S16, S24, S32, F32 };

constexpr int BytesPerSample(PcmEncoding e) {
    switch (e) {
        case PcmEncoding::U8:
            return 1;
        case PcmEncoding::S16:
            return 2;
        case PcmEncoding::S24:
            return 3;
        case PcmEncoding::S32:
        case PcmEncoding::F32:
            return 4;
    }
    return 1;
}

/// One little-endian sample at p as float. Non-finite float samples read as silence: a NaN or
/// an infinity would poison every mix it enters.
inline float DecodePcmSample(const uint8_t* p, PcmEncoding e) {
    switch (e) {
        case PcmEncoding::U8:
            // 8-bit WAV is the one unsigned width.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case PcmEncoding::S16:
            return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))) / 32768.0f;
        case PcmEncoding::S24: {
            const int32_t v =
                static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                     static_cast<uint32_t>(p[2]) << 24) >>
                8;
            return static_cast<float>(v / 8388608.0);
        }
        case PcmEncoding::S32:
        case PcmEncoding::F32: {
            const uint32_t raw = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                 (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
            if (e == PcmEncoding::S32) return static_cast<float>(static_cast<int32_t>(raw) / 2147483648.0);
            float v;
            std::memcpy(&v, &raw, sizeof v);
            return std::isfinite(v) ? v : 0.0f;
        }
    }
    return 0.0f;
}

namespace pcm_detail {
template <PcmEncoding E>
void DecodeRun(const uint8_t* p, size_t count, float* out) {
    // E is fixed here, so the switch in DecodePcmSample folds away and the loop is straight.
    for (size_t i = 0; i < count; ++i) out[i] = DecodePcmSample(p + i * BytesPerSample(E), E);
}
}  // namespace pcm_detail

/// count consecutive samples at p into out, each exactly as DecodePcmSample reads it; the
/// encoding is looked at once, not per sample.
inline void DecodePcmSamples(const uint8_t* p, PcmEncoding e, size_t count, float* out) {
    switch (e) {
        case PcmEncoding::U8:
            return pcm_detail::DecodeRun<PcmEncoding::U8>(p, count, out);
        case PcmEncoding::S16:
            return pcm_detail::DecodeRun<PcmEncoding::S16>(p, count, out);
        case PcmEncoding::S24:
            return pcm_detail::DecodeRun<PcmEncoding::S24>(p, count, out);
        case PcmEncoding::S32:
            return pcm_detail::DecodeRun<PcmEncoding::S32>(p, count, out);
        case PcmEncoding::F32:
            return pcm_detail::DecodeRun<PcmEncoding::F32>(p, count, out);
    }
}
