// The clips make_sounds wrote into the build's content folder, read back through the registry
// the game uses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/resources/resources.h"

namespace {

const char* const EFFECTS[] = {"SAMPLE_1",
                               "DOUBLE_COINS",
                               "FAIL",
                               "MONEY_COUNTER",
                               "PROGRESS_TICK",
                               "SHOP_TICK",
                               "SHOP_WIN",
                               "SKIN_UNLOCK_LEVELCOMPLETED",
                               "WHOOSH",
                               "WIN",
                               "GIFT_PROGRESS_COMPLETE",
                               "CHEST_OPEN",
                               "CHEST_OPEN_BIGPRIZE",
                               "OPEN_CHEST_DIALOG",
                               "COLLECT_COIN",
                               "BALLOONPOP",
                               "COLLECT",
                               "POP2",
                               "COINPICKUP",
                               "GROUNDTOUCHSOUND",
                               "GLASS_BREAK"};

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
    for (const char* name : EFFECTS) {
        SCOPED_TRACE(name);
        auto clip = Resources::LoadClip(std::string("Sounds/FX/") + name);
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
