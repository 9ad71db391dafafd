/*
 * These tests call VibrationMgr and then read Haptics::Record(), the list of requests that reached
 * the haptics layer, in call order. The fixture puts a GameSettings into the active scene, because
 * the stored on/off setting decides whether a call leaves an entry there. Repeated vibration is a
 * routine started on a host component, so it moves on only while the engine runs frames and ends
 * with its object. A test therefore starts something, runs frames or game time, and compares the
 * record.
 */
#include "game/services/vibration_mgr.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/data/storage.h"
#include "game/services/game_settings.h"
#include "game/services/services_fixture.h"

namespace {

class VibrationTest : public ServicesTest {
  protected:
    // GameSettings and a host object for routines, as the main scene has them.
    VibrationTest() {
        Scene& scene = ActiveScene();
        scene.CreateObject("GameSettings").Attach<GameSettings>();
        // A bare Component is enough here: it only owns the routines, and destroying its object is
        // how the last test ends them.
        host = &scene.CreateObject("Host").Attach<Component>();
    }

    // Keeps the order and drops transient, continuous and stop requests, so comparing with a
    // vector checks count and sequence together.
    static std::vector<HapticPreset> Presets() {
        std::vector<HapticPreset> out;
        for (const HapticRequest& r : Haptics::Record())
            if (r.kind == HapticRequest::Kind::Preset) out.push_back(r.preset);
        return out;
    }

    Component* host = nullptr;
};

// Value 7 still leaves one entry, with preset None, while values outside 0 to 7 fall back to
// Failure, the same preset as 3.
TEST_F(VibrationTest, EachTypeTriggersItsPresetAndOtherValuesFailure) {
    const struct {
        int value;
        HapticPreset preset;
    } cases[] = {
        {0, HapticPreset::Selection},   {1, HapticPreset::Success},     {2, HapticPreset::Warning},
        {3, HapticPreset::Failure},     {4, HapticPreset::LightImpact}, {5, HapticPreset::MediumImpact},
        {6, HapticPreset::HeavyImpact}, {7, HapticPreset::None},        {8, HapticPreset::Failure},
        {-1, HapticPreset::Failure},    {1000, HapticPreset::Failure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Without this the entries of earlier cases would pile up and the size check would fail
        // from the second case on.
        Haptics::ClearRecord();
        VibrationMgr::Vibrate(static_cast<VibrationType>(c.value));
        ASSERT_EQ(Haptics::Record().size(), 1u);
        EXPECT_EQ(Haptics::Record()[0].kind, HapticRequest::Kind::Preset);
        EXPECT_EQ(Haptics::Record()[0].preset, c.preset);
    }
}

TEST_F(VibrationTest, TransientAndContinuousPassTheirValues) {
    VibrationMgr::VibrateTransient(0.5f, 0.25f);
    // The same call is made with support on and then off, so the device ability alone explains the
    // different entries.
    Haptics::SetSupportsContinuousForTest(true);
    VibrationMgr::ContinousHaptic(0.75f, 0.5f, 2.0f);
    Haptics::SetSupportsContinuousForTest(false);
    VibrationMgr::ContinousHaptic(0.75f, 0.5f, 2.0f);

    HapticRequest transient{HapticRequest::Kind::Transient, HapticPreset::None, 0.5f, 0.25f, 0};
    HapticRequest continuous{HapticRequest::Kind::ContinuousStart, HapticPreset::None, 0.75f, 0.5f, 2.0f};
    // A device without continuous haptics gets the selection preset instead.
    HapticRequest fallback{HapticRequest::Kind::Preset, HapticPreset::Selection, 0, 0, 0};
    EXPECT_EQ(Haptics::Record(), (std::vector<HapticRequest>{transient, continuous, fallback}));
}

TEST_F(VibrationTest, WithVibrationOffOnlyStoppingDoesAnything) {
    GameSettings::Instance->SetVibrationEnabled(false);
    // With support on, the continuous call below would start a real continuous haptic if the
    // setting did not hold it back.
    Haptics::SetSupportsContinuousForTest(true);
    VibrationMgr::Vibrate(VibrationType::HeavyImpact);
    VibrationMgr::VibrateTransient(0.5f, 0.5f);
    VibrationMgr::ContinousHaptic(1, 1, 1);
    RoutineHandle h =
        host->StartRoutine(VibrationMgr::VibrateContinously(VibrationType::HeavyImpact, 3, 0.2f, 0));
    EXPECT_FALSE(engine->Scenes().Routines().IsRunning(h));  // ended at once
    engine->RunFrames(30);
    EXPECT_TRUE(Haptics::Record().empty());

    // Stopping ignores the setting, so a haptic begun before the switch-off can still be ended.
    VibrationMgr::StopContinousHaptic();
    ASSERT_EQ(Haptics::Record().size(), 1u);
    EXPECT_EQ(Haptics::Record()[0].kind, HapticRequest::Kind::ContinuousStop);
}

TEST_F(VibrationTest, TheStoredSettingIsCopiedAtCreation) {
    // The fixture's GameSettings has already taken its copy, so a new one must be created after
    // the store is written. From here on host points into the destroyed engine and must not be
    // used.
    engine.reset();
    Storage::VibrationEnabled.SetValue(false);
    engine = std::make_unique<Engine>();
    ActiveScene().CreateObject("GameSettings").Attach<GameSettings>();
    EXPECT_FALSE(GameSettings::Instance->VibrationEnabled());
    VibrationMgr::Vibrate(VibrationType::Success);
    EXPECT_TRUE(Haptics::Record().empty());
}

TEST_F(VibrationTest, RepeatsThePresetCountTimesStartingOneFrameLater) {
    host->StartRoutine(VibrationMgr::VibrateContinously(VibrationType::MediumImpact, 6, 0.2f, 0));
    EXPECT_TRUE(Haptics::Record().empty());
    std::vector<double> times;
    for (int frame = 0; frame < 120; ++frame) {
        // Comparing the size around a single frame dates each haptic to the frame that made it.
        const size_t before = Haptics::Record().size();
        engine->RunFrames(1);
        if (Haptics::Record().size() > before) times.push_back(Time::GameTimePrecise());
    }
    ASSERT_EQ(times.size(), 6u);
    EXPECT_NEAR(times[0], Engine::kHeadlessFrame, 1e-6);
    // A wait ends on a frame, so a gap may miss 0.2 s by up to one frame.
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 0.2, Engine::kHeadlessFrame);
    EXPECT_EQ(Presets(), std::vector<HapticPreset>(6, HapticPreset::MediumImpact));
}

TEST_F(VibrationTest, SwitchingOffMidwayDoesNotStopTheRepeats) {
    // The setting is looked at when the routine starts: the first of three haptics comes with it
    // on, and the other two still follow after it goes off.
    host->StartRoutine(VibrationMgr::VibrateContinously(VibrationType::HeavyImpact, 3, 0.2f, 0));
    engine->RunFrames(1);
    ASSERT_EQ(Haptics::Record().size(), 1u);
    GameSettings::Instance->SetVibrationEnabled(false);
    engine->RunFrames(60);
    EXPECT_EQ(Presets(), std::vector<HapticPreset>(3, HapticPreset::HeavyImpact));
}

TEST_F(VibrationTest, CountZeroWaitsTheInitialDelayAndEndsWithoutAHaptic) {
    RoutineHandle h =
        host->StartRoutine(VibrationMgr::VibrateContinously(VibrationType::HeavyImpact, 0, 0.2f, 0.5f));
    RoutineScheduler& routines = engine->Scenes().Routines();
    // The checks at 0.45 s and 0.55 s bracket the initial delay of 0.5 s, showing that a count of
    // zero does not skip the wait.
    RunUntilGameTime(0.45);
    EXPECT_TRUE(routines.IsRunning(h));
    RunUntilGameTime(0.55);
    EXPECT_FALSE(routines.IsRunning(h));
    EXPECT_TRUE(Haptics::Record().empty());
}

TEST_F(VibrationTest, DestroyingTheCallersObjectEndsTheRepeats) {
    host->StartRoutine(VibrationMgr::VibrateContinously(VibrationType::LightImpact, 5, 0.2f, 0));
    engine->RunFrames(1);
    // One of the five haptics has played by now, so the record must stay at one.
    ActiveScene().Destroy(host->Object());
    engine->RunFrames(60);
    EXPECT_EQ(Haptics::Record().size(), 1u);
}

}  // namespace
