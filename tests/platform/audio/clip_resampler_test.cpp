// Clips brought to the output's rate once, by SDL's resampler: the tone stays clean where live
// linear interpolation leaves audible spurs, the length in seconds holds, and each clip is
// converted once per rate.

#include "platform/audio/internal/clip_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::shared_ptr<const AudioClip> Tone(float hertz, int rate, int frames) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * hertz * i / rate)));
    return std::make_shared<const AudioClip>("tone", std::move(samples), rate, 1);
}

// How far below the tone everything else lies, in dB: the tone at hertz is fitted (any phase,
// so a delay of the resampler does not count) and what is left over is the noise.
double NoiseBelowTone(const std::vector<float>& x, float hertz, int rate) {
    const size_t skip = 512;  // the resampler's ramps at either end
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (size_t i = skip; i + skip < x.size(); ++i) {
        const double w = 2 * std::numbers::pi * hertz * static_cast<double>(i) / rate;
        const double s = std::sin(w), c = std::cos(w);
        ss += s * s, sc += s * c, cc += c * c, xs += x[i] * s, xc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    double signal = 0, noise = 0;
    for (size_t i = skip; i + skip < x.size(); ++i) {
        const double w = 2 * std::numbers::pi * hertz * static_cast<double>(i) / rate;
        const double fit = a * std::sin(w) + b * std::cos(w);
        signal += fit * fit;
        noise += (x[i] - fit) * (x[i] - fit);
    }
    return 10 * std::log10(signal / noise);
}

std::vector<float> Samples(const AudioClip& clip) {
    std::vector<float> x(static_cast<size_t>(clip.Frames()));
    for (int64_t i = 0; i < clip.Frames(); ++i) x[static_cast<size_t>(i)] = clip.Sample(i, 0);
    return x;
}

// What the mixer did for every clip before: read at 44.1/48 steps with linear interpolation.
std::vector<float> LinearlyInterpolated(const AudioClip& clip, int rate) {
    const double step = static_cast<double>(clip.SampleRate()) / rate;
    std::vector<float> x;
    for (double p = 0; p + 1 < static_cast<double>(clip.Frames()); p += step) {
        const auto i = static_cast<int64_t>(p);
        const float t = static_cast<float>(p - static_cast<double>(i));
        x.push_back(clip.Sample(i, 0) * (1 - t) + clip.Sample(i + 1, 0) * t);
    }
    return x;
}

TEST(ClipResampler, A44kClipAt48kKeepsItsToneCleanAndItsLength) {
    for (const float hertz : {1000.0f, 6000.0f}) {
        SCOPED_TRACE(hertz);
        const auto clip = Tone(hertz, 44100, 44100);
        std::string why;
        const auto converted = ResampleClip(clip, 48000, why);
        ASSERT_NE(converted, nullptr) << why;
        EXPECT_EQ(converted->SampleRate(), 48000);
        EXPECT_NE(converted->Pcm16Samples(), nullptr) << "a 16-bit clip stays 16-bit";
        EXPECT_EQ(converted->Frames(), 48000) << "as long in seconds as the clip";
        const double clean = NoiseBelowTone(Samples(*converted), hertz, 48000);
        EXPECT_GT(clean, 55.0);
        // A high tone is where live linear interpolation falls short.
        if (hertz > 5000) {
            EXPECT_GT(clean, NoiseBelowTone(LinearlyInterpolated(*clip, 48000), hertz, 48000) + 10)
                << "no cleaner than live interpolation";
        }
    }
}

TEST(ClipResampler, EachClipIsConvertedOncePerRateAndOnlyWhileItLives) {
    ClipConversions conversions;
    auto clip = Tone(440, 44100, 4410);
    const auto first = conversions.AtRate(clip, 48000);
    EXPECT_NE(first, clip);
    EXPECT_EQ(conversions.AtRate(clip, 48000), first) << "converted once";
    EXPECT_EQ(conversions.AtRate(clip, 96000)->SampleRate(), 96000) << "a new rate converts again";
    EXPECT_EQ(conversions.AtRate(clip, 44100), clip) << "at the rate already";
    const auto streamed = std::make_shared<const AudioClip>("music", StreamedPcm{}, 100, 44100, 2);
    EXPECT_EQ(conversions.AtRate(streamed, 48000), streamed) << "music is read as it plays";
    // A clip that died does not hand its conversion to a new clip made at the same address.
    clip.reset();
    auto other = Tone(880, 44100, 2205);
    EXPECT_NEAR(static_cast<double>(conversions.AtRate(other, 48000)->Frames()), 2400, 8);
}

}  // namespace
