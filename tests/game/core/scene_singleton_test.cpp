/*
 * Checks that a SceneSingleton keeps one registered instance: the first one attached holds the
 * place, a later one takes its own object down, and the place is free again once the holder is
 * destroyed or its scene is replaced. A small manager counts finished creations and destructions
 * in static fields, which the fixture zeroes before each test because they outlive its engine.
 * Destroying an object marks it first, so the tests run a frame before they look for what is left
 * in the scene.
 */
#include "game/core/scene_singleton.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"

namespace {

// Stands in for a manager such as the game manager: counts how far its creation step got.
class DummyMgr : public SceneSingleton<DummyMgr> {
  public:
    void OnCreate() override {
        SceneSingleton<DummyMgr>::OnCreate();
        // The base step above settles which instance is registered, so this question makes sense
        // only after it.
        if (!IsRegisteredInstance()) return;
        ++initialised;
    }
    void OnDestroy() override { ++destroyed; }
    static inline int initialised = 0;
    static inline int destroyed = 0;
};

class SceneSingletonTest : public ::testing::Test {
  protected:
    SceneSingletonTest() { DummyMgr::initialised = DummyMgr::destroyed = 0; }
    Scene& Active() { return engine.Scenes().Active(); }
    Engine engine;
};

TEST_F(SceneSingletonTest, ALaterInstanceDestroysItsOwnObjectAndTheFirstStays) {
    DummyMgr& first = Active().CreateObject("First").Attach<DummyMgr>();
    SceneObject& secondObject = Active().CreateObject("Second");
    secondObject.Attach<Component>();
    secondObject.Attach<DummyMgr>();
    EXPECT_EQ(DummyMgr::Instance.Get(), &first);
    EXPECT_TRUE(secondObject.DestroyPending());
    engine.RunFrames(1);

    EXPECT_EQ(Active().FindAll<DummyMgr>().size(), 1u);
    EXPECT_EQ(Active().Find("Second"), nullptr);
    EXPECT_EQ(DummyMgr::Instance.Get(), &first);
    EXPECT_EQ(DummyMgr::initialised, 1);  // the duplicate stopped after the base step
}

TEST_F(SceneSingletonTest, AfterTheRegisteredObjectIsDestroyedANewInstanceRegisters) {
    DummyMgr& first = Active().CreateObject("First").Attach<DummyMgr>();
    Active().Destroy(first.Object());
    engine.RunFrames(1);
    EXPECT_EQ(DummyMgr::Instance.Get(), nullptr);

    DummyMgr& next = Active().CreateObject("Next").Attach<DummyMgr>();
    EXPECT_EQ(DummyMgr::Instance.Get(), &next);
    EXPECT_EQ(DummyMgr::initialised, 2);
    engine.RunFrames(1);
    EXPECT_EQ(Active().Find("Next"), &next.Object());
}

TEST_F(SceneSingletonTest, TheNextScenesInstanceRegistersAfterALoad) {
    engine.Scenes().Register("Level", [](Scene& s) { s.CreateObject("Mgr").Attach<DummyMgr>(); });
    ASSERT_TRUE(engine.Scenes().OpenSceneNow("Level"));
    DummyMgr* first = DummyMgr::Instance.Get();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(engine.Scenes().OpenSceneNow("Level"));
    EXPECT_NE(DummyMgr::Instance.Get(), nullptr);
    // Compared with the scene's own instance and not with first, which may dangle after the load
    // and whose address a new object could reuse.
    EXPECT_EQ(DummyMgr::Instance.Get(), Active().FindFirst<DummyMgr>());
    EXPECT_EQ(DummyMgr::initialised, 2);
    EXPECT_EQ(DummyMgr::destroyed, 1);
}

}  // namespace
