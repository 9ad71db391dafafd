#include <gtest/gtest.h>

#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/time/time.h"

namespace {

struct StepCase {
    const char* name;
    float timeScale;
    float realFrame;
    int frames;
    int expectedSteps;  // over all the frames
    bool capBites;
};

class StepCap : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepCap, SlowFramesSlowGameTimeInsteadOfPilingUpSteps) {
    const StepCase& c = GetParam();
    ScopedLogCapture log;
    Engine engine;
    int steps = 0;
    engine.Attach(FramePhase::Physics, [&] { ++steps; });
    Time::SetTimeScale(c.timeScale);
    for (int i = 0; i < c.frames; ++i) engine.RunFrame(c.realFrame);
    EXPECT_EQ(steps, c.expectedSteps);
    // Game time is what the steps covered (plus less than one step carried over).
    EXPECT_NEAR(Time::GameTimePrecise(), steps * Time::FixedDeltaTime(), Time::FixedDeltaTime());
    EXPECT_EQ(log.Contains("physics steps"), c.capBites);
    Time::SetTimeScale(1);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, StepCap,
    ::testing::Values(
        // The settle phase of a load: ten times faster, about eight steps a 60 Hz frame.
        StepCase{"SettleAtTenTimes", 10, 1.0f / 60, 60, 500, false},
        StepCase{"NormalFrames", 1, 1.0f / 60, 300, 250, false},
        // A third of a second per frame would be 16 steps; ten run and game time falls behind.
        StepCase{"SlowFrames", 1, 1.0f / 3, 6, 60, true},
        // Twenty times faster at 60 Hz would be 16 or 17 steps a frame.
        StepCase{"VeryHighTimeScale", 20, 1.0f / 60, 6, 60, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StepCapLog, SaysSoOnceEachTimeTheCapStartsBiting) {
    ScopedLogCapture log;
    Engine engine;
    auto biteLines = [&] {
        int n = 0;
        for (const auto& line : log.Lines()) n += line.find("physics steps") != std::string::npos;
        return n;
    };
    for (int i = 0; i < 5; ++i) engine.RunFrame(1.0f / 3);
    EXPECT_EQ(biteLines(), 1);
    for (int i = 0; i < 5; ++i) engine.RunFrame(1.0f / 60);
    engine.RunFrame(1.0f / 3);
    EXPECT_EQ(biteLines(), 2);
}

}  // namespace
