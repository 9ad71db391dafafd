// The scene changed by the hooks it is calling: objects freed at once, scenes loaded at once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "support/recorder.h"

using ::testing::ElementsAre;

namespace {

// Runs an action from its OnFrame, once, when one is set.
struct FrameDo : Recorder {
    using Recorder::Recorder;
    std::function<void()> action;
    void OnFrame() override {
        Recorder::OnFrame();
        if (auto a = std::exchange(action, nullptr)) a();
    }
};

// Three objects a, b, c (walked in that order); b frees one of them at once from its OnFrame.
// The others keep their hooks this frame; the freed one gets no more hooks and goes at the end of
// the frame, with its destroy hooks.
TEST(ChangesDuringWalks, DestroyNowFromAFrameHookWaitsForTheEndOfTheFrame) {
    for (const char* victim : {"a", "b", "c"}) {
        SCOPED_TRACE(victim);
        Journal journal;
        Engine engine;
        Scene& scene = engine.Scenes().Active();
        std::map<std::string, SceneObject*> objs;
        for (const char* n : {"a", "b", "c"}) objs[n] = &scene.CreateObject(n);
        objs["a"]->Attach<Recorder>(journal, "a");
        FrameDo& b = objs["b"]->Attach<FrameDo>(journal, "b");
        objs["c"]->Attach<Recorder>(journal, "c");
        engine.RunFrame(0.001f);  // starts them; no fixed step
        journal.clear();
        Ref<SceneObject> gone = *objs[victim];
        b.action = [&] { scene.DestroyNow(*objs[victim]); };
        ScopedLogCapture log;
        engine.RunFrame(0.001f);

        const std::string v = victim;
        Journal expected;
        for (std::string n : {"a", "b", "c"})
            if (n != v || n <= "b") expected.push_back(n + ".OnFrame");
        for (std::string n : {"a", "b", "c"})
            if (n != v) expected.push_back(n + ".OnLateFrame");
        expected.push_back(v + ".OnDisable");
        expected.push_back(v + ".OnDestroy");
        EXPECT_EQ(journal, expected);
        EXPECT_FALSE(gone);
        EXPECT_EQ(scene.ObjectCount(), 2u);
        EXPECT_EQ(log.Count("at the end of the frame"), 1);
    }
}

// A frame hook that loads a scene at once would free the scene being walked: the load waits for
// the end of the frame, after the rest of the frame ran in the old scene.
TEST(ChangesDuringWalks, LoadSceneNowFromAFrameHookLoadsAtTheEndOfTheFrame) {
    Journal journal;
    Engine engine;
    engine.Scenes().Register("Next", [](Scene& s) { s.CreateObject("next"); });
    Scene& first = engine.Scenes().Active();
    FrameDo& loader = first.CreateObject("loader").Attach<FrameDo>(journal, "loader");
    first.CreateObject("other").Attach<Recorder>(journal, "other");
    engine.RunFrame(0.001f);
    journal.clear();
    bool loaded = false;
    loader.action = [&] { loaded = engine.Scenes().OpenSceneNow("Next"); };
    ScopedLogCapture log;
    engine.RunFrame(0.001f);

    EXPECT_TRUE(loaded);
    EXPECT_EQ(engine.Scenes().Active().Name(), "Next");
    EXPECT_THAT(journal,
                ElementsAre("loader.OnFrame", "other.OnFrame", "loader.OnLateFrame", "other.OnLateFrame",
                            "loader.OnDisable", "loader.OnDestroy", "other.OnDisable", "other.OnDestroy"));
    EXPECT_EQ(log.Count("at the end of the frame"), 1);
}

// A child's destroy hook that frees its (live) parent at once must not run the child's hooks a
// second time nor free the child under the outer destruction.
TEST(ChangesDuringWalks, DestroyNowOfTheParentFromAChildsOnDestroyRunsEachHookOnce) {
    struct OnDestroyDo : Recorder {
        using Recorder::Recorder;
        std::function<void()> action;
        void OnDestroy() override {
            Recorder::OnDestroy();
            if (auto a = std::exchange(action, nullptr)) a();
        }
    };
    Journal journal;
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& parent = scene.CreateObject("parent");
    parent.Attach<Recorder>(journal, "parent");
    SceneObject& child = scene.CreateObject("child", &parent.GetTransform());
    child.Attach<OnDestroyDo>(journal, "child").action = [&] { scene.DestroyNow(parent); };
    engine.RunFrame(0.001f);
    journal.clear();
    Ref<SceneObject> p = parent;
    scene.Destroy(child);
    engine.RunFrame(0.001f);

    EXPECT_THAT(journal, ElementsAre("parent.OnFrame", "parent.OnLateFrame", "child.OnDisable",
                                     "child.OnDestroy", "parent.OnDisable", "parent.OnDestroy"));
    EXPECT_FALSE(p);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

}  // namespace
