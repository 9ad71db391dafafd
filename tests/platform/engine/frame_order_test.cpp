#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/tween/tween_engine.h"
#include "support/recorder.h"

using ::testing::ElementsAre;

namespace {

TEST(FrameLoop, OneFrameRunsItsStepsInOrder) {
    Journal journal;
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    scene.CreateObject("a").Attach<Recorder>(journal, "a");
    SceneObject& doomed = scene.CreateObject("doomed");
    doomed.Attach<Recorder>(journal, "doomed");
    engine.RunFrame(Engine::kHeadlessFrame);  // starts; no fixed step yet (1/60 < 1/50)
    journal.clear();

    Recorder& host = *scene.Find("a")->Find<Recorder>();
    auto nextFrame = [&]() -> Routine {
        co_await NextFrame{};
        journal.push_back("routine");
    };
    auto endOfFrame = [&]() -> Routine {
        co_await WaitEndOfFrame{};
        journal.push_back("end-of-frame routine");
    };
    host.StartRoutine(nextFrame());
    host.StartRoutine(endOfFrame());
    engine.Tweens().DelayedCall(0, [&] { journal.push_back("tween"); });
    engine.Attach(FramePhase::Input, [&] {
        journal.push_back("Input");
        scene.Destroy(doomed);  // pending objects get no further frame hooks
    });
    // Attached out of frame order: the phases, not the attach order, decide.
    for (FramePhase p : {FramePhase::Render, FramePhase::UiLayout, FramePhase::TouchDispatch,
                         FramePhase::Contacts, FramePhase::Physics})
        engine.Attach(p, [&journal, p] { journal.push_back(std::string(FramePhaseName(p))); });

    engine.RunFrame(Time::FixedDeltaTime() * 2);  // brings two fixed steps due
    EXPECT_THAT(journal,
                ElementsAre("Input", "a.OnStep", "Physics", "Contacts", "a.OnStep", "Physics", "Contacts",
                            "TouchDispatch", "a.OnFrame", "routine", "tween", "a.OnLateFrame", "UiLayout",
                            "Render", "end-of-frame routine", "doomed.OnDisable", "doomed.OnDestroy"));
}

// Work in one phase runs in attach order; work detached while the phase runs (itself or a later
// one) is not called again, and work attached then first runs the next time.
TEST(FrameLoop, PhaseWorkMayAttachAndDetachWhileItsPhaseRuns) {
    Engine engine;
    Journal journal;
    PhaseSlot first, second, third;
    first = engine.Attach(FramePhase::Render, [&] {
        journal.push_back("first");
        engine.Detach(first);
        engine.Detach(third);
        engine.Attach(FramePhase::Render, [&] { journal.push_back("late"); });
    });
    second = engine.Attach(FramePhase::Render, [&] { journal.push_back("second"); });
    third = engine.Attach(FramePhase::Render, [&] { journal.push_back("third"); });
    engine.RunFrames(1);
    EXPECT_THAT(journal, ElementsAre("first", "second"));
    journal.clear();
    engine.RunFrames(1);
    EXPECT_THAT(journal, ElementsAre("second", "late"));
    engine.Detach(second);
    engine.Detach(second);  // twice is harmless
    journal.clear();
    engine.RunFrames(1);
    EXPECT_THAT(journal, ElementsAre("late"));
}

// Every click arrives in the input step: a routine it starts belongs to this frame, so NextFrame
// means the next one.
TEST(FrameLoop, TheFrameIsNumberedBeforeInput) {
    Journal journal;
    Engine engine;
    Recorder& host = engine.Scenes().Active().CreateObject("host").Attach<Recorder>(journal, "host");
    engine.RunFrame(0.001f);
    auto waitsAFrame = [&]() -> Routine {
        journal.push_back("started in frame " + std::to_string(Time::FrameCount()));
        co_await NextFrame{};
        journal.push_back("resumed in frame " + std::to_string(Time::FrameCount()));
    };
    bool clicked = false;
    engine.Attach(FramePhase::Input, [&] {
        if (!std::exchange(clicked, true)) host.StartRoutine(waitsAFrame());
    });
    journal.clear();
    engine.RunFrame(0.001f);
    EXPECT_THAT(journal, ElementsAre("started in frame 2", "host.OnFrame", "host.OnLateFrame"));
    journal.clear();
    engine.RunFrame(0.001f);
    EXPECT_THAT(journal, ElementsAre("host.OnFrame", "resumed in frame 3", "host.OnLateFrame"));
}

TEST(FrameLoop, TimeScaleStretchesGameTimeAndFixedSteps) {
    Engine engine;
    int steps = 0;
    engine.Attach(FramePhase::Physics, [&] { ++steps; });
    Time::SetTimeScale(10);
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(steps, 8);  // 1/6 s of game time holds eight 1/50 s steps
    EXPECT_NEAR(Time::GameTime(), 1.0f / 6, 1e-5);
    EXPECT_NEAR(Time::RealTime(), 1.0f / 60, 1e-6);
    // A long stall advances game time by at most what the step cap lets one frame run.
    Time::SetTimeScale(1);
    steps = 0;
    engine.RunFrame(5.0f);
    EXPECT_EQ(steps, Engine::kMaxStepsPerFrame);
    EXPECT_LT(Time::DeltaTime(), Engine::kMaxStepsPerFrame * Time::FixedDeltaTime() + 1e-6);
    EXPECT_EQ(Time::FrameCount(), 2);
}

}  // namespace
