/*
 * Runs TransformCurve::Curve as a routine on a host component and checks where it puts another
 * object's transform. The routine moves the transform along a quadratic Bezier from its position
 * at the first step, through a control point's pull, to a target, with an animation curve turning
 * elapsed time into progress. StartRoutine takes the first step at once and each engine frame adds
 * 1/60 s, so the tests count frames to know the time.
 */
#include "game/util/transform_curve.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace {

struct Host : Component {};

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The members are initialised in this order, each from the ones above it, so reordering them would
// break the fixture.
struct TransformCurveTest : ::testing::Test {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    Host& host = scene.CreateObject("host").Attach<Host>();
    SceneObject& mover = scene.CreateObject("mover");
    Transform& t = mover.GetTransform();
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 1, 1);
    size_t Running() { return engine.Scenes().Routines().Count(); }
};

TEST_F(TransformCurveTest, FollowsTheBezierPathInWorldSpace) {
    SceneObject& parent = scene.CreateObject("parent");
    t.Reparent(&parent.GetTransform());
    // After 30 frames progress is 0.5: a quarter of the start, half of the control point (0, 2, 0)
    // and a quarter of the target (2, 0, 0) make (0.5, 1, 0).
    host.StartRoutine(TransformCurve::Curve(t, {0, 2, 0}, {2, 0, 0}, 1, linear));
    engine.RunFrames(15);
    parent.GetTransform().SetPosition({0, 0, 50});  // must not shift the path
    engine.RunFrames(15);
    ExpectNear(t.Position(), {0.5f, 1, 0});
}

TEST_F(TransformCurveTest, SnapsToTheTargetOneFrameAfterTheDurationIsReached) {
    // A curve that stops halfway: at elapsed == duration the transform is still mid-path.
    AnimationCurve halfway = AnimationCurve::Linear(0, 0, 1, 0.5f);
    // 29 frames are 0.483 s, short of 0.49, and 30 frames are 0.5 s, past it. The gap on both
    // sides keeps rounding in the summed time from shifting the frame.
    host.StartRoutine(TransformCurve::Curve(t, {0, 2, 0}, {2, 0, 0}, 0.49f, halfway));
    engine.RunFrames(29);
    EXPECT_LT(Vec3::Distance(t.Position(), {0.5f, 1, 0}), 0.1f);
    engine.RunFrames(1);  // elapsed reaches the duration in this frame
    ExpectNear(t.Position(), {0.5f, 1, 0});
    EXPECT_EQ(Running(), 1u);
    engine.RunFrames(1);
    EXPECT_EQ(t.Position(), (Vec3{2, 0, 0}));
    EXPECT_EQ(Running(), 0u);
}

TEST_F(TransformCurveTest, StartIsWhereTheTransformIsWhenTheRoutineStarts) {
    t.SetPosition({9, 9, 9});
    // Creating the routine runs none of its body, so (9, 9, 9) is never read as the start;
    // StartRoutine reads the origin set after it.
    Routine r = TransformCurve::Curve(t, {0, 2, 0}, {2, 0, 0}, 1, linear);
    t.SetPosition({0, 0, 0});
    host.StartRoutine(std::move(r));
    ExpectNear(t.Position(), {0, 0, 0});  // first step: no time has passed
    engine.RunFrames(30);
    ExpectNear(t.Position(), {0.5f, 1, 0});
}

TEST_F(TransformCurveTest, ZeroDurationJumpsAtOnce) {
    host.StartRoutine(TransformCurve::Curve(t, {0, 2, 0}, {2, 0, 0}, 0, linear));
    // No frame has run: the jump happens inside StartRoutine and the routine is already gone. A
    // NaN duration below is handled in the same way.
    EXPECT_EQ(t.Position(), (Vec3{2, 0, 0}));
    EXPECT_EQ(Running(), 0u);
    host.StartRoutine(TransformCurve::Curve(t, {0, 2, 0}, {5, 0, 0}, NAN, linear));
    EXPECT_EQ(t.Position(), (Vec3{5, 0, 0}));
}

TEST_F(TransformCurveTest, ProgressIsNotClampedAndTimeIsScaled) {
    // The middle key lifts progress to 1.5 at half time, and the result goes beyond the target: x
    // is 2.25 x 2 = 4.5 and y is -1.5 x 2 = -3.
    AnimationCurve overshoot{{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}};
    Time::SetTimeScale(2);
    host.StartRoutine(TransformCurve::Curve(t, {0, 2, 0}, {2, 0, 0}, 1, overshoot));
    engine.RunFrames(15);  // a quarter second of real time is half a second of game time
    // (1 - 1.5)^2 * start + 2 (1 - 1.5) 1.5 * c + 1.5^2 * target
    ExpectNear(t.Position(), {4.5f, -3, 0}, 1e-3f);
    // The scale is set through a static call, so it is put back for the tests that follow.
    Time::SetTimeScale(1);
}

TEST_F(TransformCurveTest, EndsWhenTheMovedObjectIsDestroyed) {
    host.StartRoutine(TransformCurve::Curve(t, {0, 2, 0}, {2, 0, 0}, 1, linear));
    engine.RunFrames(5);
    // From here on t refers to a destroyed object, so only the routine count may be checked.
    scene.Destroy(mover);
    engine.RunFrames(3);
    EXPECT_EQ(Running(), 0u);
}

TEST_F(TransformCurveTest, StopsWithTheComponentRunningIt) {
    host.StartRoutine(TransformCurve::Curve(t, {0, 2, 0}, {2, 0, 0}, 1, linear));
    engine.RunFrames(30);
    scene.Destroy(host.Object());
    engine.RunFrames(1);  // the object goes at the end of this frame
    const Vec3 left = t.Position();
    // Together with the 31 frames before, this is well past the one-second duration, so a routine
    // still alive would have reached the target.
    engine.RunFrames(40);
    EXPECT_EQ(t.Position(), left);
    EXPECT_EQ(Running(), 0u);
}

}  // namespace
