/*
 * Turns a compressed Ogg Vorbis file into one 16-bit clip held in memory. Load checks the file's
 * type and size, reads it whole and passes the bytes to Decode, which opens them with stb_vorbis,
 * checks the header and pulls samples chunk by chunk until the decoder gives no more. Refusals go
 * through Fail, and the clip is made only after the last check, so a result holds either a clip or
 * an error.
 */
#include "platform/audio/vorbis_loader.h"

#include <fstream>
#include <limits>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/audio/audio_clip.h"

// stb_vorbis compiled here only, with its pulling decoder kept and stdio left out.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

namespace {

// Leaves clip null, which is what makes the result test false for the caller.
WavLoadResult Fail(std::string_view label, const std::string& problem) {
    WavLoadResult r;
    r.error = std::string(label) + ": " + problem;
    return r;
}

// Lets unique_ptr close the decoder on each early return of Decode.
struct VorbisCloser {
    void operator()(stb_vorbis* v) const { stb_vorbis_close(v); }
};

}  // namespace

WavLoadResult VorbisLoader::Decode(std::span<const uint8_t> bytes, std::string_view label,
                                   std::string clipName) {
    // stb_vorbis takes the length as an int, so a larger span must be refused before the cast
    // below.
    if (bytes.size() > std::numeric_limits<int>::max()) return Fail(label, "is too large");
    int openError = 0;
    // The decoder reads straight from the caller's bytes, which must stay in place until v closes
    // it.
    std::unique_ptr<stb_vorbis, VorbisCloser> v(
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &openError, nullptr));
    if (!v)
        return Fail(label,
                    "is not a whole Ogg Vorbis stream (stb_vorbis error " + std::to_string(openError) + ")");
    const stb_vorbis_info info = stb_vorbis_get_info(v.get());
    if (info.channels != 1 && info.channels != 2)
        return Fail(label, "has " + std::to_string(info.channels) + " channels; only mono and stereo play");
    if (info.sample_rate < WavLoader::MIN_SAMPLE_RATE || info.sample_rate > WavLoader::MAX_SAMPLE_RATE)
        return Fail(label, "has a sample rate of " + std::to_string(info.sample_rate) + " Hz");
    // The length the stream claims sizes the buffer, bounded; the decode below is what counts.
    const unsigned claimed = stb_vorbis_stream_length_in_samples(v.get());
    // Counted in frames, not samples: 600 s at 44100 Hz allows 26460000 frames, mono or stereo.
    const double maxFrames = MAX_SECONDS * info.sample_rate;
    if (claimed > maxFrames)
        return Fail(label, "claims " + std::to_string(claimed) + " frames, more than " +
                               std::to_string(static_cast<int>(MAX_SECONDS)) + " s");
    const int channels = info.channels;
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(claimed) * static_cast<size_t>(channels));
    constexpr int kChunkFrames = 4096;
    std::vector<short> chunk(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(channels));
    for (;;) {
        // The buffer length goes in as shorts, but the count comes back as frames (samples per
        // channel): a full stereo chunk is 8192 shorts and returns at most 4096, hence the
        // multiplication by channels when appending.
        const int frames = stb_vorbis_get_samples_short_interleaved(v.get(), channels, chunk.data(),
                                                                    static_cast<int>(chunk.size()));
        if (frames <= 0) break;
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + frames * channels);
        // The claimed length may be too low or 0, so the real output is bounded as well; the
        // buffer passes the limit by at most one chunk before this stops it.
        if (static_cast<double>(samples.size()) / channels > maxFrames)
            return Fail(label,
                        "decodes to more than " + std::to_string(static_cast<int>(MAX_SECONDS)) + " s");
    }
    // A stream cut short ends the decode early; the pages lost are a damaged file, not silence.
    if (const int error = stb_vorbis_get_error(v.get());
        error != VORBIS__no_error && error != VORBIS_need_more_data)
        return Fail(label, "is damaged (stb_vorbis error " + std::to_string(error) + ")");
    if (samples.empty()) return Fail(label, "holds no samples");
    // A claim of 0 gives nothing to compare with and is let through. Otherwise 80000 stereo
    // samples are 40000 frames, and a claim of 44100 is refused; decoding more than claimed is
    // accepted.
    if (claimed > 0 && samples.size() / static_cast<size_t>(channels) < claimed)
        return Fail(label, "ends after " + std::to_string(samples.size() / static_cast<size_t>(channels)) +
                               " of the " + std::to_string(claimed) + " frames it claims");
    WavLoadResult r;
    r.clip = std::make_shared<const AudioClip>(std::move(clipName), std::move(samples),
                                               static_cast<int>(info.sample_rate), channels);
    return r;
}

WavLoadResult VorbisLoader::Load(const std::filesystem::path& file, std::string clipName) {
    const std::string label = file.string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return Fail(label, "is missing or not a file");
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return Fail(label, "cannot be read (" + ec.message() + ")");
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > MAX_FILE_BYTES)
        return Fail(label, "is larger than " + std::to_string(MAX_FILE_BYTES) + " bytes");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(label, "cannot be opened");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return Fail(label, "ended before its size (the file changed while read)");
    return Decode(bytes, label, std::move(clipName));
}
