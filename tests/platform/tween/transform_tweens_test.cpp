/*
 * Checks the tween helpers for transforms by starting them on objects of a real scene, advancing
 * time in large steps and reading the transforms back. The fixture's engine supplies both the
 * tween engine and the scene, and the tests hand that tween engine to the helpers. The last test
 * leaves it out and lets the engine's own frames move time on.
 */
#include "platform/tween/transform_tweens.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The engine has to stay the first member: the two references are bound from it, and members are
// built in declaration order. Step moves the tweens alone and runs no engine frame.
struct TransformTweensTest : ::testing::Test {
    Engine engine;
    TweenEngine& tweens = engine.Tweens();
    Scene& scene = engine.Scenes().Active();
    void Step(int frames, float dt) {
        for (int i = 0; i < frames; ++i) tweens.Advance(dt, dt);
    }
};

TEST_F(TransformTweensTest, WorldMovesKeepTheirPathWhenTheParentMoves) {
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& child = scene.CreateObject("child", &parent.GetTransform());
    parent.GetTransform().SetPosition({10, 0, 0});
    Transform& t = child.GetTransform();
    TransformTweens::MoveTo(t, {10, 4, 0}, 1, tweens).Eased(Ease::Linear);
    Step(1, 0.5f);
    // The world target stays (10, 4, 0) while the parent shifts, so at 0.75 s the child is at y =
    // 4 * 0.75 = 3. Its local x ends at 10 - (-5) = 15.
    parent.GetTransform().SetPosition({-5, 0, 0});
    Step(1, 0.25f);
    ExpectNear(t.Position(), {10, 3, 0});
    Step(1, 0.25f);
    ExpectNear(t.Position(), {10, 4, 0});
    ExpectNear(t.LocalPosition(), {15, 4, 0});
}

TEST_F(TransformTweensTest, AxisMovesAndScalesLeaveTheOtherAxesAlone) {
    Transform& t = scene.CreateObject("a").GetTransform();
    t.SetLocalPosition({1, 2, 3});
    TransformTweens::LocalMoveAxisTo(t, Axis::X, 360, 1, tweens).Eased(Ease::Linear);
    // Shares the position with the x move above: the offset adds 10 to y, 2 + 10 = 12, and nothing
    // to x or z.
    TransformTweens::LocalMoveTo(t, {0, 10, 0}, 1, tweens).ByOffset().Eased(Ease::Linear);
    TransformTweens::ScaleAxisTo(t, Axis::Z, 95, 1, tweens).ByOffset();
    TransformTweens::ScaleAxisTo(t, Axis::X, 0.9f, 1, tweens);
    Step(2, 0.5f);
    ExpectNear(t.LocalPosition(), {360, 12, 3});
    ExpectNear(t.LocalScale(), {0.9f, 1, 96});
}

TEST_F(TransformTweensTest, RotationModes) {
    Transform& shortWay = scene.CreateObject("short").GetTransform();
    Transform& fullTurn = scene.CreateObject("turn").GetTransform();
    shortWay.SetLocalEulerAngles({0, 0, 356});
    TransformTweens::LocalRotateTo(shortWay, Vec3{0, 0, 4}, 1, TurnPath::Shortest, tweens)
        .Eased(Ease::Linear);
    TransformTweens::LocalRotateTo(fullTurn, Vec3{0, 0, -360}, 1, TurnPath::AsAngles, tweens)
        .Eased(Ease::Linear);
    // At half time the first has turned 4 of its 8 degrees, from 356 to 0. The second is at -180,
    // although it ends in the orientation it started from.
    Step(1, 0.5f);
    EXPECT_LT(Quat::Angle(shortWay.LocalRotation(), Quat::Identity()), 0.01f);  // through 0, not 180
    EXPECT_NEAR(Quat::Angle(fullTurn.LocalRotation(), Quat::Identity()), 180, 0.01f);
    Step(1, 0.5f);
    EXPECT_LT(Quat::Angle(shortWay.LocalRotation(), Quat::Euler(0, 0, 4)), 0.01f);
    EXPECT_LT(Quat::Angle(fullTurn.LocalRotation(), Quat::Identity()), 0.01f);
}

TEST_F(TransformTweensTest, KillTweensOfTheTransformAndDestroyedObjects) {
    SceneObject& a = scene.CreateObject("a");
    SceneObject& b = scene.CreateObject("b");
    int completions = 0;
    TransformTweens::ScaleTo(a.GetTransform(), 2.0f, 1, tweens).WhenDone([&] { ++completions; });
    TransformTweens::LocalMoveTo(a.GetTransform(), {1, 1, 1}, 1, tweens).WhenDone([&] { ++completions; });
    TransformTweens::ShakeLocalPosition(b.GetTransform(), 1, {10, 10, 0}, 10, 90, true, tweens)
        .WhenDone([&] { ++completions; });
    Step(1, 0.25f);
    EXPECT_TRUE(tweens.IsTweening(&a.GetTransform()));
    EXPECT_EQ(tweens.KillTweensOf(&a.GetTransform(), true), 2);
    EXPECT_EQ(completions, 2);
    ExpectNear(a.GetTransform().LocalScale(), {2, 2, 2});
    // A destroyed object's tweens end without touching its (freed) transform.
    scene.DestroyNow(b);
    // These 2 s outlast the 1 s shake, so if it were still alive it would complete and raise the
    // count to 3.
    Step(8, 0.25f);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TransformTweensTest, TheRunningEngineAdvancesTweensOnGameTime) {
    Transform& t = scene.CreateObject("a").GetTransform();
    Tween move = TransformTweens::MoveAxisTo(t, Axis::Y, 6, 0.5f).Eased(Ease::Linear);
    engine.RunFrames(15);  // a quarter second
    EXPECT_NEAR(t.Position().y, 3, 1e-3f);
    EXPECT_EQ(TransformTweens::Kill(t), 1);
    EXPECT_FALSE(move.IsActive());
}

}  // namespace
