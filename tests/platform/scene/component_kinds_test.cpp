// Components listed by kind (Scene::Each, FindFirst, FindAll) and walked only for the frame
// hooks they override.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "support/recorder.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct Named : Component {
    std::string label;
    explicit Named(std::string l) : label(std::move(l)) {}
};
struct Shape : Named {
    using Named::Named;
    using Kinds = ComponentKinds<Shape>;
};
struct Box : Shape {
    using Shape::Shape;
    using Kinds = ComponentKinds<Box, Shape>;
};
struct Ball : Shape {  // no kinds of its own: listed as a Shape
    using Shape::Shape;
};
struct Plain : Named {  // no kinds at all: found by a scan
    using Named::Named;
};

template <class T>
std::vector<std::string> Labels(const std::vector<T*>& found) {
    std::vector<std::string> out;
    for (T* c : found) out.push_back(c->label);
    return out;
}

template <class T>
std::vector<std::string> EachLabel(Scene& scene, bool includeInactive = false) {
    std::vector<std::string> out;
    scene.Each<T>([&](T& c) { out.push_back(c.label); }, includeInactive);
    return out;
}

struct ComponentKindsTest : ::testing::Test {
    Journal journal;  // outlives the engine: destroy hooks still write to it
    Engine engine;
    Scene& scene() { return engine.Scenes().Active(); }
};

TEST_F(ComponentKindsTest, KindListsHoldWhatIsLiveUnderItsOwnAndItsBasesKinds) {
    SceneObject& a = scene().CreateObject("a");
    SceneObject& b = scene().CreateObject("b");
    a.Attach<Box>("box1");
    b.Attach<Ball>("ball");
    b.Attach<Plain>("plain");
    a.Attach<Shape>("shape");  // added last to the first object: the list keeps add order
    Box& box2 = b.Attach<Box>("box2");
    SceneObject& off = scene().CreateObject("off");
    off.Attach<Box>("hidden");
    off.SetLive(false);

    EXPECT_THAT(EachLabel<Shape>(scene()), ElementsAre("box1", "ball", "shape", "box2"));
    EXPECT_THAT(EachLabel<Box>(scene()), ElementsAre("box1", "box2"));
    EXPECT_THAT(EachLabel<Box>(scene(), true), ElementsAre("box1", "box2", "hidden"));
    EXPECT_THAT(Labels(scene().FindAll<Ball>()), ElementsAre("ball"));
    EXPECT_THAT(Labels(scene().FindAll<Plain>()), ElementsAre("plain"));
    EXPECT_EQ(scene().FindFirst<Box>()->label, "box1");
    EXPECT_EQ(scene().FindFirst<Box>(true)->label, "box1");

    // Pending destruction: no longer listed; once freed, gone from the lists for good.
    scene().Destroy(a);
    scene().Destroy(box2);
    EXPECT_THAT(EachLabel<Shape>(scene()), ElementsAre("ball"));
    EXPECT_EQ(scene().FindFirst<Box>(), nullptr);
    engine.RunFrames(1);
    EXPECT_THAT(EachLabel<Shape>(scene(), true), ElementsAre("ball", "hidden"));

    // Kept across loads: listed in the persistent scene only.
    engine.Scenes().KeepAcrossLoads(b);
    EXPECT_THAT(EachLabel<Shape>(scene(), true), ElementsAre("hidden"));
    EXPECT_THAT(EachLabel<Shape>(engine.Scenes().Persistent()), ElementsAre("ball"));
    EXPECT_EQ(engine.Scenes().FindFirst<Ball>()->label, "ball");
}

// Each is a walk: what its callback adds is met next time, what it destroys is skipped, and a
// destroy at once waits for the end of the frame.
TEST_F(ComponentKindsTest, EachMayChangeTheSceneItWalks) {
    std::vector<SceneObject*> objs;
    for (const char* n : {"a", "b", "c"}) {
        objs.push_back(&scene().CreateObject(n));
        objs.back()->Attach<Box>(n);
    }
    std::vector<std::string> seen;
    scene().Each<Box>([&](Box& box) {
        seen.push_back(box.label);
        if (box.label == "a") {
            scene().DestroyNow(*objs[1]);
            scene().CreateObject("d").Attach<Box>("d");
        }
    });
    EXPECT_THAT(seen, ElementsAre("a", "c"));
    EXPECT_TRUE(objs[1]->IsAlive());  // marked, freed at the end of the frame
    engine.RunFrames(1);
    EXPECT_THAT(EachLabel<Box>(scene()), ElementsAre("a", "c", "d"));
}

// Whatever shape a component's hooks take, it gets exactly the frame hooks it overrides.
struct OnlyLate : Recorder {
    using Recorder::Recorder;
    void OnStep() override {}  // a Recorder's, silenced
    void OnFrame() override {}
};
struct MiddleFrame : Component {
    Journal* journal = nullptr;
    void OnFrame() override { journal->push_back("middle.OnFrame"); }
};
struct InheritsFrame : MiddleFrame {};  // the override comes from its base
class HiddenFrame : public Component {
  public:
    Journal* journal = nullptr;

  private:
    void OnFrame() override { journal->push_back("hidden.OnFrame"); }
};
struct Quiet : Component {};

TEST_F(ComponentKindsTest, FrameWalksReachEveryOverrideAndOnlyThose) {
    EXPECT_EQ(FrameHooksOf<Quiet>(), 0);
    EXPECT_EQ(FrameHooksOf<Recorder>(), kAllFrameHooks);
    EXPECT_EQ(FrameHooksOf<InheritsFrame>(), kFrameHook);
    SceneObject& o = scene().CreateObject("o");
    o.Attach<Quiet>();
    o.Attach<OnlyLate>(journal, "late");
    o.Attach<InheritsFrame>().journal = &journal;
    o.Attach<HiddenFrame>().journal = &journal;
    engine.RunFrame(Time::FixedDeltaTime());
    EXPECT_THAT(journal, ElementsAre("late.OnCreate", "late.OnEnable", "late.OnReady", "middle.OnFrame",
                                     "hidden.OnFrame", "late.OnLateFrame"));
    journal.clear();
    o.SetLive(false);
    journal.clear();
    engine.RunFrame(Time::FixedDeltaTime());
    EXPECT_THAT(journal, IsEmpty());
}

// The same for the activation hooks: a component runs the ones it overrides, in a base or out of
// reach, and one with none of its own still starts and loses its routines when its object goes off.
struct MiddleDisable : Component {
    explicit MiddleDisable(Journal& j) : journal(&j) {}
    Journal* journal;
    void OnDisable() override { journal->push_back("middle.OnDisable"); }
};
struct InheritsDisable : MiddleDisable {
    using MiddleDisable::MiddleDisable;
};
class HiddenEnable : public Component {
  public:
    explicit HiddenEnable(Journal& j) : journal(&j) {}
    Journal* journal;

  private:
    void OnEnable() override { journal->push_back("hidden.OnEnable"); }
};
struct ReadyOnly : Component {
    explicit ReadyOnly(Journal& j) : journal(&j) {}
    Journal* journal;
    void OnReady() override { journal->push_back("ready.OnReady"); }
};
Routine WaitForever() {
    for (;;) co_await WaitSeconds(1000);
}

TEST_F(ComponentKindsTest, ActivationHooksReachEveryOverrideAndOnlyThose) {
    EXPECT_EQ(ActivationHooksOf<Quiet>(), 0);
    EXPECT_EQ(ActivationHooksOf<Recorder>(), kAllActivationHooks);
    EXPECT_EQ(ActivationHooksOf<InheritsDisable>(), kDisableHook);
    EXPECT_EQ(ActivationHooksOf<HiddenEnable>(), kEnableHook);
    SceneObject& o = scene().CreateObject("o");
    o.Attach<InheritsDisable>(journal);
    o.Attach<HiddenEnable>(journal);
    ReadyOnly& ready = o.Attach<ReadyOnly>(journal);
    engine.RunFrame(Time::FixedDeltaTime());
    EXPECT_THAT(journal, ElementsAre("hidden.OnEnable", "ready.OnReady"));
    const RoutineHandle waiting = ready.StartRoutine(WaitForever());
    ASSERT_TRUE(scene().Routines().IsRunning(waiting));
    journal.clear();
    o.SetLive(false);
    EXPECT_THAT(journal, ElementsAre("middle.OnDisable"));
    EXPECT_FALSE(scene().Routines().IsRunning(waiting));
    journal.clear();
    o.SetLive(true);
    engine.RunFrame(Time::FixedDeltaTime());
    EXPECT_THAT(journal, ElementsAre("hidden.OnEnable"));  // each starts once
    EXPECT_TRUE(scene().Routines().IsRunning(ready.StartRoutine(WaitForever())));
}

}  // namespace
