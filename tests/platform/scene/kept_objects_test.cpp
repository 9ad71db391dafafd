// Objects moved to the persistent scene (KeepAcrossLoads) from inside their own hooks.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/engine.h"
#include "support/recorder.h"

using ::testing::ElementsAre;

namespace {

// A manager that keeps itself across loads from its OnCreate, as managers usually do.
struct KeepsItself : Recorder {
    using Recorder::Recorder;
    void OnCreate() override {
        Recorder::OnCreate();
        Engine::Current().Scenes().KeepAcrossLoads(Object());
    }
};

TEST(KeptObjects, KeptDuringASceneBuildStillStartsWhenTheNextSceneLoadsAtOnce) {
    Journal journal;
    Engine engine;
    engine.Scenes().Register(
        "Boot", [&](Scene& s) { s.CreateObject("mgr").Attach<KeepsItself>(journal, "mgr"); });
    engine.Scenes().Register("Menu", [](Scene& s) { s.CreateObject("menu"); });
    ASSERT_TRUE(engine.Scenes().OpenSceneNow("Boot"));
    ASSERT_TRUE(engine.Scenes().OpenSceneNow("Menu"));
    engine.RunFrame(0.001f);
    EXPECT_THAT(journal,
                ElementsAre("mgr.OnCreate", "mgr.OnEnable", "mgr.OnReady", "mgr.OnFrame", "mgr.OnLateFrame"));
}

}  // namespace

namespace {

TEST(KeptObjects, AComponentDestroyedJustBeforeItsObjectIsKeptLeavesNoStaleEntry) {
    Journal journal;
    Engine engine;
    SceneObject& mgr = engine.Scenes().Active().CreateObject("mgr");
    Recorder& doomed = mgr.Attach<Recorder>(journal, "doomed");
    mgr.Attach<Recorder>(journal, "kept");
    engine.RunFrame(0.001f);
    engine.Scenes().Active().Destroy(doomed);
    engine.Scenes().KeepAcrossLoads(mgr);
    engine.RunFrames(2);  // the persistent scene's walks must not reach the freed component
    journal.clear();
    engine.RunFrame(0.001f);
    EXPECT_THAT(journal, ElementsAre("kept.OnFrame", "kept.OnLateFrame"));
}

}  // namespace

namespace {

// Keeps itself across loads the first time its Update runs.
struct KeepsItselfOnUpdate : Recorder {
    using Recorder::Recorder;
    void OnFrame() override {
        Recorder::OnFrame();
        Engine::Current().Scenes().KeepAcrossLoads(Object());
    }
};

TEST(KeptObjects, KeptDuringAFrameWalkGetsEachHookOnceThatFrame) {
    Journal journal;
    Engine engine;
    engine.Scenes().Active().CreateObject("mgr").Attach<KeepsItselfOnUpdate>(journal, "mgr");
    engine.RunFrame(0.001f);
    // Moved to the persistent scene while the loaded scene's walk ran: the persistent scene's
    // walk of the same pass comes next and must not call it again.
    EXPECT_THAT(journal,
                ElementsAre("mgr.OnCreate", "mgr.OnEnable", "mgr.OnReady", "mgr.OnFrame", "mgr.OnLateFrame"));
    journal.clear();
    engine.RunFrame(0.001f);
    EXPECT_THAT(journal, ElementsAre("mgr.OnFrame", "mgr.OnLateFrame"));
}

}  // namespace
