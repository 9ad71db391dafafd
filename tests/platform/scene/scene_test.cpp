/*
 * Builds small object trees in a real engine, runs frames and checks the state that results, in
 * many tests through the exact order of the hook lines that Recorder components append to a shared
 * journal. The fixture gives each test a fresh engine and works on its active scene. A test
 * usually drains the journal with Take after each stage, so that the next check sees just the
 * hooks run since then. Frame length matters to these checks, because a frame that reaches a fixed
 * step adds OnStep lines.
 */
#include "platform/scene/scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "support/recorder.h"

using ::testing::ElementsAre;

namespace {

struct SceneTest : ::testing::Test {
    // Members are destroyed in reverse order of declaration, so this has to stay declared ahead of
    // the engine.
    Journal journal;  // outlives the engine: destroy hooks still write to it
    Engine engine;
    // Asks the engine on each call instead of storing a reference, since a scene load changes
    // which scene is active.
    Scene& scene() { return engine.Scenes().Active(); }
    Journal Take() {
        // Moving leaves the journal in an unspecified state, so it is cleared explicitly before
        // the recorders write to it again.
        Journal j = std::move(journal);
        journal.clear();
        return j;
    }
};

TEST_F(SceneTest, HooksOfANewObjectRunCreateEnableThenReadyBeforeFirstFrame) {
    SceneObject& o = scene().CreateObject("a");
    o.Attach<Recorder>(journal, "a");
    EXPECT_THAT(Take(), ElementsAre("a.OnCreate", "a.OnEnable"));
    engine.RunFrames(1);
    EXPECT_THAT(Take(), ElementsAre("a.OnReady", "a.OnFrame", "a.OnLateFrame"));
    // A frame exactly one fixed step long brings one OnStep, ahead of OnFrame; the frame before it
    // had none.
    engine.RunFrame(Time::FixedDeltaTime());
    EXPECT_THAT(Take(), ElementsAre("a.OnStep", "a.OnFrame", "a.OnLateFrame"));
}

// Freed between frames, most of them: the start queue lets the freed go (more than once here) and
// the rest start in the order they were made, once each.
TEST_F(SceneTest, ObjectsFreedBeforeTheirFirstFrameLeaveTheRestToStartInOrder) {
    std::vector<SceneObject*> made;
    Journal expected;
    for (int i = 0; i < 200; ++i) {
        made.push_back(&scene().CreateObject("o"));
        made.back()->Attach<Recorder>(journal, std::to_string(i));
        // Survivors are 0, 4, 8 and so on up to 196, so 50 lines are expected, in creation order.
        if (i % 4 == 0) expected.push_back(std::to_string(i) + ".OnReady");
    }
    for (int i = 0; i < 200; ++i)
        if (i % 4 != 0) scene().DestroyNow(*made[i]);
    // Drops the lines from creation and destruction, leaving the journal to the first frame alone.
    journal.clear();
    engine.RunFrames(1);
    Journal started;
    // The same frame also logs OnFrame and OnLateFrame for each survivor, so the start order has
    // to be filtered out.
    for (const std::string& line : Take())
        if (line.ends_with(".OnReady")) started.push_back(line);
    EXPECT_EQ(started, expected);
}

TEST_F(SceneTest, InactiveObjectIsCreatedAtFirstActivation) {
    SceneObject& parent = scene().CreateObject("p");
    // Done before the child exists, so the child is inactive in the tree from birth although its
    // own flag is never touched.
    parent.SetLive(false);
    SceneObject& child = scene().CreateObject("c", &parent.GetTransform());
    child.Attach<Recorder>(journal, "c");
    engine.RunFrames(2);
    EXPECT_TRUE(Take().empty());
    parent.SetLive(true);
    // The hooks run inside SetLive itself; no frame is needed for them.
    EXPECT_THAT(Take(), ElementsAre("c.OnCreate", "c.OnEnable"));
    parent.SetLive(false);
    parent.SetLive(true);
    // OnCreate is absent because it runs once per component, while enable and disable follow each
    // switch.
    EXPECT_THAT(Take(), ElementsAre("c.OnDisable", "c.OnEnable"));
}

// A template's OnCreate must see the fields its builder set, and the children it built.
struct Configured : Component {
    int value = 0;
    // -1 means OnCreate has not run. Zero would not do, because an OnCreate that ran too early
    // would record 0 for both fields.
    int seenInCreate = -1;
    int childrenInCreate = -1;
    void OnCreate() override {
        seenInCreate = value;
        childrenInCreate = GetTransform().ChildCount();
    }
};

TEST_F(SceneTest, TemplateHooksRunAfterTheWholeTreeIsBuilt) {
    Template tmpl("Thing", [](Scene& s) -> SceneObject& {
        SceneObject& root = s.CreateObject("root");
        // The field is set after Attach returns and the child is added later still. On a live
        // object OnCreate runs inside Attach and would see 0 and no children.
        root.Attach<Configured>().value = 7;
        s.CreateObject("child", &root.GetTransform());
        return root;
    });
    SceneObject& made = scene().Make(tmpl, Vec3{1, 2, 3}, Quat::Identity());
    auto* c = made.Find<Configured>();
    ASSERT_NE(c, nullptr);
    // The copy is named after the template, not after the "root" object its builder made.
    EXPECT_EQ(made.Name(), "Thing");
    EXPECT_EQ(c->seenInCreate, 7);
    EXPECT_EQ(c->childrenInCreate, 1);
    EXPECT_EQ(made.GetTransform().Position(), (Vec3{1, 2, 3}));
    // The prototype is built once in an inert scene and never awakens.
    const SceneObject& proto = tmpl.Prototype();
    EXPECT_EQ(proto.Find<Configured>()->seenInCreate, -1);
    EXPECT_EQ(&proto, &tmpl.Prototype());
}

TEST_F(SceneTest, DestructionHappensAtTheEndOfTheFrameChildrenFirst) {
    SceneObject& parent = scene().CreateObject("p");
    parent.Attach<Recorder>(journal, "p");
    SceneObject& child = scene().CreateObject("c", &parent.GetTransform());
    child.Attach<Recorder>(journal, "c");
    engine.RunFrames(1);
    Take();
    // A Ref turns false once its target is freed, so it can be tested after the frame, when the
    // plain references would dangle.
    Ref<SceneObject> p = parent, c = child;
    Ref<Recorder> rec = *child.Find<Recorder>();
    scene().Destroy(parent);
    scene().Destroy(parent);  // twice is harmless
    EXPECT_TRUE(p && c && rec);
    EXPECT_EQ(scene().Find("p"), nullptr);  // pending objects are not found
    engine.RunFrames(1);
    EXPECT_FALSE(p || c || rec);
    // No OnFrame lines appear: objects pending destruction get no frame hooks during their last
    // frame.
    EXPECT_THAT(Take(), ElementsAre("c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"));
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

// Creates a recorder on a new object from its Update, once.
struct Spawner : Component {
    Journal* journal;
    bool done = false;
    explicit Spawner(Journal& j) : journal(&j) {}
    void OnFrame() override {
        journal->push_back("spawner.OnFrame");
        // The line is logged before this check, so the second frame still shows the spawner's turn
        // although it spawns nothing.
        if (done) return;
        done = true;
        GetScene().CreateObject("late").Attach<Recorder>(*journal, "late");
    }
};

TEST_F(SceneTest, ComponentsMadeDuringAFrameGetReadyNextFrameBeforeTheirFirstFrame) {
    scene().CreateObject("s").Attach<Spawner>(journal);
    engine.RunFrame(0.001f);  // no fixed step in these frames
    // The new component is created and enabled inside the spawner's OnFrame, yet it is left out
    // even of the late pass that follows in the same frame.
    EXPECT_THAT(Take(), ElementsAre("spawner.OnFrame", "late.OnCreate", "late.OnEnable"));
    engine.RunFrame(0.001f);
    EXPECT_THAT(Take(), ElementsAre("late.OnReady", "spawner.OnFrame", "late.OnFrame", "late.OnLateFrame"));
}

TEST_F(SceneTest, ReparentingKeepsTheWorldPlacement) {
    SceneObject& a = scene().CreateObject("a");
    a.GetTransform().SetPosition({10, 0, 0});
    a.GetTransform().SetRotation(Quat::AngleAxis(90, Vec3::Up()));
    a.GetTransform().SetLocalScale({2, 2, 2});
    SceneObject& b = scene().CreateObject("b");
    b.GetTransform().SetPosition({10, 0, 4});
    b.GetTransform().SetRotation(Quat::AngleAxis(30, Vec3::Up()));
    ASSERT_TRUE(b.GetTransform().Reparent(&a.GetTransform()));
    Vec3 p = b.GetTransform().Position();
    EXPECT_NEAR(p.x, 10, 1e-4);
    EXPECT_NEAR(p.z, 4, 1e-4);
    EXPECT_NEAR(Quat::Angle(b.GetTransform().Rotation(), Quat::AngleAxis(30, Vec3::Up())), 0, 0.05);
    // A local scale of 0.5 cancels the parent's 2, so the world scale stays 1.
    EXPECT_NEAR(b.GetTransform().LossyScale().x, 1, 1e-5);
    // The local placement is now relative to a: 4 units along world z is -2 along a's x.
    EXPECT_NEAR(b.GetTransform().LocalPosition().x, -2, 1e-4);
    // Moving the parent carries the child.
    a.GetTransform().Translate({0, 5, 0});
    EXPECT_NEAR(b.GetTransform().Position().y, 5, 1e-4);
    // A cycle is refused.
    EXPECT_FALSE(a.GetTransform().Reparent(&b.GetTransform()));
    // Without keepWorldPose the local values are kept.
    b.GetTransform().Reparent(nullptr, false);
    // The local x of -2 now counts from the world origin, so the object jumps there from world x
    // 10.
    EXPECT_NEAR(b.GetTransform().Position().x, -2, 1e-4);
}

TEST_F(SceneTest, ReparentingUnderAnInactiveParentDeactivates) {
    SceneObject& off = scene().CreateObject("off");
    off.SetLive(false);
    SceneObject& o = scene().CreateObject("o");
    o.Attach<Recorder>(journal, "o");
    Take();
    // Reparenting runs OnDisable at once, without a frame and without a SetLive call on the object
    // itself.
    o.GetTransform().Reparent(&off.GetTransform());
    EXPECT_FALSE(o.LiveInTree());
    EXPECT_THAT(Take(), ElementsAre("o.OnDisable"));
}

TEST_F(SceneTest, FindsByTagNameAndComponentSkippingInactive) {
    SceneObject& a = scene().CreateObject("a");
    a.SetTag("Player");
    a.Attach<Configured>();
    SceneObject& b = scene().CreateObject("b");
    b.SetTag("Player");
    b.Attach<Configured>();
    b.SetLive(false);
    EXPECT_EQ(scene().FindTagged("Player"), &a);
    EXPECT_EQ(scene().FindObjectsWithTag("Player").size(), 1u);
    EXPECT_EQ(scene().FindAll<Configured>().size(), 1u);
    EXPECT_EQ(scene().FindAll<Configured>(true).size(), 2u);
    EXPECT_EQ(scene().Find("b"), nullptr);
    // The search starts at the object itself: this one has no children and still finds its own
    // component.
    EXPECT_EQ(a.FindBelow<Configured>(), a.Find<Configured>());
}

TEST_F(SceneTest, DestroyingAComponentAloneKeepsItsObject) {
    SceneObject& o = scene().CreateObject("o");
    auto& r = o.Attach<Recorder>(journal, "o");
    Ref<Recorder> ref = r;
    scene().Destroy(r);
    // A component pending destruction is hidden from Find at once, though it is freed only at the
    // end of the frame.
    EXPECT_EQ(o.Find<Recorder>(), nullptr);
    engine.RunFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(o.IsAlive());
    EXPECT_EQ(Take().back(), "o.OnDestroy");
}

TEST_F(SceneTest, ObjectsKeptAcrossLoadsSurviveAndTheLoadIsAnnounced) {
    engine.Scenes().Register(
        "One", [this](Scene& s) { s.CreateObject("one").Attach<Recorder>(journal, "one"); });
    engine.Scenes().Register("Two", [](Scene& s) { s.CreateObject("two"); });
    std::vector<std::string> loaded;
    // Added before the first load, so that the immediate load of "One" is announced to it as well.
    engine.Scenes().SceneLoaded.Add([&](const std::string& n) { loaded.push_back(n); });
    ASSERT_TRUE(engine.Scenes().OpenSceneNow("One"));
    SceneObject& keep = engine.Scenes().Active().CreateObject("keep");
    keep.Attach<Recorder>(journal, "keep");
    // Takes the object out of "One", which would otherwise destroy it together with its other
    // objects.
    engine.Scenes().KeepAcrossLoads(keep);
    engine.RunFrames(1);
    Take();
    ASSERT_TRUE(engine.Scenes().OpenScene("Two"));
    EXPECT_EQ(engine.Scenes().Active().Name(), "One");  // a load waits for the end of the frame
    engine.RunFrames(1);
    EXPECT_EQ(engine.Scenes().Active().Name(), "Two");
    EXPECT_THAT(loaded, ElementsAre("One", "Two"));
    EXPECT_TRUE(keep.IsAlive());
    Journal j = Take();
    EXPECT_NE(std::find(j.begin(), j.end(), "one.OnDestroy"), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "keep.OnFrame"), j.end());
    // Scene "Two" holds no Recorder, so this answer can only come from the persistent scene.
    EXPECT_NE(engine.Scenes().FindFirst<Recorder>(), nullptr);

    ScopedLogCapture log;
    EXPECT_FALSE(engine.Scenes().OpenScene("Nowhere"));
    EXPECT_TRUE(log.Contains("Nowhere"));
}

}  // namespace
