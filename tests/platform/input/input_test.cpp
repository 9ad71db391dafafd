/*
 * Checks how Input turns a stream of scripted events into per-frame state: held buttons and keys,
 * their down and up edges, touches with phases, and focus. Tests queue steps on an InputScript,
 * and each Frame call plays those due up to the next wait before the test reads the result. Edges
 * last for one frame, so the checks must follow the Frame call they belong to. One test runs an
 * Input from an engine's input phase instead.
 */
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/input/input_script.h"

namespace {

struct InputTest : ::testing::Test {
    Input input;
    InputScript& script = input.UseSource<InputScript>();
    double now = 0;
    // The clock moves on after the frame has begun, so the first frame starts at 0 and frame n at
    // (n - 1) / 60 s.
    void Frame() {
        input.BeginFrame(now);
        now += 1.0 / 60.0;
    }
};

TEST_F(InputTest, MousePressAndReleaseReportEachEdgeForOneFrame) {
    // The press plays in frame 1 and the wait skips frame 2, so the move and the release share
    // frame 3.
    script.Press(10, 20).WaitFrames(2).MoveTo(30, 40).Release();
    Frame();
    EXPECT_TRUE(input.MouseWentDown());
    EXPECT_TRUE(input.MouseHeld());
    EXPECT_FALSE(input.MouseWentUp());
    EXPECT_EQ(input.MousePosition(), Vec2(10, 20));
    Frame();
    EXPECT_FALSE(input.MouseWentDown());
    EXPECT_TRUE(input.MouseHeld());
    Frame();
    EXPECT_TRUE(input.MouseWentUp());
    EXPECT_FALSE(input.MouseHeld());
    EXPECT_EQ(input.MousePosition(), Vec2(30, 40));
    Frame();
    EXPECT_FALSE(input.MouseWentUp());
    EXPECT_FALSE(input.MouseHeld(MouseButton::Right));
}

// Both edges must survive a press and release within one frame, or a quick click would be lost;
// only the held state shows the final result.
TEST_F(InputTest, PressAndReleaseInsideOneFrameStillReportBothEdges) {
    script.Press(5, 5).Release().Tap(Key::Y);
    Frame();
    EXPECT_TRUE(input.MouseWentDown());
    EXPECT_TRUE(input.MouseWentUp());
    EXPECT_FALSE(input.MouseHeld());
    EXPECT_TRUE(input.KeyWentDown(Key::Y));
    EXPECT_TRUE(input.KeyWentUp(Key::Y));
    EXPECT_FALSE(input.KeyHeld(Key::Y));
    Frame();
    EXPECT_FALSE(input.MouseWentDown());
    EXPECT_FALSE(input.KeyWentDown(Key::Y));
}

TEST_F(InputTest, KeysAndTheBackKey) {
    script.KeyDown(Key::Back).WaitFrames(1).KeyUp(Key::Back);
    Frame();
    EXPECT_TRUE(input.BackPressed());
    EXPECT_TRUE(input.KeyHeld(Key::Back));
    EXPECT_FALSE(input.KeyHeld(Key::Y));
    Frame();
    // BackPressed reports the moment of pressing, not the hold, so it is already false one frame
    // later.
    EXPECT_FALSE(input.BackPressed());
    EXPECT_TRUE(input.KeyWentUp(Key::Back));
    EXPECT_FALSE(input.KeyHeld(Key::Back));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesWithDeltas) {
    // This wait and the one that opens the next line add up: frame 2 has no events, which is what
    // makes the touch stationary there.
    script.TouchDown(7, 100, 100).WaitFrames(1);
    script.WaitFrames(1).TouchMove(7, 110, 90).TouchDown(8, 0, 0).WaitFrames(1).TouchUp(7).TouchCancel(8);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).id, 7);
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // The delta is the move since the previous frame: 110 - 100 = 10 and 90 - 100 = -10.
    EXPECT_EQ(input.GetTouch(0).delta, Vec2(10, -10));
    EXPECT_EQ(input.FindTouch(8)->phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.FindTouch(7)->phase, TouchPhase::Ended);
    // TouchUp gives no position, so the ended touch keeps its last one. It stays listed for this
    // one frame so that readers can see the end.
    EXPECT_EQ(input.FindTouch(7)->position, Vec2(110, 90));
    EXPECT_EQ(input.FindTouch(8)->phase, TouchPhase::Cancelled);
    Frame();
    EXPECT_EQ(input.TouchCount(), 0);
    EXPECT_EQ(input.FindTouch(7), nullptr);
}

TEST_F(InputTest, ATouchThatBeginsAndEndsInOneFrameShowsBothPhasesInOrder) {
    // The events after the end wait with it, so the key tap after the touch stays after it.
    script.TouchDown(1, 5, 5).TouchUp(1).Tap(Key::Enter).TouchDown(1, 9, 9);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_FALSE(input.KeyWentDown(Key::Enter));
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input.KeyWentDown(Key::Enter));
    // The second TouchDown reuses id 1, which already showed its end in the previous frame, so its
    // beginning is held back to this one. One touch shows one phase per frame.
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(9, 9));
}

TEST_F(InputTest, LosingFocusReleasesEverythingHeld) {
    script.Press(1, 1).KeyDown(Key::Space).TouchDown(3, 1, 1).WaitFrames(1).LoseFocus();
    Frame();
    Frame();
    EXPECT_FALSE(input.HasFocus());
    EXPECT_TRUE(input.MouseWentUp());
    EXPECT_FALSE(input.MouseHeld());
    EXPECT_TRUE(input.KeyWentUp(Key::Space));
    // Touches cut off by the focus loss are cancelled rather than ended, so a reader can tell them
    // from a finger that was lifted.
    EXPECT_EQ(input.FindTouch(3)->phase, TouchPhase::Cancelled);
    // The script has played out by now; steps added later are picked up by the next frame.
    script.GainFocus().Release();
    Frame();
    EXPECT_TRUE(input.HasFocus());
    // The release that arrives after the loss is not a second one.
    EXPECT_FALSE(input.MouseWentUp());
}

TEST_F(InputTest, WaitsCountFramesOrRealSeconds) {
    script.WaitFrames(3).Tap(Key::A).WaitSeconds(0.5).Tap(Key::B);
    // Zero means the key was not seen, since frames are counted from 1. The loop's 60 frames leave
    // room beyond the expected 34.
    int aFrame = 0, bFrame = 0;
    for (int f = 1; f <= 60; ++f) {
        Frame();
        if (input.KeyWentDown(Key::A)) aFrame = f;
        if (input.KeyWentDown(Key::B)) bFrame = f;
    }
    EXPECT_EQ(aFrame, 4);
    // Reached at frame 4 (0.05 s), due at 0.55 s: the frame that starts at 33/60 s.
    EXPECT_EQ(bFrame, 34);
    EXPECT_TRUE(script.Finished());
}

TEST(InputHookup, TheInputPhaseUpdatesTheInputBeforeWorkAttachedAfterIt) {
    Engine engine;
    bool laterWorkSawPress = false;
    Input* seen = nullptr;
    {
        // The input attaches its own update to the engine here. Work in a phase runs in attach
        // order, so the callback attached next reads state that is already updated for this frame.
        Input input(engine);
        PhaseSlot later = engine.Attach(FramePhase::Input, [&] {
            seen = &Input::Current();
            laterWorkSawPress = Input::Current().MouseWentDown();
        });
        // Setting the source after the callback is attached does no harm, because nothing reads it
        // until the frame runs.
        input.UseSource<InputScript>().Press(3, 4);
        EXPECT_EQ(&Input::Current(), &input);
        engine.RunFrame(Engine::kHeadlessFrame);
        EXPECT_EQ(seen, &input);
        EXPECT_TRUE(laterWorkSawPress);
        engine.Detach(later);
    }
    // Gone with its input: the idle one answers and nothing of it runs in the phase any more.
    EXPECT_FALSE(Input::Current().MouseHeld());
    engine.RunFrame(Engine::kHeadlessFrame);
    EXPECT_FALSE(Input::Current().MouseWentDown());
}

TEST_F(InputTest, WithMultiTouchOffOnlyTheFirstFingerIsSeen) {
    // The setting is static and outlives this test's input, so it is switched back on at the end
    // for the tests that follow.
    Input::SetMultiTouch(false);
    script.TouchDown(1, 10, 10).TouchDown(2, 50, 50).WaitFrames(1);
    script.TouchMove(2, 60, 60).TouchMove(1, 20, 10).WaitFrames(1);
    script.TouchUp(1).WaitFrames(1).TouchMove(2, 70, 70).TouchUp(2).TouchDown(3, 30, 30);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).id, 1);
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    // The move of finger 2 comes first in the script but is ignored; only finger 1 changes
    // position.
    EXPECT_EQ(input.GetTouch(0).position, Vec2(20, 10));
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    // The second finger never shows, even once the first is up; a new finger is the first one.
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).id, 3);
    Input::SetMultiTouch(true);
    EXPECT_TRUE(Input::MultiTouch());
}

TEST(InputKeys, NamesRoundTripAndEscapeIsBack) {
    // Each key value from 1 up must come back from its own name, so two keys cannot share one.
    for (int i = 1; i < KEY_COUNT; ++i)
        EXPECT_EQ(KeyFromName(KeyName(static_cast<Key>(i))), static_cast<Key>(i));
    // The name escape is accepted as another word for Back, and the lower-case y below shows that
    // a name need not be capitalised.
    EXPECT_EQ(KeyFromName("escape"), Key::Back);
    EXPECT_EQ(KeyFromName("y"), Key::Y);
    EXPECT_FALSE(KeyFromName("Hyper").has_value());
}

}  // namespace
