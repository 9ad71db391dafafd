#include "platform/audio/wav_loader.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace {

constexpr uint16_t FORMAT_PCM = 0x0001;
constexpr uint16_t FORMAT_FLOAT = 0x0003;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// Bytes 2..15 shared by every KSDATAFORMAT_SUBTYPE GUID; the first two bytes carry the format tag.
constexpr std::array<uint8_t, 14> SUBFORMAT_TAIL = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Chunk ids come from the file: show them printable so a damaged one cannot garble the log.
std::string ChunkName(const uint8_t* p) {
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i)
        if (p[i] >= 0x20 && p[i] < 0x7F) s[i] = static_cast<char>(p[i]);
    return s;
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

WavLoadResult Fail(std::string_view label, const std::string& problem) {
    WavLoadResult r;
    r.error = "WAV file '" + std::string(label) + "': " + problem;
    return r;
}

float DecodeSample(const uint8_t* p, const Format& f) {
    switch (f.bits) {
        case 8:
            // 8-bit WAV is the one unsigned width.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<int16_t>(U16(p)) / 32768.0f;
        case 24: {
            int32_t v =
                static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                     static_cast<uint32_t>(p[2]) << 24) >>
                8;
            return static_cast<float>(v / 8388608.0);
        }
        default: {
            uint32_t raw = U32(p);
            if (f.tag == FORMAT_FLOAT) {
                float v;
                std::memcpy(&v, &raw, sizeof v);
                // A NaN or infinity would poison every mix it enters.
                return std::isfinite(v) ? v : 0.0f;
            }
            return static_cast<float>(static_cast<int32_t>(raw) / 2147483648.0);
        }
    }
}

}  // namespace

WavLoadResult WavLoader::Decode(std::span<const uint8_t> bytes, std::string_view label,
                                std::string clipName) {
    const size_t size = bytes.size();
    const uint8_t* b = bytes.data();
    if (size < 12) return Fail(label, "too short for a RIFF header (" + std::to_string(size) + " bytes)");
    if (std::memcmp(b, "RIFX", 4) == 0) return Fail(label, "big-endian RIFX files are not supported");
    if (std::memcmp(b, "RIFF", 4) != 0) return Fail(label, "not a RIFF file");
    if (std::memcmp(b + 8, "WAVE", 4) != 0)
        return Fail(label, "RIFF file of type '" + ChunkName(b + 8) + "', not WAVE");
    const uint64_t riffSize = U32(b + 4);
    if (riffSize < 4) return Fail(label, "RIFF size " + std::to_string(riffSize) + " is too small");
    if (riffSize + 8 > size)
        return Fail(label, "RIFF size " + std::to_string(riffSize) + " runs past the end of the file (" +
                               std::to_string(size) + " bytes)");
    const uint64_t end = riffSize + 8;

    Format fmt;
    bool haveFmt = false;
    const uint8_t* data = nullptr;
    uint64_t dataSize = 0;
    uint64_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* chunk = b + pos;
        const std::string id = ChunkName(chunk);
        const uint64_t chunkSize = U32(chunk + 4);
        const uint64_t body = pos + 8;
        if (chunkSize > end - body)
            return Fail(label, "chunk '" + id + "' of " + std::to_string(chunkSize) + " bytes at offset " +
                                   std::to_string(pos) + " runs past the end of the file");
        const uint8_t* p = b + body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (haveFmt) return Fail(label, "more than one fmt chunk");
            if (chunkSize < 16)
                return Fail(label, "fmt chunk too short (" + std::to_string(chunkSize) + " bytes)");
            fmt.tag = U16(p);
            fmt.channels = U16(p + 2);
            fmt.sampleRate = U32(p + 4);
            fmt.blockAlign = U16(p + 12);
            fmt.bits = U16(p + 14);
            if (fmt.tag == FORMAT_EXTENSIBLE) {
                if (chunkSize < 40 || U16(p + 16) < 22)
                    return Fail(label,
                                "extensible fmt chunk too short (" + std::to_string(chunkSize) + " bytes)");
                if (std::memcmp(p + 26, SUBFORMAT_TAIL.data(), SUBFORMAT_TAIL.size()) != 0)
                    return Fail(label, "unsupported format: unknown extensible sub-format");
                fmt.tag = U16(p + 24);
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFmt) return Fail(label, "data chunk comes before the fmt chunk");
            if (data != nullptr) return Fail(label, "more than one data chunk");
            data = p;
            dataSize = chunkSize;
        }
        // Chunks are word aligned; a missing pad byte after the last chunk is tolerated.
        pos = body + chunkSize + (chunkSize & 1);
    }

    if (!haveFmt) return Fail(label, "no fmt chunk");
    if (data == nullptr) return Fail(label, "no data chunk");
    if (fmt.channels == 0) return Fail(label, "zero channels");
    if (fmt.channels > 2)
        return Fail(label, std::to_string(fmt.channels) + " channels (only mono and stereo are supported)");
    if (fmt.sampleRate < MIN_SAMPLE_RATE || fmt.sampleRate > MAX_SAMPLE_RATE)
        return Fail(label, "sample rate " + std::to_string(fmt.sampleRate) + " Hz is out of range (" +
                               std::to_string(MIN_SAMPLE_RATE) + ".." + std::to_string(MAX_SAMPLE_RATE) +
                               ")");
    const bool pcmOk =
        fmt.tag == FORMAT_PCM && (fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32);
    const bool floatOk = fmt.tag == FORMAT_FLOAT && fmt.bits == 32;
    if (!pcmOk && !floatOk) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "0x%04X", fmt.tag);
        return Fail(label, std::string("unsupported format: tag ") + tag + ", " + std::to_string(fmt.bits) +
                               " bits (supported: integer PCM 8/16/24/32, float 32)");
    }
    const unsigned bytesPerSample = fmt.bits / 8u;
    if (fmt.blockAlign != fmt.channels * bytesPerSample)
        return Fail(label, "block align " + std::to_string(fmt.blockAlign) + " does not match " +
                               std::to_string(fmt.channels) + " channel(s) of " + std::to_string(fmt.bits) +
                               " bits");
    if (dataSize == 0) return Fail(label, "data chunk holds no samples");
    if (dataSize % fmt.blockAlign != 0)
        return Fail(label, "data size " + std::to_string(dataSize) + " is not a whole number of " +
                               std::to_string(fmt.blockAlign) + "-byte frames");

    const uint64_t sampleCount = dataSize / bytesPerSample;
    std::vector<float> samples(static_cast<size_t>(sampleCount));
    for (uint64_t i = 0; i < sampleCount; ++i) samples[i] = DecodeSample(data + i * bytesPerSample, fmt);

    WavLoadResult r;
    r.clip = std::make_shared<const AudioClip>(std::move(clipName), std::move(samples),
                                               static_cast<int>(fmt.sampleRate), fmt.channels);
    return r;
}

WavLoadResult WavLoader::Load(const std::filesystem::path& file, std::string clipName) {
    const std::string label = file.string();
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return Fail(label, "not found");
    if (!std::filesystem::is_regular_file(status)) return Fail(label, "not a regular file");
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return Fail(label, "cannot read its size: " + ec.message());
    if (size > MAX_FILE_BYTES)
        return Fail(label, "too large (" + std::to_string(size) + " bytes, at most " +
                               std::to_string(MAX_FILE_BYTES) + ")");

    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(label, "cannot be opened");
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The file may have shrunk since its size was read: decode what was really read.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return Decode(bytes, label, std::move(clipName));
}
