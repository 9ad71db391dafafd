/*
 * Checks the process-wide haptics service through its static calls, with no object of its own to
 * build. A request can leave a trace in three places: the record, which keeps order and values,
 * the log, and an installed motor callback. Because that state is static, it would carry over from
 * test to test, so the fixture empties the record on both sides of a test and drops overrides
 * afterwards.
 */
#include "platform/device/haptics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/device/debug_log.h"

namespace {

using Kind = HapticRequest::Kind;

struct HapticsTest : ::testing::Test {
    HapticsTest() { Haptics::ClearRecord(); }
    ~HapticsTest() override {
        Haptics::ClearRecord();
        Haptics::SetSupportsContinuousForTest(std::nullopt);
        // Runs after the test body's locals are gone, so a motor lambda that captured one by
        // reference must not stay installed for later tests.
        Haptics::SetMotor({});
    }
};

TEST_F(HapticsTest, EveryPresetIsRecordedAndLoggedOnce) {
    const HapticPreset presets[] = {HapticPreset::Selection,   HapticPreset::Success,
                                    HapticPreset::Warning,     HapticPreset::Failure,
                                    HapticPreset::LightImpact, HapticPreset::MediumImpact,
                                    HapticPreset::HeavyImpact, HapticPreset::None};
    ScopedLogCapture log;
    for (HapticPreset p : presets) Haptics::Play(p);
    // Asserted before the loop, since it indexes both lists by preset. None counts here too: eight
    // plays give eight entries.
    ASSERT_EQ(Haptics::Record().size(), std::size(presets));
    ASSERT_EQ(log.Lines().size(), std::size(presets));
    for (size_t i = 0; i < std::size(presets); ++i) {
        EXPECT_EQ(Haptics::Record()[i].kind, Kind::Preset);
        EXPECT_EQ(Haptics::Record()[i].preset, presets[i]);
        EXPECT_NE(log.Lines()[i].find(Haptics::Name(presets[i])), std::string::npos) << log.Lines()[i];
    }
}

TEST_F(HapticsTest, TransientAndContinuousKeepTheirValuesInOrder) {
    Haptics::Transient(0.5f, 0.25f);
    Haptics::Continuous(0.75f, 1.0f, 2.5f);
    Haptics::StopContinuous();
    ASSERT_EQ(Haptics::Record().size(), 3u);
    // Compares the whole request: a transient carries preset None and duration 0. The inputs are
    // exact binary fractions, so equality needs no tolerance.
    EXPECT_EQ(Haptics::Record()[0], (HapticRequest{Kind::Transient, HapticPreset::None, 0.5f, 0.25f, 0}));
    EXPECT_EQ(Haptics::Record()[1],
              (HapticRequest{Kind::ContinuousStart, HapticPreset::None, 0.75f, 1.0f, 2.5f}));
    EXPECT_EQ(Haptics::Record()[2].kind, Kind::ContinuousStop);
}

TEST_F(HapticsTest, OutOfRangeValuesAreClamped) {
    // NaN fails every ordered comparison, so a clamp built only on comparisons could let it
    // through; it must come out as 0.
    Haptics::Transient(-1.0f, NAN);
    Haptics::Continuous(7.0f, -0.5f, -3.0f);
    ASSERT_EQ(Haptics::Record().size(), 2u);
    EXPECT_EQ(Haptics::Record()[0].intensity, 0.0f);
    EXPECT_EQ(Haptics::Record()[0].sharpness, 0.0f);
    EXPECT_EQ(Haptics::Record()[1].intensity, 1.0f);
    EXPECT_EQ(Haptics::Record()[1].sharpness, 0.0f);
    EXPECT_EQ(Haptics::Record()[1].duration, 0.0f);
}

TEST_F(HapticsTest, ADesktopHasNoContinuousHapticsUnlessATestSaysSo) {
    EXPECT_FALSE(Haptics::SupportsContinuous());
    Haptics::SetSupportsContinuousForTest(true);
    EXPECT_TRUE(Haptics::SupportsContinuous());
    Haptics::SetSupportsContinuousForTest(std::nullopt);
    EXPECT_FALSE(Haptics::SupportsContinuous());
}

TEST_F(HapticsTest, RecordKeepsTheNewestWhenFull) {
    DebugLog::SetEchoToStderr(false);
    for (size_t i = 0; i < Haptics::kRecordCapacity; ++i) Haptics::Play(HapticPreset::LightImpact);
    Haptics::Play(HapticPreset::HeavyImpact);
    // Restored before the assertion, because a failing ASSERT returns from the test at once and
    // would leave the echo off.
    DebugLog::SetEchoToStderr(true);
    ASSERT_EQ(Haptics::Record().size(), Haptics::kRecordCapacity);
    EXPECT_EQ(Haptics::Record().back().preset, HapticPreset::HeavyImpact);
    EXPECT_EQ(Haptics::Record().front().preset, HapticPreset::LightImpact);
}

// A game controller's motors play what a phone would vibrate: heavier impacts rumble harder,
// and a stop stops.
TEST_F(HapticsTest, AnInstalledMotorRumblesEachRequest) {
    struct Rumble {
        float low, high, seconds;
    };
    std::vector<Rumble> rumbles;
    Haptics::SetMotor([&](float low, float high, float seconds) { rumbles.push_back({low, high, seconds}); });
    Haptics::Play(HapticPreset::LightImpact);
    Haptics::Play(HapticPreset::HeavyImpact);
    Haptics::Play(HapticPreset::None);
    Haptics::Transient(0.5f, 1.0f);
    Haptics::Continuous(1.0f, 0.0f, 2.0f);
    Haptics::StopContinuous();
    // Six requests give five rumbles, so the indexes are 0 light, 1 heavy, 2 transient, 3
    // continuous and 4 stop.
    ASSERT_EQ(rumbles.size(), 5u) << "None plays nothing";
    EXPECT_GT(rumbles[1].low, rumbles[0].low);
    EXPECT_GT(rumbles[1].seconds, rumbles[0].seconds);
    EXPECT_FLOAT_EQ(rumbles[2].high, 0.5f) << "a sharp pulse is on the high motor";
    // At intensity 0.5 and full sharpness the high motor gets 0.5 and the low one half of that.
    EXPECT_FLOAT_EQ(rumbles[2].low, 0.25f);
    EXPECT_FLOAT_EQ(rumbles[3].seconds, 2.0f);
    // The stop reaches the motor as a rumble of zeros; one sum covers the three values.
    EXPECT_FLOAT_EQ(rumbles[4].low + rumbles[4].high + rumbles[4].seconds, 0.0f);
    EXPECT_EQ(Haptics::Record().size(), 6u) << "the record is kept as before";
}

}  // namespace
