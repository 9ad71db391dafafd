// The clips make_sounds wrote into the build's content folder, read back through the registry
// the game uses: one for every effect of the game's list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/services/fx_type.h"
#include "platform/resources/resources.h"

namespace {

std::vector<float> SamplesOf(const AudioClip& clip) {
    std::vector<float> out;
    for (int64_t f = 0; f < clip.Frames(); ++f) out.push_back(clip.Sample(f, 0));
    return out;
}

float Peak(const AudioClip& clip) {
    float peak = 0;
    for (float s : SamplesOf(clip)) peak = std::max(peak, std::abs(s));
    return peak;
}

struct GeneratedSoundsTest : ::testing::Test {
    GeneratedSoundsTest() {
        Resources::Clear();
        Resources::SetContentRoot(UPFLOAT_DEFAULT_CONTENT_DIR);
    }
    ~GeneratedSoundsTest() override { Resources::Clear(); }
};

}  // namespace

TEST_F(GeneratedSoundsTest, EveryEffectIsAShortAudibleCleanClip) {
    // Every effect of the list but NONE, which has no clip.
    for (size_t i = 1; i < FX_TYPE_NAMES.size(); ++i) {
        const std::string name(FX_TYPE_NAMES[i]);
        SCOPED_TRACE(name);
        auto clip = Resources::LoadClip("Sounds/FX/" + name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->SampleRate(), 44100);
        EXPECT_EQ(clip->Channels(), 1);
        EXPECT_GT(clip->Length(), 0.02f);
        EXPECT_LE(clip->Length(), 2.0f);
        EXPECT_GT(Peak(*clip), 0.3f);
        EXPECT_LT(Peak(*clip), 0.99f);  // headroom: never clipped
        // Starting and ending near zero: no click at either edge.
        EXPECT_LT(std::abs(clip->Sample(0, 0)), 0.01f);
        EXPECT_LT(std::abs(clip->Sample(clip->Frames() - 1, 0)), 0.01f);
    }
}

TEST_F(GeneratedSoundsTest, MusicIsALoopWithoutASeam) {
    auto music = Resources::LoadClip("Sounds/Music/MUSIC_LOOP");
    ASSERT_NE(music, nullptr);
    EXPECT_GE(music->Length(), 2.0f);
    const std::vector<float> s = SamplesOf(*music);
    // Across the wrap the signal moves no more than between neighbouring samples inside it.
    float largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
    EXPECT_GT(Peak(*music), 0.3f);
}
