// Streamed clips against the same clips held in memory: what the mixer renders must not tell
// them apart, through resampling, pitch, loops and a ring that wraps many times.

#include "platform/audio/internal/audio_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/audio/internal/audio_mixer.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/wav_loader.h"
#include "platform/device/debug_log.h"
#include "support/temp_dir.h"
#include "wav_bytes.h"

namespace fs = std::filesystem;

namespace {

// Clips stored at this rate need no resampling at pitch 1, so the tests that count frames use
// 48000 Hz files.
constexpr int OUT_RATE = 48000;
constexpr int BLOCK = 512;

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file of `frames` frames whose samples all differ, so a frame read from the wrong place shows.
fs::path WriteSweep(const TempDir& dir, const WavFormat& format, int frames) {
    std::vector<uint8_t> data;
    const int samples = frames * format.channels;
    for (int i = 0; i < samples; ++i) {
        // Odd samples are flipped and scaled by 0.6, so in a stereo file a mix-up of left and
        // right shows as well. The peak of 0.8 stays clear of clipping: in 8 bits it gives 128
        // plus or minus 102, so bytes from 26 to 230.
        const double v = 0.8 * std::sin(i * 0.0137) * (i % 2 == 0 ? 1.0 : -0.6);
        switch (format.bits) {
            case 8:
                data.push_back(static_cast<uint8_t>(128 + std::lround(v * 127)));
                break;
            case 16:
                PutLe(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
                break;
            case 24:
                // Only the low three bytes of the two's complement value are written, so -1
                // becomes FF FF FF; the fourth byte would merely repeat the sign.
                PutLe(data, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 8388607))), 3);
                break;
            default: {
                const float f = static_cast<float>(v);
                uint32_t raw;
                // Copies the float's bit pattern; a cast to an integer would turn 0.5 into 0.
                std::memcpy(&raw, &f, 4);
                PutLe(data, raw, 4);
            }
        }
    }
    const fs::path file = dir / "sweep.wav";
    WriteFile(file, MakeWav(format, data));
    return file;
}

struct Pair {
    std::shared_ptr<const AudioClip> memory;
    std::shared_ptr<const AudioClip> streamed;
};

// Reads the same file twice, so the clip in memory can serve as the reference for the streamed
// one. The checks are EXPECT because gtest's ASSERT macros only work in functions that return
// void.
Pair LoadBoth(const fs::path& file) {
    WavLoadResult memory = WavLoader::Load(file, "sweep");
    WavLoadResult streamed = WavLoader::Open(file, "sweep");
    EXPECT_TRUE(memory) << memory.error;
    EXPECT_TRUE(streamed) << streamed.error;
    return {memory.clip, streamed.clip};
}

// Renders the next 512 frames as interleaved stereo, 1024 floats, and moves the mixer's voices on
// by as much. Two mixers can only be compared if both have had the same number of calls.
std::vector<float> Block(AudioMixer& mixer) {
    std::vector<float> out(2 * BLOCK);
    mixer.Render(out.data(), BLOCK);
    return out;
}

// Compares with exactly zero, without a tolerance: a stream that has no data must add nothing to
// the mix.
bool Silent(const std::vector<float>& out) {
    for (float s : out)
        if (s != 0.0f) return false;
    return true;
}

}  // namespace

// Two mixers with equal settings run in step, one on each clip. Samples are compared without a
// tolerance, so the streamed path has to reach the same frames and the same arithmetic as the one
// in memory.
TEST(AudioStream, StreamedClipRendersExactlyLikeTheClipInMemory) {
    struct Case {
        const char* name;
        WavFormat format;
        int frames;
        float pitch;
        bool loop;
    };
    const Case cases[] = {
        {"16-bit stereo loop, resampled", {1, 2, 44100, 16}, 7000, 1.0f, true},
        {"8-bit mono loop at high pitch", {1, 1, 22050, 8}, 3001, 3.7f, true},
        {"24-bit loop, slowed down", {1, 2, 32000, 24}, 5000, 0.45f, true},
        {"float one-shot ends with the clip", {3, 1, 48000, 32}, 20000, 1.3f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Pair clips = LoadBoth(WriteSweep(dir, c.format, c.frames));
        AudioMixer memory(OUT_RATE), streamed(OUT_RATE);
        for (AudioMixer* m : {&memory, &streamed}) m->SetGroup(3, {0.9f, c.pitch, false});
        const VoiceId a = memory.Play(clips.memory, 3, 1.0f, c.loop);
        const VoiceId b = streamed.Play(clips.streamed, 3, 1.0f, c.loop);
        // Three seconds: the loop wraps many times and the ring of one second wraps too.
        for (int block = 0; block < 3 * OUT_RATE / BLOCK; ++block) {
            // No device drives these mixers, so the test tops up the stream by hand before each
            // block. 3 * 48000 / 512 gives 281 blocks, or 143872 frames.
            streamed.Streamer().Fill();
            const std::vector<float> want = Block(memory);
            const std::vector<float> got = Block(streamed);
            // ASSERT leaves the test at the first block that differs, so a fault is reported once
            // with its position and not up to 281 times.
            ASSERT_EQ(got, want) << "block " << block;
            ASSERT_EQ(streamed.IsPlaying(b), memory.IsPlaying(a)) << "block " << block;
        }
        // The one-shot's 20000 frames last under half a second, so it has ended long before the
        // last block, while the loops must still be playing.
        EXPECT_EQ(memory.IsPlaying(a), c.loop);
    }
}

TEST(AudioStream, RunningDryPlaysSilenceButKeepsTime) {
    TempDir dir;
    Pair clips = LoadBoth(WriteSweep(dir, {1, 1, 48000, 16}, 30000));
    AudioMixer memory(OUT_RATE), streamed(OUT_RATE);
    memory.Play(clips.memory, 0, 1.0f, true);
    streamed.Play(clips.streamed, 0, 1.0f, true);
    // Nothing filled yet: silence, while the memory clip plays on.
    for (int block = 0; block < 5; ++block) {
        EXPECT_FALSE(Silent(Block(memory)));
        EXPECT_TRUE(Silent(Block(streamed)));
    }
    // Once filled, the stream is where the music would be by now, not where it fell silent.
    streamed.Streamer().Fill();
    // The five silent blocks took both voices to frame 2560, so this block must hold frames 2560
    // to 3071 in either mixer.
    EXPECT_EQ(Block(streamed), Block(memory));
    // A silent device's Advance moves it on the same way.
    memory.Advance(40000);
    // Moves the voices from frame 3072 by 40000 to 43072, which in a clip of 30000 frames is frame
    // 13072 of the next pass: the skip crosses the loop point too.
    streamed.Advance(40000);
    streamed.Streamer().Fill();
    EXPECT_EQ(Block(streamed), Block(memory));
}

TEST(AudioStream, LoopReleasedMidwayEndsAtTheEndOfThatPass) {
    TempDir dir;
    Pair clips = LoadBoth(WriteSweep(dir, {1, 1, 48000, 16}, 1000));
    AudioMixer memory(OUT_RATE), streamed(OUT_RATE);
    const VoiceId a = memory.Play(clips.memory, 0, 1.0f, true);
    const VoiceId b = streamed.Play(clips.streamed, 0, 1.0f, true);
    // This fill happens while the voice still loops, so anything read ahead from the next pass
    // must not be heard once the loop is released.
    streamed.Streamer().Fill();
    Block(memory);  // a pass and a half
    Block(streamed);
    memory.SetLoop(a, false);
    streamed.SetLoop(b, false);
    // The first block took 512 of the 1000 frames. The remaining 488 come now, followed by 24
    // frames of silence, so both voices end inside this block.
    std::vector<float> want = Block(memory), got = Block(streamed);
    EXPECT_EQ(got, want);
    EXPECT_FALSE(streamed.IsPlaying(b));
    EXPECT_FALSE(memory.IsPlaying(a));
}

TEST(AudioStream, AFileCutShortAfterLoadingFailsOnceNamingTheFileAndFallsSilent) {
    TempDir dir;
    const fs::path file = WriteSweep(dir, {1, 1, 48000, 16}, 5000);
    Pair clips = LoadBoth(file);
    // The file has a 44-byte header and 10000 bytes of data; cut to 1000 bytes it keeps 478 of its
    // 5000 frames. The cut comes after loading because opening must first succeed on the whole
    // file.
    fs::resize_file(file, 1000);
    AudioMixer mixer(OUT_RATE);
    const VoiceId voice = mixer.Play(clips.streamed, 0, 1.0f, true);
    mixer.Streamer().Fill();
    // The second fill finds the same short file, yet one error in all is expected: a stream that
    // has failed is not reported again.
    mixer.Streamer().Fill();
    const std::vector<std::string> errors = mixer.Streamer().TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("shorter than its data chunk"), std::string::npos) << errors[0];
    // Not even the frames still in the file are heard, but the looping voice goes on counting as
    // playing.
    EXPECT_TRUE(Silent(Block(mixer)));
    EXPECT_TRUE(mixer.IsPlaying(voice));
}

TEST(AudioStream, EndedStreamsAreLetGoEvenWhenNothingFillsThem) {
    TempDir dir;
    Pair clips = LoadBoth(WriteSweep(dir, {1, 1, 48000, 16}, 100));
    AudioMixer mixer(OUT_RATE);
    // Each round starts a clip of 100 frames and advances by 1000, so it is over before the next
    // Play. No Fill runs in the loop, so ended streams must be dropped without it; at most the
    // last may linger until the Fill below.
    for (int i = 0; i < 50; ++i) {
        mixer.Play(clips.streamed, 0, 1.0f, false);
        mixer.Advance(1000);  // ends it
    }
    EXPECT_LE(mixer.Streamer().Count(), 1u);
    mixer.Streamer().Fill();
    EXPECT_EQ(mixer.Streamer().Count(), 0u);
}

namespace {

// Pulls the mix like a sound card, but only when the test renders.
class TestPullDevice : public AudioDevice {
  public:
    bool Open(AudioMixer& target) override {
        // The mixer is not owned here. Pull uses this pointer unchecked, so it may only be called
        // between Open and Close.
        mixer = &target;
        return true;
    }
    void Close() override { mixer = nullptr; }
    int SampleRate() const override { return OUT_RATE; }
    bool PullsAudio() const override { return true; }
    void Lock() override { mutex.lock(); }
    void Unlock() override { mutex.unlock(); }
    std::vector<float> Pull() {
        // This is the mutex behind Lock and Unlock. It is not recursive, so Pull must not be
        // called by a thread that already holds Lock.
        std::lock_guard lock(mutex);
        std::vector<float> out(2 * BLOCK);
        mixer->Render(out.data(), BLOCK);
        return out;
    }

  private:
    std::mutex mutex;
    AudioMixer* mixer = nullptr;
};

struct StreamSystemTest : ::testing::Test {
    // gtest destroys the fixture after each test, even one that an ASSERT cut short, so an
    // installed system does not reach the next test.
    ~StreamSystemTest() override { AudioSystem::Shutdown(); }
};

}  // namespace

TEST_F(StreamSystemTest, RenderingDeviceHearsStreamedMusicFromItsFirstBuffer) {
    TempDir dir;
    Pair clips = LoadBoth(WriteSweep(dir, {1, 2, 44100, 16}, 9000));
    auto device = std::make_unique<TestPullDevice>();
    // Taken before the move below hands the device to the system; it may be used only until
    // Shutdown.
    TestPullDevice* pull = device.get();
    AudioSystem& system = AudioSystem::Install(std::move(device));
    ASSERT_NE(system.Play(clips.streamed, 0, 1.0f, true, false, "Music"), 0u);

    AudioMixer memory(OUT_RATE);
    memory.Play(clips.memory, 0, 1.0f, true);
    // The test never fills the stream itself, so the system must have its first frames ready by
    // this pull; a late start would give silence and not match.
    EXPECT_EQ(pull->Pull(), Block(memory));
}

TEST_F(StreamSystemTest, StreamedClipWhoseFileWentAwayStartsNothingAndSaysWhy) {
    TempDir dir;
    const fs::path file = WriteSweep(dir, {1, 1, 48000, 16}, 5000);
    Pair clips = LoadBoth(file);
    fs::remove(file);
    AudioSystem& system = AudioSystem::Install(std::make_unique<TestPullDevice>());
    ScopedLogCapture log;
    // The clip was opened while its file existed, so the loss only turns up in Play, which must
    // return id 0 and not a voice that stays silent.
    EXPECT_EQ(system.Play(clips.streamed, 0, 1.0f, true, false, "Music"), 0u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find(file.string()), std::string::npos) << log.Lines()[0];
}

TEST_F(StreamSystemTest, SilentDeviceKeepsAStreamsTimeWithoutReadingTheFile) {
    TempDir dir;
    const fs::path file = WriteSweep(dir, {1, 1, 48000, 16}, 48000);
    Pair clips = LoadBoth(file);
    fs::remove(file);  // any read would now fail and be logged
    AudioSystem& system = AudioSystem::Install(nullptr);
    ScopedLogCapture log;
    const VoiceId voice = system.Play(clips.streamed, 0, 1.0f, false, false, "Music");
    ASSERT_NE(voice, 0u);
    EXPECT_EQ(system.Silent()->CountStarts("sweep"), 1);
    // The clip's 48000 frames at 48000 Hz last one second: it still plays at 0.9 s and is over at
    // 1.1 s.
    system.Advance(0.9f);
    EXPECT_TRUE(system.IsPlaying(voice));
    system.Advance(0.2f);
    EXPECT_FALSE(system.IsPlaying(voice));
    EXPECT_TRUE(log.Lines().empty());
}
