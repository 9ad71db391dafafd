/*
 * Checks that simulated bodies are drawn between their last two recorded steps, and that
 * everything else is drawn where it stands. Each test moves the body, calls Record once per step,
 * then Prepare with the fraction of the way from the older pose to the newer, and only then reads
 * the drawn position.
 */
#include "platform/render/internal/pose_history.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

// Bodies outside a physics world: the test moves them as steps would.
struct PoseHistoryTest : ::testing::Test {
    PoseHistoryTest() {
        body = &engine.Scenes().Active().CreateObject("balloon");
        body->Attach<RigidBody>();
        child = &engine.Scenes().Active().CreateObject("string");
        // The child hangs one unit below the body and has no rigid body, so only its parent can
        // move its drawn pose.
        child->GetTransform().Reparent(&body->GetTransform(), false);
        child->GetTransform().SetLocalPosition({0, -1, 0});
    }
    // Hands over the current world matrix and keeps only the translation of the matrix to draw
    // with.
    Vec3 Drawn(SceneObject& o) const {
        return poses.DrawMatrix(o.GetTransform(), o.GetTransform().LocalToWorldMatrix()).Translation();
    }
    Engine engine;
    SceneObject* body = nullptr;
    SceneObject* child = nullptr;
    PoseHistory poses;
};

TEST_F(PoseHistoryTest, DrawsBetweenTheLastTwoStepsAndCarriesChildren) {
    body->GetTransform().SetPosition({0, 0, 0});
    poses.Record(engine.Scenes());
    body->GetTransform().SetPosition({0, 2, 4});
    poses.Record(engine.Scenes());
    // A quarter of the way from (0, 0, 0) to (0, 2, 4) is (0, 0.5, 1). The child follows at y 0.5
    // - 1 = -0.5; left uncorrected it would be at 1.
    poses.Prepare(0.25f);
    const Vec3 p = Drawn(*body);
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
    EXPECT_NEAR(Drawn(*child).y, -0.5f, 1e-5f);
    poses.Prepare(1);
    EXPECT_NEAR(Drawn(*body).z, 4, 1e-5f);
}

TEST_F(PoseHistoryTest, WhatMovedSinceTheStepOrIsNotSimulatedIsDrawnWhereItIs) {
    const struct {
        const char* name;
        void (*change)(SceneObject&);
    } cases[] = {
        {"teleported after the step",
         [](SceneObject& o) {
             o.GetTransform().SetPosition({9, 9, 9});
         }},
        {"kinematic", [](SceneObject& o) { o.Find<RigidBody>()->SetKinematic(true); }},
        {"disabled", [](SceneObject& o) { o.Find<RigidBody>()->SetEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one body, so what the previous case switched off is restored before
        // recording.
        body->Find<RigidBody>()->SetKinematic(false);
        body->Find<RigidBody>()->SetEnabled(true);
        body->GetTransform().SetPosition({0, 0, 0});
        poses.Record(engine.Scenes());
        body->GetTransform().SetPosition({0, 0, 4});
        poses.Record(engine.Scenes());
        c.change(*body);
        poses.Prepare(0.5f);
        // Blending would have put the body at z 2, halfway between the steps.
        EXPECT_EQ(poses.CorrectedCount(), 0u);
        EXPECT_EQ(Drawn(*body), body->GetTransform().Position());
    }
}

TEST_F(PoseHistoryTest, ABodyMissingFromAStepStartsAgainFromItsPose) {
    body->GetTransform().SetPosition({0, 0, 0});
    poses.Record(engine.Scenes());
    body->GetTransform().SetPosition({0, 0, 4});
    // Not live during this step, so the pose recorded at z 0 must be dropped; blending from it
    // later would draw z 2 instead of 4.
    body->SetLive(false);
    poses.Record(engine.Scenes());
    body->SetLive(true);
    poses.Record(engine.Scenes());
    poses.Prepare(0.5f);
    EXPECT_EQ(Drawn(*body).z, 4);
}

}  // namespace
