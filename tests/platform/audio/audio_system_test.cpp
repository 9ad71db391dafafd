/*
 * Exercises the audio system that the whole process shares: what a silent device records, how time
 * passes on it, what happens when the system is replaced, and how a real SDL device opens or fails
 * to. The fixture installs a silent system before each test and shuts it down afterwards; tests
 * that need another device install it over that one. On a silent device playback moves only when a
 * test calls Advance, so those results are exact. With SDL a separate thread renders, so that test
 * has to poll with a time limit and lock the device before reading the mixer.
 */
#include "platform/audio/audio_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/audio/sdl_audio_device.h"
#include "platform/device/debug_log.h"

namespace {

// A mono clip of constant 0.5 samples. Only its length matters to these tests: 0.5 seconds at
// 48000 Hz makes 24000 frames, and a fraction of a frame is cut off.
std::shared_ptr<const AudioClip> Clip(const char* name, float seconds, int rate = 48000) {
    return std::make_shared<const AudioClip>(
        name, std::vector<float>(static_cast<size_t>(seconds * rate), 0.5f), rate, 1);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // Keeps the name as a bare pointer, so it must outlive the object; the tests pass string
    // literals. The old value is copied before setenv, which may invalidate the pointer getenv
    // returned.
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = getenv(name)) previous = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

  private:
    const char* name;
    // Empty means the variable was not set at all, which the destructor restores by unsetting it.
    // A variable set to an empty string is kept apart from that.
    std::optional<std::string> previous;
};

class AudioSystemTest : public testing::Test {
  protected:
    void SetUp() override { AudioSystem::Install(nullptr); }
    void TearDown() override { AudioSystem::Shutdown(); }
};

}  // namespace

TEST_F(AudioSystemTest, CurrentIsSilentByDefaultAndRecordsWhatStarted) {
    // Removes the system SetUp installed, so that Current has to provide one by itself.
    AudioSystem::Shutdown();
    AudioSystem& system = AudioSystem::Current();
    SilentAudioDevice* silent = system.Silent();
    ASSERT_NE(silent, nullptr);
    EXPECT_FALSE(system.Device().PullsAudio());

    // The record holds the values after mixing in the group: volume 0.8 * 0.5 = 0.4, and the
    // group's pitch of 1.5. Group 11 is left alone, so the music keeps its volume of 1.
    system.SetGroup(10, {0.8f, 1.5f, false});
    system.Play(Clip("COINPICKUP", 0.2f), 10, 0.5f, false, true, "Fx");
    system.Play(Clip("MUSIC_LOOP", 1.0f), 11, 1.0f, true, false, "Music");
    system.Play(nullptr, 10, 1.0f, false, true, "Fx");  // nothing started, nothing recorded

    ASSERT_EQ(silent->Starts().size(), 2u);
    const AudioStart& fx = silent->Starts()[0];
    EXPECT_EQ(fx.clip, "COINPICKUP");
    EXPECT_FLOAT_EQ(fx.volume, 0.4f);
    EXPECT_FLOAT_EQ(fx.pitch, 1.5f);
    EXPECT_TRUE(fx.oneShot);
    EXPECT_FALSE(fx.loop);
    EXPECT_EQ(fx.source, "Fx");
    const AudioStart& music = silent->Starts()[1];
    EXPECT_EQ(music.clip, "MUSIC_LOOP");
    EXPECT_TRUE(music.loop);
    EXPECT_FLOAT_EQ(music.volume, 1.0f);
    EXPECT_EQ(silent->CountStarts("COINPICKUP"), 1);
    EXPECT_EQ(silent->TotalStarts(), 2);
}

TEST_F(AudioSystemTest, SilentRecordKeepsTheNewestStarts) {
    SilentAudioDevice* silent = AudioSystem::Current().Silent();
    auto clip = Clip("TICK", 0.01f);
    for (size_t i = 0; i < SilentAudioDevice::MAX_RECORDS + 10; ++i) {
        AudioSystem::Current().Play(clip, 0, 1.0f, false, true, std::to_string(i));
        AudioSystem::Current().Advance(1.0f);  // keeps the voice count low
    }
    EXPECT_EQ(silent->Starts().size(), SilentAudioDevice::MAX_RECORDS);
    // The sources are numbered from 0 and ten starts too many are made, so "0" to "9" have been
    // dropped. The total still counts them.
    EXPECT_EQ(silent->Starts().front().source, "10");
    EXPECT_EQ(silent->TotalStarts(), static_cast<int64_t>(SilentAudioDevice::MAX_RECORDS + 10));
}

TEST_F(AudioSystemTest, AdvanceLetsSilentSoundsEndOnTime) {
    AudioSystem& system = AudioSystem::Current();
    VoiceId shot = system.Play(Clip("SHOT", 0.5f), 0, 1.0f, false, true, "Fx");
    VoiceId loop = system.Play(Clip("LOOP", 0.5f), 0, 1.0f, true, false, "Music");
    // Each step is 800 output frames, so 29 steps give 23200 of the 24000 the shot lasts. Two more
    // reach 24800, leaving room for rounding in 1/60.
    for (int frame = 0; frame < 29; ++frame) system.Advance(1.0f / 60.0f);
    EXPECT_TRUE(system.IsPlaying(shot));
    system.Advance(1.0f / 60.0f);
    system.Advance(1.0f / 60.0f);
    EXPECT_FALSE(system.IsPlaying(shot));
    EXPECT_TRUE(system.IsPlaying(loop));
    // Many short frames add up without drifting.
    int64_t before = system.Mixer().FramesRendered();
    for (int frame = 0; frame < 600; ++frame) system.Advance(1.0f / 60.0f);
    // 600 steps of 800 frames are 480000. One frame of slack allows for a fraction still waiting
    // to be rendered.
    EXPECT_NEAR(static_cast<double>(system.Mixer().FramesRendered() - before), 480000.0, 1.0);
    // Time that is negative, not a number or infinite must leave the mixer exactly where it was.
    for (float bad :
         {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        before = system.Mixer().FramesRendered();
        system.Advance(bad);
        EXPECT_EQ(system.Mixer().FramesRendered(), before);
    }
}

TEST_F(AudioSystemTest, InstallReplacesTheSystemAndOldVoicesReadAsStopped) {
    VoiceId v = AudioSystem::Current().Play(Clip("A", 1.0f), 0, 1.0f, true, false, "Music");
    EXPECT_TRUE(AudioSystem::Current().IsPlaying(v));
    // The different rate shows that the system takes its sample rate from the device it was given.
    AudioSystem& fresh = AudioSystem::Install(std::make_unique<SilentAudioDevice>(44100));
    EXPECT_EQ(&fresh, &AudioSystem::Current());
    EXPECT_EQ(fresh.SampleRate(), 44100);
    // The id came from the system just replaced. Callers may still hold such ids, so asking about
    // one must simply say it is not playing.
    EXPECT_FALSE(fresh.IsPlaying(v));
    EXPECT_TRUE(fresh.Silent()->Starts().empty());
}

TEST_F(AudioSystemTest, MissingAudioDriverFallsBackToSilentWithOneLogLine) {
    // Has to be set before Install, which opens the device and so makes SDL look for the driver.
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    ScopedLogCapture log;
    AudioSystem& system = AudioSystem::Install(std::make_unique<SdlAudioDevice>());
    ASSERT_NE(system.Silent(), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("without sound")) << log.Lines()[0];
    // It still works as a silent system.
    system.Play(Clip("A", 0.1f), 0, 1.0f, false, true, "Fx");
    EXPECT_EQ(system.Silent()->TotalStarts(), 1);
}

TEST_F(AudioSystemTest, SdlDeviceRendersTheMixFromItsThread) {
    // SDL's dummy driver runs a real audio thread that discards what it is given.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    ScopedLogCapture log;
    AudioSystem& system = AudioSystem::Install(std::make_unique<SdlAudioDevice>(44100, 512));
    // A silent system here means SDL could not open the dummy driver. That is a matter of the
    // machine, so the test is skipped instead of failed.
    if (system.Silent() != nullptr) GTEST_SKIP() << "no SDL dummy audio driver: " << log.Lines().front();
    EXPECT_TRUE(system.Device().PullsAudio());
    EXPECT_GT(system.SampleRate(), 0);
    // Built at the rate the device really got, which may differ from the 44100 asked for, so the
    // clip lasts 0.05 seconds either way.
    VoiceId v = system.Play(Clip("A", 0.05f, system.SampleRate()), 0, 1.0f, false, true, "Fx");
    // Bounded wait for the device thread; it renders well before the limit.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (system.IsPlaying(v) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(system.IsPlaying(v));
    // The device thread may be rendering at this moment, so the frame counter is read under the
    // device lock.
    system.Device().Lock();
    int64_t before = system.Mixer().FramesRendered();
    system.Device().Unlock();
    EXPECT_GT(before, 0);
    // TearDown calls Shutdown once more, so it must also work when nothing is installed.
    AudioSystem::Shutdown();  // closes the device while voices may still be queued
}
