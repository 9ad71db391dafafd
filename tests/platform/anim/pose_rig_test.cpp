#include "platform/anim/pose_rig.h"

#include <gtest/gtest.h>

#include "platform/anim/pose_machine.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace {

// A figure of two joints: an arm that lifts in the air and waves on a second layer, and a head.
struct PoseRigTest : ::testing::Test {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& figure = scene.CreateObject("figure");
    SceneObject& arm = scene.CreateObject("arm", &figure.GetTransform());
    SceneObject& head = scene.CreateObject("head", &figure.GetTransform());
    PoseMachine& poses = figure.Attach<PoseMachine>();
    PoseRig& rig = figure.Attach<PoseRig>();
    int wave = 0;

    void SetUp() override {
        arm.GetTransform().SetLocalPosition({0.5f, 1, 0});
        head.GetTransform().SetLocalRotation(Quat::Euler(0, 90, 0));
        poses.AddState("Stand");
        poses.AddState("Air");
        poses.AddFlag("InAir");
        poses.AddTransition("Stand", "Air", {{"InAir", true}}, 0.5f);
        poses.AddTransition("Air", "Stand", {{"InAir", false}}, 0.5f);
        wave = poses.AddLayer("Wave", 0);
        poses.AddState("Waving", wave);
        rig.AddJoint("arm", arm);
        rig.AddJoint("head", head);
        rig.WeightFollowSeconds = 0.2f;
        JointPose lifted;
        lifted.angles = {0, 0, 100};
        rig.SetPose("Air", "arm", lifted);
        JointPose nod;
        nod.angles = {20, 0, 0};
        rig.SetPose("Air", "head", nod);
        JointPose waving;
        waving.angles = {0, 0, 160};
        rig.SetPose("Waving", "arm", waving, wave);
    }

    // The angle in degrees between a joint's rotation and its rest turned by euler.
    static float Off(const SceneObject& joint, Quat rest, Vec3 euler) {
        return Quat::Angle(joint.GetTransform().LocalRotation(), rest * Quat::Euler(euler));
    }
    void Step(float dt) {
        poses.Advance(dt);
        rig.Apply(dt);
    }
};

TEST_F(PoseRigTest, StatesShowTheirPosesAndCrossfadeFromTheLastOne) {
    const Quat headRest = Quat::Euler(0, 90, 0);
    Step(0.1f);
    // Standing names no joint: both rest.
    EXPECT_LT(Off(arm, {}, {0, 0, 0}), 0.01f);
    EXPECT_LT(Off(head, headRest, {0, 0, 0}), 0.01f);

    poses.SetFlag("InAir", true);
    Step(0);
    Step(0.25f);  // half of the half-second fade
    EXPECT_NEAR(Off(arm, {}, {0, 0, 50}), 0, 0.5f);
    EXPECT_NEAR(Off(head, headRest, {10, 0, 0}), 0, 0.5f);
    Step(0.3f);
    EXPECT_LT(Off(arm, {}, {0, 0, 100}), 0.01f);
    EXPECT_LT(Off(head, headRest, {20, 0, 0}), 0.01f);
    // The rest place is kept under the rotation.
    EXPECT_FLOAT_EQ(arm.GetTransform().LocalPosition().y, 1);

    // Back down, the fade starts from the air pose.
    poses.SetFlag("InAir", false);
    Step(0);
    Step(0.1f);
    EXPECT_NEAR(Off(arm, {}, {0, 0, 80}), 0, 0.5f);
}

TEST_F(PoseRigTest, ASecondLayerShowsByItsWeightFollowedSmoothlyOnlyOnTheJointsItNames) {
    poses.SetFlag("InAir", true);
    Step(0);
    Step(1);
    EXPECT_LT(Off(arm, {}, {0, 0, 100}), 0.01f);

    poses.SetLayerBlend(wave, 0.4f);
    Step(0.05f);  // a quarter of the follow time: the weight shown is 0.25 of the way there
    EXPECT_NEAR(rig.ShownWeight(wave), 0.25f, 1e-5f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(rig.ShownWeight(wave), 0.4f);
    // 40 % of the way from the base pose's 100 degrees to the layer's 160.
    EXPECT_NEAR(Off(arm, {}, {0, 0, 124}), 0, 0.5f);
    // The head is not named by the layer: the base layer's pose shows.
    EXPECT_LT(Off(head, Quat::Euler(0, 90, 0), {20, 0, 0}), 0.01f);

    poses.SetLayerBlend(wave, 0);
    Step(0.1f);
    EXPECT_NEAR(rig.ShownWeight(wave), 0, 1e-5f);
    EXPECT_LT(Off(arm, {}, {0, 0, 100}), 0.01f);
}

TEST_F(PoseRigTest, SwingsRunOnTheRigsClockAroundTheMiddle) {
    JointPose bob;
    bob.offset = {0, 0.2f, 0};
    bob.offsetSwing = {0, 0.1f, 0};
    bob.angleSwing = {0, 0, 30};
    bob.rate = 1;
    rig.SetPose("Stand", "arm", bob);
    struct Case {
        float at;  // seconds on the clock
        float y, angle;
    };
    const Case cases[] = {{0, 1.2f, 0}, {0.25f, 1.3f, 30}, {0.5f, 1.2f, 0}, {0.75f, 1.1f, -30}};
    float clock = 0;
    for (const Case& c : cases) {
        Step(c.at - clock);
        clock = c.at;
        EXPECT_NEAR(arm.GetTransform().LocalPosition().y, c.y, 1e-4f) << c.at;
        EXPECT_LT(Off(arm, {}, {0, 0, c.angle}), 0.05f) << c.at;
    }
}

TEST_F(PoseRigTest, UnknownJointsAreReportedAndDestroyedJointsPassedOver) {
    ScopedLogCapture log;
    rig.SetPose("Air", "tail", JointPose{});
    EXPECT_TRUE(log.Contains("PoseRig: no joint \"tail\""));
    EXPECT_EQ(rig.AddJoint("arm", head), 0);  // a name twice keeps the first joint
    EXPECT_EQ(rig.JointCount(), 2);

    scene.DestroyNow(arm);
    poses.SetFlag("InAir", true);
    Step(0);
    Step(1);
    EXPECT_LT(Off(head, Quat::Euler(0, 90, 0), {20, 0, 0}), 0.01f);
}

TEST_F(PoseRigTest, FollowsItsMachineEveryLateFrame) {
    poses.SetFlag("InAir", true);
    for (int i = 0; i < 60; ++i) engine.RunFrame(1.0f / 60);
    EXPECT_LT(Off(arm, {}, {0, 0, 100}), 0.01f);
}

}  // namespace
