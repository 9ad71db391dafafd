// Hierarchy changes made while a subtree is being freed, or between marking and freeing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "support/recorder.h"

using ::testing::Contains;

namespace {

// Runs an action from its OnDestroy.
struct OnDestroyDo : Component {
    std::function<void()> action;
    void OnDestroy() override {
        if (action) action();
    }
};

Routine CountFrames(int& n) {
    for (;;) {
        ++n;
        co_await NextFrame{};
    }
}

struct HierarchyDuringDestroy : ::testing::Test {
    Engine engine;
    Scene& scene() { return engine.Scenes().Active(); }
};

// A freed object must never be left in a live object's children, nor a live object under a freed one.
TEST_F(HierarchyDuringDestroy, ReparentingInOnDestroyLeavesNoLinkToAFreedTransform) {
    SceneObject& survivor = scene().CreateObject("survivor");
    SceneObject& outsider = scene().CreateObject("outsider");
    SceneObject& doomed = scene().CreateObject("doomed");
    SceneObject& child = scene().CreateObject("child", &doomed.GetTransform());
    Transform* childT = &child.GetTransform();
    Transform* survivorT = &survivor.GetTransform();
    Transform* doomedT = &doomed.GetTransform();
    Transform* outsiderT = &outsider.GetTransform();
    // The child tries to escape; the parent tries to adopt a live object and to build a new child.
    child.Attach<OnDestroyDo>().action = [=] { childT->Reparent(survivorT); };
    doomed.Attach<OnDestroyDo>().action = [&, doomedT, outsiderT] {
        outsiderT->Reparent(doomedT);
        scene().CreateObject("late", doomedT);
    };
    Ref<SceneObject> c = child;
    scene().Destroy(doomed);
    ScopedLogCapture log;
    engine.RunFrames(1);

    EXPECT_TRUE(log.Contains("being destroyed"));
    EXPECT_FALSE(c);
    EXPECT_EQ(survivor.GetTransform().ChildCount(), 0);
    ASSERT_TRUE(outsider.IsAlive());
    EXPECT_EQ(outsider.GetTransform().Parent(), nullptr);
    for (SceneObject* o : scene().RootObjects()) EXPECT_EQ(o->GetTransform().Parent(), nullptr);
    // Walking every live transform touches only live memory (the sanitizer build checks this).
    for (SceneObject* o : scene().RootObjects())
        for (Transform* t : o->GetTransform().Children()) EXPECT_TRUE(t->Object().IsAlive());
}

// A child marked with its parent stays marked when moved out before the end of the frame: it goes
// at the end of the frame like the rest of the subtree, its hooks run and its routines stop.
TEST_F(HierarchyDuringDestroy, AMarkedChildMovedOutOfItsSubtreeIsStillDestroyed) {
    Journal journal;
    SceneObject& parent = scene().CreateObject("parent");
    SceneObject& child = scene().CreateObject("child", &parent.GetTransform());
    Recorder& rec = child.Attach<Recorder>(journal, "child");
    int steps = 0;
    rec.StartRoutine(CountFrames(steps));
    engine.RunFrames(1);
    Ref<SceneObject> c = child;
    scene().Destroy(parent);
    child.GetTransform().Reparent(nullptr);
    engine.RunFrames(1);

    EXPECT_FALSE(c);
    EXPECT_THAT(journal, Contains("child.OnDestroy"));
    EXPECT_EQ(engine.Scenes().Routines().Count(), 0u);
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

}  // namespace

namespace {

// Destroying an ancestor at once from a destroy hook must not free the subtree a second time.
TEST_F(HierarchyDuringDestroy, DestroyNowOfAnObjectAlreadyBeingFreedRunsNoHookTwice) {
    Journal journal;
    SceneObject& parent = scene().CreateObject("parent");
    parent.Attach<Recorder>(journal, "parent");
    SceneObject& child = scene().CreateObject("child", &parent.GetTransform());
    child.Attach<OnDestroyDo>().action = [&] { scene().DestroyNow(parent); };
    scene().Destroy(parent);
    engine.RunFrames(1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "parent.OnDestroy"), 1);
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

}  // namespace

namespace {

// A child made under an object already marked goes with it; once its destroy hooks ran, nothing
// may wake it again.
TEST_F(HierarchyDuringDestroy, AChildAddedAfterTheMarkGetsNoHookAfterItsOnDestroy) {
    Journal journal;
    SceneObject& parent = scene().CreateObject("parent");
    scene().Destroy(parent);
    SceneObject& late = scene().CreateObject("late", &parent.GetTransform());
    late.Attach<Recorder>(journal, "late");
    late.Attach<OnDestroyDo>().action = [&] {
        late.SetLive(false);
        late.SetLive(true);
    };
    engine.RunFrames(1);
    auto destroyed = std::find(journal.begin(), journal.end(), "late.OnDestroy");
    ASSERT_NE(destroyed, journal.end());
    EXPECT_THAT(Journal(destroyed + 1, journal.end()), ::testing::IsEmpty());
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

}  // namespace
