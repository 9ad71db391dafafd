/*
 * Drives PoseMachine through flags, one-shot pulses and direct Play calls, and reads back the
 * state, fade and state time after each step. Input only sets parameters; Advance then takes at
 * most one transition per layer, trying those from any state first, and moves the clocks. Most
 * tests call Advance by hand with round time steps, while the last lets engine frames do it. The
 * fixture's states and parameters must be added before the transitions that name them.
 */
#include "platform/anim/pose_machine.h"

#include <gtest/gtest.h>

#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

namespace {

// The character's poses: hanging, pulled up while the player holds, a cheer on a trigger.
struct PoseMachineTest : ::testing::Test {
    Engine engine;
    PoseMachine& poses = engine.Scenes().Active().CreateObject("character").Attach<PoseMachine>();

    void SetUp() override {
        // The first state added is the one the machine starts in, so Hang must stay first.
        for (const char* s : {"Hang", "Pull", "Cheer"}) poses.AddState(s);
        poses.AddFlag("Holding");
        poses.AddPulse("Win");
        ASSERT_TRUE(poses.AddTransition("Hang", "Pull", {{"Holding", true}}, 0.2f));
        ASSERT_TRUE(poses.AddTransition("Pull", "Hang", {{"Holding", false}}, 0.2f));
        // "*" matches any current state. With no fade time given, the change to Cheer is
        // immediate.
        ASSERT_TRUE(poses.AddTransition("*", "Cheer", {{"Win"}}));
    }
};

TEST_F(PoseMachineTest, BoolsMoveBetweenStatesWithACrossfade) {
    EXPECT_EQ(poses.State(), "Hang");
    poses.Advance(0.1f);
    EXPECT_EQ(poses.State(), "Hang");
    poses.SetFlag("Holding", true);
    // The Advance that takes a transition enters the state at time 0 and fade 0. The next 0.1 s is
    // half of the 0.2 s fade, and another 0.1 s ends it, which empties FadingFrom.
    poses.Advance(0.1f);
    EXPECT_EQ(poses.State(), "Pull");
    EXPECT_EQ(poses.FadingFrom(), "Hang");
    EXPECT_FLOAT_EQ(poses.Fade(), 0);
    poses.Advance(0.1f);
    EXPECT_NEAR(poses.Fade(), 0.5f, 1e-5f);
    EXPECT_NEAR(poses.StateTime(), 0.1f, 1e-6f);
    poses.Advance(0.1f);
    EXPECT_EQ(poses.FadingFrom(), "");
    EXPECT_EQ(poses.Fade(), 1);
    // Still holding: stays pulled.
    poses.Advance(0.1f);
    EXPECT_EQ(poses.State(), "Pull");
    poses.SetFlag("Holding", false);
    poses.Advance(0.1f);
    EXPECT_EQ(poses.State(), "Hang");
}

TEST_F(PoseMachineTest, ATriggerFiresOnceAndIsConsumed) {
    poses.Pulse("Win");
    EXPECT_TRUE(poses.PulseSet("Win"));
    // Taking the transition clears the pulse, so one Pulse call cannot fire twice.
    poses.Advance(0.02f);
    EXPECT_EQ(poses.State(), "Cheer");
    EXPECT_FALSE(poses.PulseSet("Win"));
    EXPECT_EQ(poses.FadingFrom(), "");
    // An any-state transition does not restart the state it leads to.
    ASSERT_TRUE(poses.AddTransition("*", "Cheer", {}));
    poses.Advance(0.5f);
    poses.Advance(0.5f);
    EXPECT_NEAR(poses.StateTime(), 1.0f, 1e-6f);
}

TEST_F(PoseMachineTest, OneTransitionPerLayerAndFrameAndAnyStateFirst) {
    // Pull -> Hang would fire straight after Hang -> Pull if a frame ran more than one.
    poses.AddState("Drop");
    // Without conditions it is ready as soon as Pull is entered, so still being in Pull after one
    // Advance proves that only one transition ran.
    ASSERT_TRUE(poses.AddTransition("Pull", "Drop", {}));
    poses.SetFlag("Holding", true);
    poses.Advance(0.02f);
    EXPECT_EQ(poses.State(), "Pull");
    // Now both Pull to Drop and the any-state transition to Cheer are ready, and Cheer wins.
    poses.Pulse("Win");
    poses.Advance(0.02f);
    EXPECT_EQ(poses.State(), "Cheer");
}

TEST_F(PoseMachineTest, LayersRunTheirOwnStatesWithClampedWeights) {
    // AddLayer returns the index that the later calls need; calls without one work on layer 0.
    // Flags belong to the whole machine, so Danger is added without a layer.
    const int face = poses.AddLayer("Face", 0.5f);
    poses.AddState("Calm", face);
    poses.AddState("Scared", face);
    poses.AddFlag("Danger");
    ASSERT_TRUE(poses.AddTransition("Calm", "Scared", {{"Danger", true}}, 0, face));
    poses.SetFlag("Danger", true);
    poses.Advance(0.02f);
    EXPECT_EQ(poses.State(face), "Scared");
    EXPECT_EQ(poses.State(0), "Hang");
    EXPECT_EQ(poses.FindLayer("Face"), face);
    EXPECT_EQ(poses.LayerBlend(face), 0.5f);
    poses.SetLayerBlend(face, 3);
    EXPECT_EQ(poses.LayerBlend(face), 1);
    poses.SetLayerBlend(face, -1);
    EXPECT_EQ(poses.LayerBlend(face), 0);
    // An index without a layer gives an empty name.
    EXPECT_EQ(poses.State(7), "");
}

TEST_F(PoseMachineTest, UnknownNamesAreLoggedAndChangeNothing) {
    ScopedLogCapture log;
    EXPECT_FALSE(poses.AddTransition("Hang", "Fly", {}));
    // Both states exist, but one unknown condition name is enough to refuse the transition.
    EXPECT_FALSE(poses.AddTransition("Hang", "Pull", {{"Grip", true}}));
    poses.SetFlag("Grip", true);
    // If this set the pulse after all, the Advance below would go to Cheer instead of staying in
    // Hang.
    poses.SetFlag("Win", true);  // a trigger, not a bool
    EXPECT_FALSE(poses.Play("Fly"));
    poses.Advance(0.02f);
    EXPECT_EQ(poses.State(), "Hang");
    EXPECT_TRUE(log.Contains("\"Fly\""));
    EXPECT_TRUE(log.Contains("unknown trigger \"Grip\""));
    EXPECT_TRUE(log.Contains("SetFlag of an unknown bool \"Win\""));
}

TEST_F(PoseMachineTest, PlayJumpsOrFadesAndTheFramesDriveTheMachine) {
    EXPECT_TRUE(poses.Play("Cheer", 0, 0.5f));
    EXPECT_EQ(poses.FadingFrom(), "Hang");
    poses.SetFlag("Holding", true);
    // Without a fade time Play jumps straight back to Hang. The first of the two frames then takes
    // Hang to Pull and the second adds 1/60 s of state time.
    poses.Play("Hang");
    engine.RunFrames(2);
    EXPECT_EQ(poses.State(), "Pull");
    EXPECT_NEAR(poses.StateTime(), 1.0f / 60, 1e-5f);
}

}  // namespace
