/*
 * Checks the WAV loader through its three ways in: Decode for bytes in memory, Load for a file
 * read whole, and Open for a file to be streamed. Most inputs are built with the helpers in
 * wav_bytes.h, then left intact or broken in one place. A good input must give a clip with the
 * expected samples and properties, and a bad one an error that names the file and the fault. The
 * last tests go further, cutting a file at every length and flipping random bits.
 */
#include "platform/audio/wav_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "support/temp_dir.h"
#include "wav_bytes.h"

namespace {

// Truncates, so a short file written over a longer one leaves no old bytes behind; the malformed
// cases reuse one path. Binary mode stops newline translation from altering sample bytes.
void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// No file is touched: "test.wav" is just the name that errors should quote, and "clip" the name
// the clip gets.
WavLoadResult DecodeBytes(const std::vector<uint8_t>& bytes) {
    return WavLoader::Decode(bytes, "test.wav", "clip");
}

// The size check returns early, so the loop cannot index past a clip that came out too short. The
// tolerance of 1e-6 is far below one 16-bit step, which is about 3.1e-5.
void ExpectSamples(const AudioClip& clip, const std::vector<float>& expected) {
    const std::vector<float> samples = SamplesOf(clip);
    ASSERT_EQ(samples.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(samples[i], expected[i], 1e-6) << "sample " << i;
}

}  // namespace

TEST(WavLoader, DecodesEveryIntegerWidthAndFloat) {
    struct Case {
        const char* name;
        WavFormat format;
        std::vector<uint8_t> data;
        std::vector<float> expected;
    };
    // Little-endian triples: 0x800000 is -8388608 and gives -1, 0x7FFFFF is the largest positive
    // value, 0x400000 gives 0.5, and the last is zero.
    std::vector<uint8_t> pcm24 = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};
    std::vector<uint8_t> pcm32;
    // The lowest 32-bit value, -2^31, gives -1, and 2^30 gives 0.5.
    PutLe(pcm32, 0x80000000u, 4);
    PutLe(pcm32, 0x40000000u, 4);
    // Integers are divided by the size of the negative full scale, so the lowest value gives
    // exactly -1 and the highest stays just under 1. For 8-bit, 128 is taken off first: 64 gives
    // -64 / 128 = -0.5. In the extensible cases the -1 asks for the computed block align, and the
    // last number is the sub-format, 1 for integer and 3 for float.
    const Case cases[] = {
        {"8-bit is unsigned", {1, 1, 8000, 8}, {0, 128, 255, 64}, {-1.0f, 0.0f, 127 / 128.0f, -0.5f}},
        {"16-bit",
         {1, 1, 44100, 16},
         Pcm16({-32768, 0, 32767, 16384}),
         {-1.0f, 0.0f, 32767 / 32768.0f, 0.5f}},
        {"24-bit stereo", {1, 2, 48000, 24}, pcm24, {-1.0f, 8388607 / 8388608.0f, 0.5f, 0.0f}},
        {"32-bit integer", {1, 1, 22050, 32}, pcm32, {-1.0f, 0.5f}},
        {"32-bit float stereo",
         {3, 2, 48000, 32},
         Float32({0.25f, -0.75f, 1.0f, -1.0f}),
         {0.25f, -0.75f, 1.0f, -1.0f}},
        {"extensible 16-bit", {0xFFFE, 2, 48000, 16, -1, 1}, Pcm16({16384, -16384}), {0.5f, -0.5f}},
        {"extensible float", {0xFFFE, 1, 48000, 32, -1, 3}, Float32({0.125f}), {0.125f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavLoadResult r = DecodeBytes(MakeWav(c.format, c.data));
        ASSERT_TRUE(r) << r.error;
        EXPECT_EQ(r.clip->Channels(), c.format.channels);
        EXPECT_EQ(r.clip->SampleRate(), static_cast<int>(c.format.sampleRate));
        // The expected list is interleaved, so four stereo samples are two frames.
        EXPECT_EQ(r.clip->Frames(), static_cast<int64_t>(c.expected.size() / c.format.channels));
        EXPECT_EQ(r.clip->Name(), "clip");
        ExpectSamples(*r.clip, c.expected);
    }
}

TEST(WavLoader, LengthIsFramesOverRate) {
    // 8000 stereo samples are 4000 frames, which at 8000 Hz last 0.5 seconds. Counting samples
    // instead of frames would give 1.
    WavLoadResult r = DecodeBytes(MakeWav({1, 2, 8000, 16}, Pcm16(std::vector<int16_t>(2 * 4000, 0))));
    ASSERT_TRUE(r) << r.error;
    EXPECT_FLOAT_EQ(r.clip->Length(), 0.5f);
}

TEST(WavLoader, SkipsUnknownChunksIncludingOddSizedOnes) {
    std::vector<uint8_t> chunks;
    // The size field says 5 and does not count the pad byte. A reader that skipped just 5 bytes
    // would look for the next chunk one byte early and miss the fmt chunk.
    PutChunk(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'});  // 5 bytes: one pad byte follows
    PutChunk(chunks, "fmt ", FmtBody({1, 1, 48000, 16}));
    PutChunk(chunks, "fact", {1, 0, 0, 0});
    PutChunk(chunks, "data", Pcm16({100, -100}));
    // A chunk after the data, again with an odd size, must neither disturb the samples already
    // found nor be taken for a fault.
    PutChunk(chunks, "cue ", {0, 0, 0});
    WavLoadResult r = DecodeBytes(Riff(chunks));
    ASSERT_TRUE(r) << r.error;
    ExpectSamples(*r.clip, {100 / 32768.0f, -100 / 32768.0f});
}

TEST(WavLoader, NonFiniteFloatSamplesBecomeSilence) {
    const float inf = std::numeric_limits<float>::infinity();
    // A NaN or infinity let through would spoil everything it is mixed with, so each becomes 0,
    // while the valid sample next to them keeps its value.
    WavLoadResult r = DecodeBytes(
        MakeWav({3, 1, 48000, 32}, Float32({std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.5f})));
    ASSERT_TRUE(r) << r.error;
    ExpectSamples(*r.clip, {0.0f, 0.0f, 0.0f, 0.5f});
}

TEST(WavLoader, RejectsMalformedFilesWithTheFileAndTheFault) {
    const std::vector<uint8_t> good = MakeWav({1, 1, 48000, 16}, Pcm16({1, 2, 3, 4}));
    // Offsets in `good`: RIFF size at 4, fmt chunk at 12 (its body at 20), data chunk at 36.
    auto patch32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    auto patch16 = [](std::vector<uint8_t> b, size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
        return b;
    };
    // Writes correct chunk and RIFF sizes around any list of chunks, so that the order, number or
    // content of the chunks is the only thing wrong.
    auto chunksOf = [](std::initializer_list<std::pair<const char*, std::vector<uint8_t>>> list) {
        std::vector<uint8_t> chunks;
        for (auto& [id, body] : list) PutChunk(chunks, id, body);
        return Riff(chunks);
    };
    std::vector<uint8_t> shortFmt = FmtBody({1, 1, 48000, 16});
    // Leaves out the last two of the 16 bytes, which hold the bits per sample.
    shortFmt.resize(14);
    std::vector<uint8_t> extensibleShort = FmtBody({0xFFFE, 1, 48000, 16});
    // Cuts the 40-byte body just before the sub-format, which starts at byte 24.
    extensibleShort.resize(24);
    std::vector<uint8_t> unknownGuid = FmtBody({0xFFFE, 1, 48000, 16});
    // Byte 30 lies in the fixed tail of the GUID, after the sub-format tag in bytes 24 and 25. The
    // tag still says integer PCM, so a loader that looked at nothing else would accept it.
    unknownGuid[30] ^= 0xFF;
    std::vector<uint8_t> riffx = good;
    riffx[3] = 'X';

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // A piece of the expected message. Matching it shows that the file was refused for the
        // intended reason and not for some other fault.
        const char* fault;
    };
    // `good` is 52 bytes long with a RIFF size of 44 and 8 bytes of data. A data size of 9 is
    // therefore one byte too many, and a RIFF size of 52 claims 60 bytes. Sizes of 0xFFFFFFFF
    // catch bounds checks that add in 32 bits and wrap round. Zero channels, ADPCM and 12-bit give
    // their block align outright, because channels * bits / 8 would come to 0, 0 and 1. The
    // partial frame has 6 bytes where a stereo frame takes 4.
    const Case cases[] = {
        {"empty file", {}, "too short"},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 11), "too short"},
        {"not RIFF", patch32(good, 0, 0x46464952u + 1), "not a RIFF file"},
        {"big-endian RIFX", riffx, "RIFX"},
        {"not WAVE", patch32(good, 8, 0x49564141u), "not WAVE"},
        {"RIFF size too small", patch32(good, 4, 2), "too small"},
        {"RIFF size past the end", patch32(good, 4, static_cast<uint32_t>(good.size())),
         "past the end of the file"},
        {"RIFF size at the maximum", patch32(good, 4, 0xFFFFFFFFu), "past the end of the file"},
        {"data size past the end", patch32(good, 40, 9), "runs past the end"},
        {"data size at the maximum", patch32(good, 40, 0xFFFFFFFFu), "runs past the end"},
        {"fmt size past the end", patch32(good, 16, 1000), "runs past the end"},
        {"fmt chunk too short", chunksOf({{"fmt ", shortFmt}, {"data", Pcm16({1})}}), "fmt chunk too short"},
        {"extensible fmt too short", chunksOf({{"fmt ", extensibleShort}, {"data", Pcm16({1})}}),
         "too short"},
        {"unknown extensible GUID", chunksOf({{"fmt ", unknownGuid}, {"data", Pcm16({1})}}), "sub-format"},
        {"zero channels", MakeWav({1, 0, 48000, 16, 2}, Pcm16({1, 2})), "zero channels"},
        {"three channels", MakeWav({1, 3, 48000, 16}, Pcm16({1, 2, 3})), "3 channels"},
        {"zero sample rate", MakeWav({1, 1, 0, 16}, Pcm16({1})), "sample rate 0 Hz"},
        {"absurd sample rate", MakeWav({1, 1, 4000000000u, 16}, Pcm16({1})), "out of range"},
        {"ADPCM", MakeWav({2, 1, 48000, 4, 1}, {0x12, 0x34}), "unsupported format: tag 0x0002"},
        {"12-bit PCM", MakeWav({1, 1, 48000, 12, 2}, Pcm16({1})), "unsupported format"},
        {"64-bit float", MakeWav({3, 1, 48000, 64}, std::vector<uint8_t>(8, 0)), "unsupported format"},
        {"extensible ADPCM", MakeWav({0xFFFE, 1, 48000, 16, -1, 2}, Pcm16({1})), "unsupported format"},
        {"block align mismatch", patch16(good, 32, 4), "block align 4"},
        {"partial frame", MakeWav({1, 2, 48000, 16}, Pcm16({1, 2, 3})), "whole number"},
        {"empty data", MakeWav({1, 1, 48000, 16}, {}), "no samples"},
        {"no fmt chunk", chunksOf({{"LIST", {1, 2}}}), "no fmt chunk"},
        {"data before fmt", chunksOf({{"data", Pcm16({1})}, {"fmt ", FmtBody({1, 1, 48000, 16})}}),
         "before the fmt"},
        {"no chunks at all", chunksOf({}), "no fmt chunk"},
        {"no data chunk", chunksOf({{"fmt ", FmtBody({1, 1, 48000, 16})}}), "no data chunk"},
        {"two fmt chunks",
         chunksOf({{"fmt ", FmtBody({1, 1, 48000, 16})},
                   {"fmt ", FmtBody({1, 1, 48000, 16})},
                   {"data", Pcm16({1})}}),
         "more than one fmt"},
        {"two data chunks",
         chunksOf({{"fmt ", FmtBody({1, 1, 48000, 16})}, {"data", Pcm16({1})}, {"data", Pcm16({1})}}),
         "more than one data"},
    };
    TempDir dir;
    const std::filesystem::path file = dir / "bad.wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavLoadResult r = DecodeBytes(c.bytes);
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find("'test.wav'"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.fault), std::string::npos) << r.error;
        // Read from a file, to memory or to stream, the same file fails for the same reason.
        WriteFile(file, c.bytes);
        // Open must find these faults at once, without waiting for the stream to be played. The
        // message must now hold the real path in place of the label given to Decode.
        for (const WavLoadResult& fromFile : {WavLoader::Load(file, "bad"), WavLoader::Open(file, "bad")}) {
            EXPECT_FALSE(fromFile);
            EXPECT_NE(fromFile.error.find(file.string()), std::string::npos) << fromFile.error;
            EXPECT_NE(fromFile.error.find(c.fault), std::string::npos) << fromFile.error;
        }
    }
}

TEST(WavLoader, SixteenBitStaysAsLoadedAndStreamedClipsHoldNoSamples) {
    TempDir dir;
    struct Case {
        const char* name;
        WavFormat format;
        std::vector<uint8_t> data;
        size_t bytesInMemory;
    };
    // SampleBytes counts what is held in memory, not the size in the file: three 8-bit samples
    // take 6 bytes after widening, while 16-bit and float samples keep their size.
    const Case cases[] = {
        {"16-bit stereo", {1, 2, 44100, 16}, Pcm16({1, -2, 3, -4, 5, -6}), 6 * sizeof(int16_t)},
        {"8-bit widened to 16", {1, 1, 8000, 8}, {0, 128, 255}, 3 * sizeof(int16_t)},
        {"float", {3, 1, 48000, 32}, Float32({0.5f, -0.25f}), 2 * sizeof(float)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> bytes = MakeWav(c.format, c.data);
        WriteFile(dir / "clip.wav", bytes);
        WavLoadResult loaded = WavLoader::Load(dir / "clip.wav", "clip");
        ASSERT_TRUE(loaded) << loaded.error;
        EXPECT_EQ(loaded.clip->SampleBytes(), c.bytesInMemory);
        EXPECT_FALSE(loaded.clip->Streamed());
        // Load and Decode must agree on the samples, whichever way the bytes came in.
        ExpectSamples(*loaded.clip, SamplesOf(*DecodeBytes(bytes).clip));

        WavLoadResult opened = WavLoader::Open(dir / "clip.wav", "clip");
        ASSERT_TRUE(opened) << opened.error;
        EXPECT_TRUE(opened.clip->Streamed());
        // A streamed clip knows its length, rate and channels from the header but holds no samples
        // itself.
        EXPECT_EQ(opened.clip->SampleBytes(), 0u);
        EXPECT_EQ(opened.clip->Frames(), loaded.clip->Frames());
        EXPECT_EQ(opened.clip->SampleRate(), loaded.clip->SampleRate());
        EXPECT_EQ(opened.clip->Channels(), loaded.clip->Channels());
        // The samples start after the 12-byte RIFF header, the fmt chunk of 8 + 16 bytes and the
        // 8-byte data header: 12 + 24 + 8 = 44.
        EXPECT_EQ(opened.clip->Source().dataOffset, 44u);
    }
}

TEST(WavLoader, EveryTruncationOfAGoodFileIsRejected) {
    std::vector<uint8_t> chunks;
    // An extensible fmt chunk and an odd-sized LIST make the cuts fall in many kinds of places:
    // inside headers, the GUID, a pad byte and the samples.
    PutChunk(chunks, "fmt ", FmtBody({0xFFFE, 2, 44100, 16}));
    PutChunk(chunks, "LIST", {'a', 'b', 'c'});
    PutChunk(chunks, "data", Pcm16({1, -1, 2, -2, 3, -3}));
    const std::vector<uint8_t> good = Riff(chunks);
    // The whole file must be accepted first, otherwise the rejections below would prove nothing
    // about the cuts.
    ASSERT_TRUE(DecodeBytes(good));
    // Stops one short of the full size, so each cut lacks at least one byte that the RIFF size
    // still promises.
    for (size_t n = 0; n < good.size(); ++n) {
        // An exact-size copy, so a read past its end is a heap overflow the sanitizer reports.
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        WavLoadResult r = DecodeBytes(cut);
        EXPECT_FALSE(r) << "accepted a file cut to " << n << " of " << good.size() << " bytes";
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(WavLoader, SurvivesRandomBitFlips) {
    const std::vector<uint8_t> good =
        MakeWav({3, 2, 48000, 32}, Float32({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
    // The seed is fixed and the generator's sequence is set by the standard, so a failing round
    // comes up again on the next run.
    std::mt19937 rng(1234);
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        // One to four flips. Two may hit the same bit and cancel out, so an unchanged file is a
        // possible input.
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < flips; ++f)
            bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        WavLoadResult r = DecodeBytes(bytes);
        // A refusal is a fine outcome for a damaged file, as long as it says why.
        if (!r) {
            EXPECT_FALSE(r.error.empty());
            continue;
        }
        ++accepted;
        const AudioClip& clip = *r.clip;
        // A flip in an exponent can turn a sample into NaN or infinity, which the loader must have
        // replaced. Walking all the samples also checks that the clip really holds the frames and
        // channels it reports.
        for (float s : SamplesOf(clip)) ASSERT_TRUE(std::isfinite(s));
    }
    // Flips inside the sample bytes keep the file valid: the fuzzing reached the decoder.
    EXPECT_GT(accepted, 0);
}

TEST(WavLoader, LoadReadsFilesAndNamesMissingOnes) {
    TempDir dir;
    const std::vector<uint8_t> bytes = MakeWav({1, 1, 48000, 16}, Pcm16({8192, -8192}));
    {
        std::ofstream f(dir / "beep.wav", std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // 8192 / 32768 = 0.25, so the two samples come back as 0.25 and -0.25.
    WavLoadResult ok = WavLoader::Load(dir / "beep.wav", "beep");
    ASSERT_TRUE(ok) << ok.error;
    ExpectSamples(*ok.clip, {0.25f, -0.25f});

    WavLoadResult missing = WavLoader::Load(dir / "nope.wav", "nope");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find((dir / "nope.wav").string()), std::string::npos) << missing.error;
    EXPECT_NE(missing.error.find("not found"), std::string::npos) << missing.error;

    // A directory does exist, so it needs its own message instead of "not found".
    WavLoadResult folder = WavLoader::Load(dir.Path(), "dir");
    EXPECT_FALSE(folder);
    EXPECT_NE(folder.error.find("not a regular file"), std::string::npos) << folder.error;
}
