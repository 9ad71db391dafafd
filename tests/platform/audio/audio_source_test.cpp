/*
 * Exercises AudioSource on top of an AudioSystem that plays to no device but records each start. A
 * source has one main clip, run by Play and Stop, and any number of overlapping one-shots; its
 * volume, pitch and mute act on both, also while they sound. Tests look at three places: the
 * record of starts for what was asked, the mixer's voice count for what is alive, and one rendered
 * frame for how loud it is. Time moves only when a test advances the system or runs frames.
 */
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace {

// The value is constant, so a rendered level equals the clip's value times the volumes and can be
// compared directly.
std::shared_ptr<const AudioClip> Clip(const char* name, float seconds, float value = 0.5f) {
    return std::make_shared<const AudioClip>(
        name, std::vector<float>(static_cast<size_t>(seconds * 48000), value), 48000, 1);
}

struct AudioSourceTest : ::testing::Test {
    // Each test gets a new system with an empty record. The destructor body runs before the engine
    // member is destroyed, so sources must cope with being torn down after Shutdown.
    AudioSourceTest() { AudioSystem::Install(nullptr); }
    ~AudioSourceTest() override { AudioSystem::Shutdown(); }

    Engine engine;
    Scene& scene() { return engine.Scenes().Active(); }
    AudioSystem& system() { return AudioSystem::Current(); }
    // Looks up the current system on each call, so after another Install it reads the new system's
    // record.
    const std::deque<AudioStart>& starts() { return system().Silent()->Starts(); }
    // Renders one frame and returns its left sample. This also moves each voice on by one frame,
    // which is too little to matter against clips of half a second or more.
    float Level() {
        std::vector<float> out(2);
        system().Mixer().Render(out.data(), 1);
        return out[0];
    }
    AudioSource& MakeSource(const char* name) {
        return scene().CreateObject(name).Attach<AudioSource>();
    }
};

}  // namespace

TEST_F(AudioSourceTest, OneShotIsRecordedWithTheSourcesVolumePitchAndFrame) {
    engine.RunFrames(3);
    AudioSource& fx = MakeSource("FxSource");
    fx.SetVolume(0.5f);
    fx.SetPitch(1.5f);
    fx.PlayOnce(Clip("COINPICKUP", 0.3f), 0.35f);
    ASSERT_EQ(starts().size(), 1u);
    const AudioStart& s = starts()[0];
    EXPECT_EQ(s.clip, "COINPICKUP");
    EXPECT_EQ(s.source, "FxSource");
    // The record holds the product, 0.5 x 0.35 = 0.175, not the two volumes apart.
    EXPECT_FLOAT_EQ(s.volume, 0.5f * 0.35f);
    EXPECT_FLOAT_EQ(s.pitch, 1.5f);
    EXPECT_TRUE(s.oneShot);
    EXPECT_EQ(s.frame, Time::FrameCount());
    EXPECT_FALSE(fx.IsPlaying());  // one-shots are not the main clip
}

TEST_F(AudioSourceTest, OneShotsOverlapAndTheSourcePitchReachesThoseAlreadyPlaying) {
    AudioSource& fx = MakeSource("Fx");
    fx.PlayOnce(Clip("A", 1.0f, 0.25f));
    fx.PlayOnce(Clip("B", 1.0f, 0.25f));
    EXPECT_FLOAT_EQ(Level(), 0.5f);
    system().Advance(0.4f);
    // 0.6 s of clip left; at pitch 2 that is 0.3 s.
    fx.SetPitch(2.0f);
    // 0.29 s is just short of the 0.3 s left, and the 0.02 s below takes it past the end. Had the
    // new pitch missed the playing voices, they would still be alive then.
    system().Advance(0.29f);
    EXPECT_EQ(system().Mixer().VoiceCount(), 2);
    system().Advance(0.02f);
    EXPECT_EQ(system().Mixer().VoiceCount(), 0);
}

TEST_F(AudioSourceTest, VolumeAndMuteApplyToWhatIsPlaying) {
    AudioSource& music = MakeSource("Music");
    music.SetClip(Clip("MUSIC_LOOP", 1.0f, 0.5f));
    music.SetLoop(true);
    music.Play();
    EXPECT_FLOAT_EQ(Level(), 0.5f);
    music.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(Level(), 0.25f);
    music.SetMute(true);
    EXPECT_FLOAT_EQ(Level(), 0.0f);
    EXPECT_TRUE(music.IsPlaying());
    // Muting does not block a start: it is recorded with its mute mark, and the sound is there as
    // soon as mute is lifted.
    music.Play();
    EXPECT_TRUE(starts().back().mute);
    music.SetMute(false);
    EXPECT_FLOAT_EQ(Level(), 0.25f);
    music.SetVolume(7.0f);
    EXPECT_FLOAT_EQ(music.Volume(), 1.0f);
}

TEST_F(AudioSourceTest, MainClipLoopsUntilStoppedAndAOneShotClipEnds) {
    AudioSource& music = MakeSource("Music");
    music.SetClip(Clip("MUSIC_LOOP", 0.5f));
    music.SetLoop(true);
    music.Play();
    ASSERT_TRUE(music.IsPlaying());
    EXPECT_TRUE(starts().back().loop);
    // 3 s in all, several times the clip's 0.5 s, so only looping can keep it alive.
    for (int i = 0; i < 10; ++i) system().Advance(0.3f);
    EXPECT_TRUE(music.IsPlaying());
    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_FLOAT_EQ(Level(), 0.0f);

    music.SetLoop(false);
    music.Play();
    system().Advance(0.49f);
    EXPECT_TRUE(music.IsPlaying());
    system().Advance(0.02f);
    EXPECT_FALSE(music.IsPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsInsteadOfStacking) {
    AudioSource& music = MakeSource("Music");
    music.SetClip(Clip("M", 1.0f, 0.25f));
    music.Play();
    music.Play();
    // A second voice would show here as a count of 2 and a level of 0.5.
    EXPECT_EQ(system().Mixer().VoiceCount(), 1);
    EXPECT_FLOAT_EQ(Level(), 0.25f);
    // A new clip stops the old one.
    music.SetClip(Clip("N", 1.0f));
    EXPECT_FALSE(music.IsPlaying());
    music.Play();  // without a clip: nothing
    // N was started just above. Clearing the clip and calling Play again must leave nothing
    // playing.
    music.SetClip(nullptr);
    music.Play();
    EXPECT_FALSE(music.IsPlaying());
}

TEST_F(AudioSourceTest, DisabledSourceStopsItsLoopAndPlaysNothingNew) {
    AudioSource& music = MakeSource("Music");
    music.SetClip(Clip("MUSIC_LOOP", 1.0f));
    music.SetLoop(true);
    music.Play();
    music.PlayOnce(Clip("FX", 1.0f));
    music.SetEnabled(false);
    EXPECT_FALSE(music.IsPlaying());
    // One-shots end with the source too, not only the main clip that IsPlaying reports.
    EXPECT_EQ(system().Mixer().VoiceCount(), 0);

    // Comparing the record's size shows that calls on a disabled source never become a start, not
    // merely that they are silent.
    const size_t before = starts().size();
    music.Play();
    music.PlayOnce(Clip("FX", 1.0f));
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(starts().size(), before);

    music.SetEnabled(true);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    // Deactivating the object silences it as well.
    music.Object().SetLive(false);
    EXPECT_FALSE(music.IsPlaying());
    music.PlayOnce(Clip("FX", 1.0f));
    EXPECT_EQ(system().Mixer().VoiceCount(), 0);
}

TEST_F(AudioSourceTest, PlayWhenEnabledStartsWhenTheSourceBecomesActive) {
    SceneObject& obj = scene().CreateObject("Music");
    // The object is inactive while it is set up, so clip, loop and the flag are all in place
    // before activation triggers the start.
    obj.SetLive(false);
    AudioSource& music = obj.Attach<AudioSource>();
    music.SetClip(Clip("MUSIC_LOOP", 1.0f));
    music.SetLoop(true);
    music.SetPlayWhenEnabled(true);
    EXPECT_FALSE(music.IsPlaying());
    obj.SetLive(true);
    EXPECT_TRUE(music.IsPlaying());
}

TEST_F(AudioSourceTest, DestroyedSourceTakesItsSoundsWithIt) {
    AudioSource& fx = MakeSource("Fx");
    fx.SetClip(Clip("M", 1.0f));
    fx.SetLoop(true);
    fx.Play();
    fx.PlayOnce(Clip("FX", 1.0f));
    AudioSource& other = MakeSource("Other");
    other.PlayOnce(Clip("FX", 1.0f));
    scene().DestroyNow(fx.Object());
    // The voice left is the other source's: both the loop and the one-shot of the destroyed one
    // are gone. fx must not be used after DestroyNow.
    EXPECT_EQ(system().Mixer().VoiceCount(), 1);
}

TEST_F(AudioSourceTest, NullOneShotIsLoggedAndIgnored) {
    AudioSource& fx = MakeSource("Fx");
    ScopedLogCapture log;
    fx.PlayOnce(nullptr);
    // The message names the source, so a missing clip can be traced to its object.
    EXPECT_EQ(log.Count("'Fx'"), 1);
    EXPECT_TRUE(starts().empty());
}

TEST_F(AudioSourceTest, SourceKeepsItsSettingsOnANewlyInstalledSystem) {
    AudioSource& music = MakeSource("Music");
    music.SetPitch(0.75f);
    music.SetVolume(0.5f);
    music.SetClip(Clip("MUSIC_LOOP", 1.0f));
    music.Play();
    // Replaces the system, and the voice of the old one goes with it. The source holds its own
    // settings and hands them over at the next Play; the single start counted below is in the new
    // record.
    AudioSystem::Install(nullptr);
    EXPECT_FALSE(music.IsPlaying());
    music.Play();
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_FLOAT_EQ(starts()[0].pitch, 0.75f);
    EXPECT_FLOAT_EQ(starts()[0].volume, 0.5f);
}

TEST_F(AudioSourceTest, PitchIsClampedAndNonFiniteIgnored) {
    AudioSource& fx = MakeSource("Fx");
    fx.SetPitch(1.25f);
    // NaN leaves the last good pitch in place, whereas a negative pitch is a number and is clamped
    // to 0.
    fx.SetPitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(fx.Pitch(), 1.25f);
    fx.SetPitch(-1.0f);
    EXPECT_FLOAT_EQ(fx.Pitch(), 0.0f);
}
