/*
 * Runs the Vorbis loader on real Ogg files from the fixtures folder and on faulty input written to
 * a temporary one. One test decodes a known tone and checks the clip's format, length and samples
 * against what was encoded. The other feeds in other formats and spoiled copies of that same tone,
 * and expects each to be refused with a message that names the file and the fault.
 */
#include "platform/audio/vorbis_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path FIXTURES = fs::path(UPFLOAT_TEST_FIXTURES) / "audio";

std::vector<uint8_t> Bytes(const fs::path& file) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends in text mode.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// tone_stereo.ogg: 0.25 s at 22050 Hz, a 440 Hz sine at half scale on the left, silence on the
// right (oggenc keeps the exact length).
TEST(VorbisLoader, DecodesWholeStereoClipAsWritten) {
    const WavLoadResult r = VorbisLoader::Load(FIXTURES / "tone_stereo.ogg", "TONE");
    ASSERT_TRUE(r) << r.error;
    const AudioClip& clip = *r.clip;
    EXPECT_EQ(clip.Name(), "TONE");
    EXPECT_EQ(clip.SampleRate(), 22050);
    EXPECT_EQ(clip.Channels(), 2);
    // 0.25 s * 22050 Hz is 5512.5, so 5512 whole frames.
    EXPECT_EQ(clip.Frames(), 5512);
    EXPECT_FALSE(clip.Streamed());
    ASSERT_NE(clip.Pcm16Samples(), nullptr);
    // Vorbis is lossy, so the peaks get a margin: near half scale on the left, and merely below
    // 0.02 on the silent right.
    float leftPeak = 0, rightPeak = 0;
    for (int64_t f = 0; f < clip.Frames(); ++f) {
        leftPeak = std::max(leftPeak, std::fabs(clip.Sample(f, 0)));
        rightPeak = std::max(rightPeak, std::fabs(clip.Sample(f, 1)));
    }
    EXPECT_NEAR(leftPeak, 0.5f, 0.05f);
    EXPECT_LT(rightPeak, 0.02f);
    // A quarter period in (12.5 frames at 440 Hz), the sine is near its crest.
    EXPECT_NEAR(clip.Sample(1000 + 12, 0), 0.5f * std::sin(2 * 3.14159265f * 440 * 1012 / 22050), 0.05f);
}

TEST(VorbisLoader, RefusesWhatItCannotPlayNamingTheFile) {
    TempDir dir;
    const std::vector<uint8_t> good = Bytes(FIXTURES / "tone_stereo.ogg");
    // The copy keeps its length and changes 200 bytes, so the loader has to tell damage from a
    // stream that was cut off.
    std::vector<uint8_t> scrambled = good;
    // Inside the audio page, the last 456 bytes: past the headers and the page's own header.
    for (size_t i = scrambled.size() - 300; i < scrambled.size() - 100; ++i) scrambled[i] ^= 0x5A;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"empty", {}, "not a whole Ogg Vorbis stream"},
        {"a WAV", Bytes(FIXTURES / "beep.wav"), "not a whole Ogg Vorbis stream"},
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
         "not a whole Ogg Vorbis stream"},
        {"scrambled audio", scrambled, "is damaged"},
        {"three channels", Bytes(FIXTURES / "tone_three_channels.ogg"), "3 channels"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / "clip.ogg";
        // The unnamed stream closes at the end of this statement, so the bytes are written out
        // before Load opens the file. Each case overwrites the one before.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        const WavLoadResult r = VorbisLoader::Load(file, "CLIP");
        EXPECT_FALSE(r) << c.what;
        EXPECT_NE(r.error.find(file.string()), std::string::npos) << c.what << ": " << r.error;
        EXPECT_NE(r.error.find(c.fault), std::string::npos) << c.what << ": " << r.error;
    }
    const WavLoadResult missing = VorbisLoader::Load(dir / "none.ogg", "NONE");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("missing"), std::string::npos) << missing.error;
}
