/*
 * Turns RIFF/WAVE data into audio clips. Parse walks the chunks through a ReadAt function, so the
 * same checks serve bytes in memory and files on disk, and fills a Layout saying where the samples
 * lie and how they are encoded. Decode and Load then make an in-memory clip of them, while Open
 * passes their position to a streamed clip. Files must pass CheckFile before they are opened.
 * Faults travel as strings, empty for none, until Fail wraps them in a result without a clip.
 */
#include "platform/audio/wav_loader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

namespace {

constexpr uint16_t FORMAT_PCM = 0x0001;
constexpr uint16_t FORMAT_FLOAT = 0x0003;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
// Bytes 2..15 shared by every KSDATAFORMAT_SUBTYPE GUID; the first two bytes carry the format tag.
constexpr std::array<uint8_t, 14> SUBFORMAT_TAIL = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                    0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Assembles the value byte by byte, so it is right on hosts of either byte order and at unaligned
// addresses: 0x44 0xAC gives 0xAC44, or 44100.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened to unsigned before its shift; as an int, a top byte of 0x80 or more would
// be shifted into the sign bit.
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

// Fields of the fmt chunk in host byte order. For an extensible file, tag ends up holding the tag
// of the sub-format, so later checks need not tell the two kinds apart.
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

}  // namespace

namespace {

// Reads n bytes at an offset of the file into dst; false when they are not all there.
using ReadAt = std::function<bool(uint64_t offset, size_t n, uint8_t* dst)>;

struct Layout {
    Format fmt;
    PcmEncoding encoding = PcmEncoding::S16;
    uint64_t dataOffset = 0;
    uint64_t dataSize = 0;
    // Valid only for a layout that Parse accepted, since blockAlign is 0 before that. 176400 data
    // bytes of 16-bit stereo, at 4 bytes a frame, make 44100 frames.
    int64_t Frames() const { return static_cast<int64_t>(dataSize / fmt.blockAlign); }
};

// Walks the chunks of a file of `size` bytes and checks everything but the sample values, so a
// bad file is refused before a single sample is read. Returns the fault, or empty.
std::string Parse(uint64_t size, const ReadAt& readAt, Layout& out) {
    uint8_t head[12];
    if (size < 12 || !readAt(0, 12, head))
        return "too short for a RIFF header (" + std::to_string(size) + " bytes)";
    const uint8_t* b = head;
    if (std::memcmp(b, "RIFX", 4) == 0) return "big-endian RIFX files are not supported";
    if (std::memcmp(b, "RIFF", 4) != 0) return "not a RIFF file";
    if (std::memcmp(b + 8, "WAVE", 4) != 0) return "RIFF file of type '" + ChunkName(b + 8) + "', not WAVE";
    // Counts the bytes after the first 8, hence at least 4 for the "WAVE" type. Held in 64 bits so
    // that adding 8 to a size near 4 GiB cannot wrap around.
    const uint64_t riffSize = U32(b + 4);
    if (riffSize < 4) return "RIFF size " + std::to_string(riffSize) + " is too small";
    if (riffSize + 8 > size)
        return "RIFF size " + std::to_string(riffSize) + " runs past the end of the file (" +
               std::to_string(size) + " bytes)";
    // Chunks are looked for only up to here; bytes that follow the RIFF data in a longer file are
    // ignored.
    const uint64_t end = riffSize + 8;

    Format& fmt = out.fmt;
    bool haveFmt = false;
    bool haveData = false;
    uint64_t pos = 12;
    // A tail of fewer than 8 bytes cannot hold a chunk header and is skipped without complaint.
    while (pos + 8 <= end) {
        uint8_t chunk[8];
        if (!readAt(pos, 8, chunk)) return "cannot read the chunk at offset " + std::to_string(pos);
        const std::string id = ChunkName(chunk);
        const uint64_t chunkSize = U32(chunk + 4);
        // The next chunk starts after the body, rounded up to an even size: a 5-byte chunk at
        // offset 12 has its body at 20 and its successor at 26.
        const uint64_t body = pos + 8;
        // The loop condition keeps body at or below end, so the subtraction cannot wrap, whatever
        // size the chunk claims.
        if (chunkSize > end - body)
            return "chunk '" + id + "' of " + std::to_string(chunkSize) + " bytes at offset " +
                   std::to_string(pos) + " runs past the end of the file";
        // Compared on the raw bytes, not on id, in which unprintable characters have been
        // replaced. Chunks other than fmt and data are stepped over.
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (haveFmt) return "more than one fmt chunk";
            if (chunkSize < 16) return "fmt chunk too short (" + std::to_string(chunkSize) + " bytes)";
            // Room for the extensible form, the longest one understood. A shorter chunk leaves the
            // rest zero; anything beyond 40 bytes is left unread.
            std::array<uint8_t, 40> p{};
            if (!readAt(body, static_cast<size_t>(std::min<uint64_t>(chunkSize, p.size())), p.data()))
                return "cannot read the fmt chunk";
            fmt.tag = U16(p.data());
            fmt.channels = U16(p.data() + 2);
            fmt.sampleRate = U32(p.data() + 4);
            fmt.blockAlign = U16(p.data() + 12);
            fmt.bits = U16(p.data() + 14);
            if (fmt.tag == FORMAT_EXTENSIBLE) {
                // The 16 basic bytes, a 2-byte extension size and an extension of 22 bytes add up
                // to the 40 needed here.
                if (chunkSize < 40 || U16(p.data() + 16) < 22)
                    return "extensible fmt chunk too short (" + std::to_string(chunkSize) + " bytes)";
                // The sub-format GUID starts at byte 24: its first two bytes are the real format
                // tag, and the 14 from byte 26 must match the common tail for that tag to mean
                // anything.
                if (std::memcmp(p.data() + 26, SUBFORMAT_TAIL.data(), SUBFORMAT_TAIL.size()) != 0)
                    return "unsupported format: unknown extensible sub-format";
                fmt.tag = U16(p.data() + 24);
            }
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFmt) return "data chunk comes before the fmt chunk";
            if (haveData) return "more than one data chunk";
            haveData = true;
            out.dataOffset = body;
            out.dataSize = chunkSize;
        }
        // Chunks are word aligned; a missing pad byte after the last chunk is tolerated.
        pos = body + chunkSize + (chunkSize & 1);
    }

    if (!haveFmt) return "no fmt chunk";
    if (!haveData) return "no data chunk";
    if (fmt.channels == 0) return "zero channels";
    if (fmt.channels > 2)
        return std::to_string(fmt.channels) + " channels (only mono and stereo are supported)";
    if (fmt.sampleRate < WavLoader::MIN_SAMPLE_RATE || fmt.sampleRate > WavLoader::MAX_SAMPLE_RATE)
        return "sample rate " + std::to_string(fmt.sampleRate) + " Hz is out of range (" +
               std::to_string(WavLoader::MIN_SAMPLE_RATE) + ".." +
               std::to_string(WavLoader::MAX_SAMPLE_RATE) + ")";
    // The tag and the bit count must agree as a pair: 32 bits may be integer or float, so neither
    // decides the encoding alone.
    const bool pcmOk =
        fmt.tag == FORMAT_PCM && (fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32);
    const bool floatOk = fmt.tag == FORMAT_FLOAT && fmt.bits == 32;
    if (!pcmOk && !floatOk) {
        char tag[8];
        std::snprintf(tag, sizeof tag, "0x%04X", fmt.tag);
        return std::string("unsupported format: tag ") + tag + ", " + std::to_string(fmt.bits) +
               " bits (supported: integer PCM 8/16/24/32, float 32)";
    }
    // Exact, as only 8, 16, 24 and 32 bits get this far. For 16-bit stereo the block align must
    // then be 2 * 2 = 4.
    const unsigned bytesPerSample = fmt.bits / 8u;
    if (fmt.blockAlign != fmt.channels * bytesPerSample)
        return "block align " + std::to_string(fmt.blockAlign) + " does not match " +
               std::to_string(fmt.channels) + " channel(s) of " + std::to_string(fmt.bits) + " bits";
    if (out.dataSize == 0) return "data chunk holds no samples";
    // The block align check above has ruled out 0, so this cannot divide by zero. A partial last
    // frame is refused rather than cut off.
    if (out.dataSize % fmt.blockAlign != 0)
        return "data size " + std::to_string(out.dataSize) + " is not a whole number of " +
               std::to_string(fmt.blockAlign) + "-byte frames";
    out.encoding = floatOk          ? PcmEncoding::F32
                   : fmt.bits == 8  ? PcmEncoding::U8
                   : fmt.bits == 16 ? PcmEncoding::S16
                   : fmt.bits == 24 ? PcmEncoding::S24
                                    : PcmEncoding::S32;
    return {};
}

// The samples of a validated layout in memory: 16-bit (and 8-bit, widened exactly) as they are,
// wider integers and float converted once.
WavLoadResult Build(const Layout& layout, const uint8_t* data, std::string clipName) {
    // Counts single samples, not frames: one second of stereo at 48000 Hz makes 96000.
    const size_t count =
        static_cast<size_t>(layout.dataSize / static_cast<unsigned>(BytesPerSample(layout.encoding)));
    const int rate = static_cast<int>(layout.fmt.sampleRate);
    const int channels = layout.fmt.channels;
    WavLoadResult r;
    // Both encodings fit int16_t without loss. For 8-bit data, whose silence is 128, byte 0
    // becomes -32768, 128 becomes 0 and 255 becomes 32512.
    if (layout.encoding == PcmEncoding::S16 || layout.encoding == PcmEncoding::U8) {
        std::vector<int16_t> samples(count);
        if (layout.encoding == PcmEncoding::S16) {
            if constexpr (std::endian::native == std::endian::little) {
                std::memcpy(samples.data(), data, count * sizeof(int16_t));
            } else {
                for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(U16(data + 2 * i));
            }
        } else {
            // (v - 128) / 128 and (v - 128) * 256 / 32768 are the same float.
            for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((data[i] - 128) * 256);
        }
        r.clip = std::make_shared<const AudioClip>(std::move(clipName), std::move(samples), rate, channels);
        return r;
    }
    // Left for 24-bit and 32-bit integers and for float, which would lose precision as int16_t.
    std::vector<float> samples(count);
    DecodePcmSamples(data, layout.encoding, count, samples.data());
    r.clip = std::make_shared<const AudioClip>(std::move(clipName), std::move(samples), rate, channels);
    return r;
}

// Checks the file's kind and size before anything is read from it.
std::string CheckFile(const std::filesystem::path& file, uintmax_t& size) {
    // The error_code overloads report failure through ec instead of throwing filesystem_error.
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return "not found";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    size = std::filesystem::file_size(file, ec);
    if (ec) return "cannot read its size: " + ec.message();
    // This limit also bounds the buffers Load allocates, since Parse accepts no data chunk larger
    // than the file.
    if (size > WavLoader::MAX_FILE_BYTES)
        return "too large (" + std::to_string(size) + " bytes, at most " +
               std::to_string(WavLoader::MAX_FILE_BYTES) + ")";
    return {};
}

// The returned function keeps a reference to the stream, which must outlive it. Flags are cleared
// first because a short read leaves the stream failed and would block every later seek. A failed
// seek shows up as too few bytes in gcount.
ReadAt FileReader(std::ifstream& in) {
    return [&in](uint64_t offset, size_t n, uint8_t* dst) {
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(n));
        return in.gcount() == static_cast<std::streamsize>(n);
    };
}

}  // namespace

WavLoadResult WavLoader::Decode(std::span<const uint8_t> bytes, std::string_view label,
                                std::string clipName) {
    const ReadAt readAt = [bytes](uint64_t offset, size_t n, uint8_t* dst) {
        // The offset is tested first so that the subtraction cannot wrap; adding offset and n
        // instead could overflow.
        if (offset > bytes.size() || n > bytes.size() - offset) return false;
        std::memcpy(dst, bytes.data() + offset, n);
        return true;
    };
    Layout layout;
    if (std::string fault = Parse(bytes.size(), readAt, layout); !fault.empty()) return Fail(label, fault);
    // Parse has made sure that the whole data chunk lies inside bytes. Build copies the samples,
    // so the caller's buffer is needed only during this call.
    return Build(layout, bytes.data() + layout.dataOffset, std::move(clipName));
}

WavLoadResult WavLoader::Load(const std::filesystem::path& file, std::string clipName) {
    const std::string label = file.string();
    uintmax_t size = 0;
    if (std::string fault = CheckFile(file, size); !fault.empty()) return Fail(label, fault);
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(label, "cannot be opened");
    Layout layout;
    if (std::string fault = Parse(size, FileReader(in), layout); !fault.empty()) return Fail(label, fault);
    const char* shrank = "ended before the end of its data chunk (the file changed while read)";
    if constexpr (std::endian::native == std::endian::little) {
        // 16-bit samples are read straight into the buffer the clip keeps.
        if (layout.encoding == PcmEncoding::S16) {
            // Allocated as int16_t from the start, so the samples are aligned and can be moved
            // into the clip without a second copy.
            std::vector<int16_t> samples(static_cast<size_t>(layout.dataSize / 2));
            if (!FileReader(in)(layout.dataOffset, static_cast<size_t>(layout.dataSize),
                                reinterpret_cast<uint8_t*>(samples.data())))
                return Fail(label, shrank);
            WavLoadResult r;
            r.clip = std::make_shared<const AudioClip>(std::move(clipName), std::move(samples),
                                                       static_cast<int>(layout.fmt.sampleRate),
                                                       layout.fmt.channels);
            return r;
        }
    }
    // The other encodings need converting, so the raw chunk and the converted samples are both in
    // memory until this returns.
    std::vector<uint8_t> data(static_cast<size_t>(layout.dataSize));
    if (!FileReader(in)(layout.dataOffset, data.size(), data.data())) return Fail(label, shrank);
    return Build(layout, data.data(), std::move(clipName));
}

// Runs the same checks as Load, but the stream opened here serves only Parse and closes on return.
// The clip receives the path, data offset, encoding and frame count instead of samples.
WavLoadResult WavLoader::Open(const std::filesystem::path& file, std::string clipName) {
    const std::string label = file.string();
    uintmax_t size = 0;
    if (std::string fault = CheckFile(file, size); !fault.empty()) return Fail(label, fault);
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(label, "cannot be opened");
    Layout layout;
    if (std::string fault = Parse(size, FileReader(in), layout); !fault.empty()) return Fail(label, fault);
    WavLoadResult r;
    r.clip = std::make_shared<const AudioClip>(
        std::move(clipName), StreamedPcm{file, layout.dataOffset, layout.encoding}, layout.Frames(),
        static_cast<int>(layout.fmt.sampleRate), layout.fmt.channels);
    return r;
}
