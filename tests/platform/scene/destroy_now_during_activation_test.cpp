// DestroyNow called from creation, enable and disable hooks that run outside a frame walk: the
// scene is still reading the objects whose hooks it runs, so the free waits for the end of the
// frame (the sanitizer build checks that nothing freed is read meanwhile).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "support/recorder.h"

namespace {

// Runs an action from one chosen hook, once.
struct HookDo : Recorder {
    HookDo(Journal& j, std::string n, std::string h, std::function<void()> a)
        : Recorder(j, std::move(n)), hook(std::move(h)), action(std::move(a)) {}
    std::string hook;
    std::function<void()> action;
    void OnCreate() override {
        Recorder::OnCreate();
        Run("OnCreate");
    }
    void OnEnable() override {
        Recorder::OnEnable();
        Run("OnEnable");
    }
    void OnDisable() override {
        Recorder::OnDisable();
        Run("OnDisable");
    }
    void OnDestroy() override {
        Recorder::OnDestroy();
        Run("OnDestroy");
    }
    void Run(const char* h) {
        if (hook == h)
            if (auto a = std::exchange(action, nullptr)) a();
    }
};

// A parent with two children, a then b; a's hook frees one of the three at once.
struct Rig {
    Journal journal;
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& parent = scene.CreateObject("parent");
    SceneObject& a = scene.CreateObject("a", &parent.GetTransform());
    SceneObject& b = scene.CreateObject("b", &parent.GetTransform());
    SceneObject* victim = nullptr;
    HookDo& Arm(SceneObject& on, const std::string& hook) {
        return on.Attach<HookDo>(journal, on.Name(), hook, [this] { scene.DestroyNow(*victim); });
    }
};

struct Trigger {
    const char* name;
    const char* hook;
    // Makes the hook run outside any frame walk; returns after it ran.
    std::function<void(Rig&)> run;
};

const Trigger TRIGGERS[] = {
    {"added to an active object", "OnCreate", [](Rig& r) { r.Arm(r.a, "OnCreate"); }},
    {"added to an active object", "OnEnable", [](Rig& r) { r.Arm(r.a, "OnEnable"); }},
    {"parent activated", "OnCreate",
     [](Rig& r) {
         r.parent.SetLive(false);
         r.Arm(r.a, "OnCreate");
         r.b.Attach<Recorder>(r.journal, "b");
         r.parent.SetLive(true);
     }},
    {"parent activated", "OnEnable",
     [](Rig& r) {
         r.parent.SetLive(false);
         r.Arm(r.a, "OnEnable");
         r.b.Attach<Recorder>(r.journal, "b");
         r.parent.SetLive(true);
     }},
    {"end of a build", "OnCreate",
     [](Rig& r) {
         Scene::BuildScope build(r.scene);
         r.Arm(r.a, "OnCreate");
         r.b.Attach<Recorder>(r.journal, "b");
     }},
    {"enabled", "OnEnable",
     [](Rig& r) {
         HookDo& c = r.Arm(r.a, "OnEnable");
         c.hook.clear();
         c.SetEnabled(false);
         c.hook = "OnEnable";
         c.SetEnabled(true);
     }},
    {"parent deactivated", "OnDisable",
     [](Rig& r) {
         r.Arm(r.a, "OnDisable");
         r.b.Attach<Recorder>(r.journal, "b");
         r.parent.SetLive(false);
     }},
    {"disabled", "OnDisable", [](Rig& r) { r.Arm(r.a, "OnDisable").SetEnabled(false); }},
    {"component destroyed", "OnDisable",
     [](Rig& r) {
         r.scene.Destroy(r.Arm(r.a, "OnDisable"));
         r.scene.ProcessDestroyed();
     }},
    {"component destroyed", "OnDestroy",
     [](Rig& r) {
         r.scene.Destroy(r.Arm(r.a, "OnDestroy"));
         r.scene.ProcessDestroyed();
     }},
};

TEST(DestroyNowDuringActivation, WaitsForTheEndOfTheFrameWithOneLogLine) {
    for (const Trigger& trigger : TRIGGERS) {
        for (const char* target : {"a", "parent", "b"}) {
            SCOPED_TRACE(std::string(trigger.name) + " / " + trigger.hook + " / frees " + target);
            Rig rig;
            rig.victim = rig.scene.Find(target);
            ASSERT_NE(rig.victim, nullptr);
            Ref<SceneObject> victim = *rig.victim;
            ScopedLogCapture log;
            trigger.run(rig);
            const bool frameEnded = std::string(trigger.name) == "component destroyed";
            if (!frameEnded) {
                ASSERT_TRUE(victim);
                EXPECT_TRUE(victim->DestroyPending());
            }
            rig.engine.RunFrames(1);
            EXPECT_FALSE(victim);
            EXPECT_EQ(log.Count("end of the frame"), 1);
            EXPECT_LE(std::count(rig.journal.begin(), rig.journal.end(), "a.OnDestroy"), 1);
        }
    }
}

// A hook that moves its object to the kept scene and frees it there is not held back by the scene
// it left: the free happens at once, and the hooks still to come are not run on freed memory.
TEST(DestroyNowDuringActivation, AnObjectKeptAndFreedFromItsOwnHookGetsNoMoreHooks) {
    for (const char* hook : {"OnCreate", "OnEnable"}) {
        SCOPED_TRACE(hook);
        Journal journal;
        Engine engine;
        Scene& scene = engine.Scenes().Active();
        SceneObject& parent = scene.CreateObject("parent");
        parent.SetLive(false);
        SceneObject& o = scene.CreateObject("o", &parent.GetTransform());
        o.Attach<HookDo>(journal, "o", hook, [&] {
            engine.Scenes().KeepAcrossLoads(o);
            engine.Scenes().Persistent().DestroyNow(parent);
        });
        o.Attach<Recorder>(journal, "later");
        Ref<SceneObject> gone = o;
        parent.SetLive(true);
        EXPECT_FALSE(gone);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "later.OnEnable"), 0);
        engine.RunFrames(1);
        EXPECT_EQ(engine.Scenes().Persistent().ObjectCount(), 0u);
    }
}

}  // namespace
