// Activation changed again by the hooks that a change of activation runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "support/recorder.h"

using ::testing::ElementsAre;

namespace {

// Turns its object back on from its first OnDisable.
struct Reactivates : Recorder {
    using Recorder::Recorder;
    bool done = false;
    void OnDisable() override {
        Recorder::OnDisable();
        if (done) return;
        done = true;
        Object().SetLive(true);
    }
};

TEST(ActivationDuringHooks, ReactivatedFromOnDisableLeavesTheLaterComponentsEnabled) {
    Journal journal;
    Engine engine;
    SceneObject& o = engine.Scenes().Active().CreateObject("o");
    o.Attach<Reactivates>(journal, "a");
    o.Attach<Recorder>(journal, "b");
    engine.RunFrame(0.001f);
    journal.clear();

    o.SetLive(false);
    EXPECT_TRUE(o.LiveInTree());
    EXPECT_THAT(journal, ElementsAre("a.OnDisable", "a.OnEnable"));
    journal.clear();
    // Every OnDisable from here on pairs with an OnEnable before it.
    o.SetLive(false);
    EXPECT_THAT(journal, ElementsAre("a.OnDisable", "b.OnDisable"));
}

}  // namespace
