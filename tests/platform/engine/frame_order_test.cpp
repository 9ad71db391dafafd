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
    scene.CreateObject("a").AddComponent<Recorder>(journal, "a");
    SceneObject& doomed = scene.CreateObject("doomed");
    doomed.AddComponent<Recorder>(journal, "doomed");
    engine.RunFrame(Engine::kHeadlessFrame);  // starts; no fixed step yet (1/60 < 1/50)
    journal.clear();

    Recorder& host = *scene.Find("a")->GetComponent<Recorder>();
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
    engine.OnInput = [&] {
        journal.push_back("input");
        scene.Destroy(doomed);  // pending objects get no further frame hooks
    };
    engine.OnPhysicsStep = [&] { journal.push_back("physics"); };
    engine.OnRender = [&] { journal.push_back("render"); };

    engine.RunFrame(Time::FixedDeltaTime());  // brings the first fixed step due
    EXPECT_THAT(journal,
                ElementsAre("input", "a.OnStep", "physics", "a.OnFrame", "routine", "tween", "a.OnLateFrame",
                            "render", "end-of-frame routine", "doomed.OnDisable", "doomed.OnDestroy"));
    engine.OnInput = nullptr;
}

// Every click arrives in the input step: a routine it starts belongs to this frame, so NextFrame
// means the next one.
TEST(FrameLoop, TheFrameIsNumberedBeforeInput) {
    Journal journal;
    Engine engine;
    Recorder& host = engine.Scenes().Active().CreateObject("host").AddComponent<Recorder>(journal, "host");
    engine.RunFrame(0.001f);
    auto waitsAFrame = [&]() -> Routine {
        journal.push_back("started in frame " + std::to_string(Time::FrameCount()));
        co_await NextFrame{};
        journal.push_back("resumed in frame " + std::to_string(Time::FrameCount()));
    };
    bool clicked = false;
    engine.OnInput = [&] {
        if (!std::exchange(clicked, true)) host.StartRoutine(waitsAFrame());
    };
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
    engine.OnPhysicsStep = [&] { ++steps; };
    Time::SetTimeScale(10);
    engine.RunFrame(1.0f / 60);
    EXPECT_EQ(steps, 8);  // 1/6 s of game time holds eight 1/50 s steps
    EXPECT_NEAR(Time::GameTime(), 1.0f / 6, 1e-5);
    EXPECT_NEAR(Time::RealTime(), 1.0f / 60, 1e-6);
    // A long stall advances game time by at most a third of a second.
    Time::SetTimeScale(1);
    engine.RunFrame(5.0f);
    EXPECT_NEAR(Time::DeltaTime(), Time::MaxDeltaTime(), 1e-6);
    EXPECT_EQ(Time::FrameCount(), 2);
}

}  // namespace
