/*
 * Feeds short synthetic clips to AudioMixer and checks the exact samples it writes. Play turns a
 * clip into a voice tied to a numbered group; Render adds the voices up, each scaled by its own
 * volume and its group's, moves each on by a step set by the group's pitch and the ratio of clip
 * rate to mixer rate, and drops those that have ended. Constant clips make sums and lengths easy
 * to read, while ramps show which position in a clip was played. Nothing here needs an audio
 * device.
 */
#include "platform/audio/internal/audio_mixer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

// Clips made at this rate advance one sample per output frame at pitch 1, which keeps the expected
// frame counts simple.
constexpr int RATE = 48000;

std::shared_ptr<const AudioClip> Constant(float value, int frames, int rate = RATE, int channels = 1) {
    return std::make_shared<const AudioClip>(
        "const", std::vector<float>(static_cast<size_t>(frames * channels), value), rate, channels);
}

// Sample i is i / frames: every position in the clip has its own value.
std::shared_ptr<const AudioClip> Ramp(int frames, int rate = RATE) {
    std::vector<float> s(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<float>(i) / frames;
    return std::make_shared<const AudioClip>("ramp", std::move(s), rate, 1);
}

// Output is interleaved stereo: frame i is at out[2 * i] for left and out[2 * i + 1] for right.
// Rendering also moves the voices on, so successive calls continue where the last one stopped.
std::vector<float> Render(AudioMixer& mixer, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 123.0f);  // garbage the mixer must overwrite
    mixer.Render(out.data(), frames);
    return out;
}

// Number of leading output frames that are not silent.
int AudibleFrames(const std::vector<float>& out) {
    int n = 0;
    while (static_cast<size_t>(2 * n) < out.size() && (out[2 * n] != 0.0f || out[2 * n + 1] != 0.0f)) ++n;
    return n;
}

}  // namespace

TEST(AudioMixer, OverlappingOneShotsSumUntilEachEnds) {
    AudioMixer mixer(RATE);
    mixer.Play(Constant(0.25f, 100), 0, 1.0f, false);
    mixer.Play(Constant(0.5f, 50), 0, 1.0f, false);
    std::vector<float> out = Render(mixer, 200);
    // Both clips sound for 50 frames, 0.25 + 0.5, then the longer one alone until frame 100. Ended
    // voices leave the count without a Stop.
    for (int i = 0; i < 50; ++i) ASSERT_FLOAT_EQ(out[2 * i], 0.75f) << i;
    for (int i = 50; i < 100; ++i) ASSERT_FLOAT_EQ(out[2 * i + 1], 0.25f) << i;
    for (int i = 100; i < 200; ++i) ASSERT_FLOAT_EQ(out[2 * i], 0.0f) << i;
    EXPECT_EQ(mixer.VoiceCount(), 0);
}

TEST(AudioMixer, VolumeIsTheGroupVolumeTimesTheVoiceScale) {
    AudioMixer mixer(RATE);
    // The group values are volume, pitch and mute. Voice one gets 0.5 x 0.5 = 0.25; group 0 was
    // never set and plays at full volume, so voice two gets 0.25 as well.
    mixer.SetGroup(7, {0.5f, 1.0f, false});
    mixer.Play(Constant(0.8f, 10), 7, 0.5f, false);
    mixer.Play(Constant(0.8f, 10), 0, 0.25f, false);
    std::vector<float> out = Render(mixer, 10);
    EXPECT_FLOAT_EQ(out[0], 0.8f * 0.25f + 0.8f * 0.25f);

    // A change of the group reaches voices already playing.
    AudioMixer later(RATE);
    later.SetGroup(3, {1.0f, 1.0f, false});
    later.Play(Constant(0.5f, 100), 3, 1.0f, false);
    Render(later, 10);
    later.SetGroup(3, {0.5f, 1.0f, false});
    EXPECT_FLOAT_EQ(Render(later, 10)[0], 0.25f);
    later.SetGroup(3, {0.5f, 1.0f, true});
    std::vector<float> muted = Render(later, 10);
    EXPECT_FLOAT_EQ(muted[0], 0.0f);
    EXPECT_EQ(later.VoiceCount(), 1);  // muted, not stopped
}

TEST(AudioMixer, OutputIsClampedToFullScale) {
    AudioMixer mixer(RATE);
    for (int i = 0; i < 3; ++i) mixer.Play(Constant(0.6f, 10), 0, 1.0f, false);
    // The sum is 1.8 - 0.9 = 0.9. Clamping before this last voice was added would give 1 - 0.9 =
    // 0.1, so only the finished sum may be clamped.
    mixer.Play(Constant(-0.9f, 10, RATE, 1), 9, 1.0f, false);
    std::vector<float> out = Render(mixer, 1);
    EXPECT_FLOAT_EQ(out[0], 0.9f);
    AudioMixer low(RATE);
    for (int i = 0; i < 3; ++i) low.Play(Constant(-0.6f, 10), 0, 1.0f, false);
    EXPECT_FLOAT_EQ(Render(low, 1)[0], -1.0f);
}

TEST(AudioMixer, PitchTwoPlaysAClipInHalfTheFrames) {
    for (float pitch : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(pitch);
        AudioMixer mixer(RATE);
        mixer.SetGroup(1, {1.0f, pitch, false});
        VoiceId v = mixer.Play(Constant(0.5f, 1000), 1, 1.0f, false);
        // 4000 frames leave room for the longest case: 1000 samples at pitch 0.5 last 2000 frames.
        std::vector<float> out = Render(mixer, 4000);
        EXPECT_EQ(AudibleFrames(out), static_cast<int>(1000 / pitch));
        EXPECT_FALSE(mixer.IsPlaying(v));
    }
}

TEST(AudioMixer, PitchChangeReachesAVoiceMidway) {
    AudioMixer mixer(RATE);
    VoiceId v = mixer.Play(Constant(0.5f, 1000), 4, 1.0f, false);
    // Half of the clip is used up at pitch 1; the other 500 samples at pitch 2 take 250 frames.
    Render(mixer, 500);
    mixer.SetGroup(4, {1.0f, 2.0f, false});
    EXPECT_EQ(AudibleFrames(Render(mixer, 1000)), 250);
    EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST(AudioMixer, ResamplesAClipAtAnotherRateWithInterpolation) {
    AudioMixer mixer(RATE);
    // At half the mixer's rate each output frame moves half a sample, so frame i reads position i
    // / 2 with the value i / 200, odd frames lying between two samples. The check stops before the
    // end because position 99.5 has no next sample to blend with.
    mixer.Play(Ramp(100, RATE / 2), 0, 1.0f, false);
    std::vector<float> out = Render(mixer, 400);
    EXPECT_EQ(AudibleFrames(std::vector<float>(out.begin() + 2, out.end())) + 1,
              200);  // frame 0 is the ramp's 0
    for (int i = 0; i < 198; ++i) ASSERT_NEAR(out[2 * i], i / 200.0f, 1e-6) << i;
}

TEST(AudioMixer, LoopingVoiceWrapsSeamlesslyAndCanBeReleased) {
    AudioMixer mixer(RATE);
    VoiceId v = mixer.Play(Ramp(100), 0, 1.0f, true);
    std::vector<float> out = Render(mixer, 250);
    // The wrap must neither repeat nor drop a sample: frame 100 reads sample 0 again. After 250
    // frames the voice is at sample 50, which leaves 50 to play once the loop is released.
    for (int i = 0; i < 250; ++i) ASSERT_NEAR(out[2 * i], (i % 100) / 100.0f, 1e-6) << i;
    EXPECT_TRUE(mixer.IsPlaying(v));

    // Released mid-loop, it plays to the clip's end and stops there.
    mixer.SetLoop(v, false);
    EXPECT_EQ(AudibleFrames(Render(mixer, 100)), 50);
    EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST(AudioMixer, LoopingAtHighPitchStepsOverTheEnd) {
    AudioMixer mixer(RATE);
    mixer.SetGroup(2, {1.0f, 3.0f, false});
    // Positions run 0, 3, 6, 9 and then 12, which wraps to 2. Restarting at 0 instead would lose
    // the overshoot and shift the loop's timing.
    mixer.Play(Ramp(10), 2, 1.0f, true);
    std::vector<float> out = Render(mixer, 10);
    for (int i = 0; i < 10; ++i) ASSERT_NEAR(out[2 * i], ((3 * i) % 10) / 10.0f, 1e-6) << i;
}

TEST(AudioMixer, StoppedVoicesAreSilentAndOtherGroupsPlayOn) {
    AudioMixer mixer(RATE);
    VoiceId a = mixer.Play(Constant(0.25f, 1000), 1, 1.0f, true);
    VoiceId b = mixer.Play(Constant(0.25f, 1000), 1, 1.0f, false);
    VoiceId c = mixer.Play(Constant(0.5f, 1000), 2, 1.0f, false);
    mixer.Stop(a);
    EXPECT_FALSE(mixer.IsPlaying(a));
    // With a stopped, b and c remain: 0.25 + 0.5 = 0.75. Stopping group 1 then leaves only c at
    // 0.5.
    EXPECT_FLOAT_EQ(Render(mixer, 1)[0], 0.75f);
    mixer.StopGroup(1);
    EXPECT_FALSE(mixer.IsPlaying(b));
    EXPECT_TRUE(mixer.IsPlaying(c));
    EXPECT_FLOAT_EQ(Render(mixer, 1)[0], 0.5f);
    mixer.StopAll();
    EXPECT_FLOAT_EQ(Render(mixer, 1)[0], 0.0f);
    // 0 is the id Play returns when it starts nothing, so it must never count as playing.
    EXPECT_FALSE(mixer.IsPlaying(0));
    mixer.Stop(c);  // stale ids are harmless
}

TEST(AudioMixer, StereoChannelsStaySeparateAndMonoFeedsBoth) {
    AudioMixer mixer(RATE);
    mixer.Play(
        std::make_shared<const AudioClip>("st", std::vector<float>{0.25f, -0.5f, 0.25f, -0.5f}, RATE, 2), 0,
        1.0f, false);
    mixer.Play(Constant(0.125f, 2), 0, 1.0f, false);
    // The mono 0.125 is added to both sides: 0.25 + 0.125 = 0.375 on the left and -0.5 + 0.125 =
    // -0.375 on the right.
    std::vector<float> out = Render(mixer, 2);
    EXPECT_FLOAT_EQ(out[0], 0.375f);
    EXPECT_FLOAT_EQ(out[1], -0.375f);
}

TEST(AudioMixer, TooManyVoicesReplaceTheOldestOneShotButNeverALoop) {
    AudioMixer mixer(RATE);
    // The loop is started first so that it is the oldest voice; replacing simply by age would cut
    // it off.
    VoiceId music = mixer.Play(Constant(0.0f, 100), 0, 1.0f, true);
    VoiceId first = mixer.Play(Constant(0.0f, 100), 0, 1.0f, false);
    // Starts at 2 because two voices already play; the loop fills the mixer exactly to its limit.
    for (int i = 2; i < AudioMixer::MAX_VOICES; ++i) mixer.Play(Constant(0.0f, 100), 0, 1.0f, false);
    ASSERT_EQ(mixer.VoiceCount(), AudioMixer::MAX_VOICES);
    VoiceId extra = mixer.Play(Constant(0.0f, 100), 0, 1.0f, false);
    EXPECT_NE(extra, 0u);
    EXPECT_EQ(mixer.VoiceCount(), AudioMixer::MAX_VOICES);
    EXPECT_TRUE(mixer.IsPlaying(music));
    EXPECT_FALSE(mixer.IsPlaying(first));
}

TEST(AudioMixer, AdvanceEndsVoicesLikeRendering) {
    AudioMixer mixer(RATE);
    VoiceId shot = mixer.Play(Constant(0.5f, 1000), 0, 1.0f, false);
    VoiceId loop = mixer.Play(Ramp(300), 0, 1.0f, true);
    // Advance moves voices on without writing samples. After 999 of 1000 frames the last sample is
    // still due, so the voice ends only with the next frame.
    mixer.Advance(999);
    EXPECT_TRUE(mixer.IsPlaying(shot));
    mixer.Advance(1);
    EXPECT_FALSE(mixer.IsPlaying(shot));
    EXPECT_TRUE(mixer.IsPlaying(loop));
    // 1000 frames into a 300-frame loop is frame 100.
    EXPECT_NEAR(Render(mixer, 1)[0], 100 / 300.0f, 1e-6);
    // 999 + 1 frames advanced and 1 rendered: both ways count.
    EXPECT_EQ(mixer.FramesRendered(), 1001);
}

TEST(AudioMixer, BadParametersFallBackToSafeValues) {
    AudioMixer mixer(RATE);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN falls back to the neutral 1, while numbers out of range are clamped to the nearest
    // limit.
    mixer.SetGroup(1, {nan, nan, false});
    EXPECT_FLOAT_EQ(mixer.Group(1).volume, 1.0f);
    EXPECT_FLOAT_EQ(mixer.Group(1).pitch, 1.0f);
    mixer.SetGroup(1, {-2.0f, 1000.0f, false});
    EXPECT_FLOAT_EQ(mixer.Group(1).volume, 0.0f);
    EXPECT_FLOAT_EQ(mixer.Group(1).pitch, AudioMixer::MAX_PITCH);
    EXPECT_EQ(mixer.Play(nullptr, 0, 1.0f, false), 0u);
    EXPECT_EQ(mixer.Play(Constant(1.0f, 0), 0, 1.0f, false), 0u);
    // For a voice's own volume NaN means silence, unlike the group volume, where it means 1.
    mixer.Play(Constant(1.0f, 10), 0, nan, false);
    EXPECT_FLOAT_EQ(Render(mixer, 1)[0], 0.0f);
    // A null buffer must not be written to even though frames are asked for; the empty vector
    // below covers zero frames.
    mixer.Render(nullptr, 10);
    std::vector<float> none;
    mixer.Render(none.data(), 0);
}

TEST(AudioMixer, PitchZeroHoldsAVoiceStill) {
    AudioMixer mixer(RATE);
    // Zero is a valid pitch: the step is 0, so even a 10-frame one-shot never reaches its end and
    // keeps its voice.
    mixer.SetGroup(5, {1.0f, 0.0f, false});
    VoiceId v = mixer.Play(Ramp(10), 5, 1.0f, false);
    mixer.Advance(100000);
    EXPECT_TRUE(mixer.IsPlaying(v));
}
