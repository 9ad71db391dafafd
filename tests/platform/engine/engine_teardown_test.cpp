#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/engine.h"

namespace {

struct OnDestroyDo : Component {
    std::function<void()> action;
    void OnDestroy() override {
        if (action) action();
    }
};

// A kept object's destroy hook leaves something behind in the loaded scene while the engine is
// going away; that object's hooks must still run while the engine exists.
TEST(EngineTeardown, ObjectsMadeByDestroyHooksGoWhileTheEngineStillExists) {
    int ranWithEngine = 0, ranWithout = 0;
    {
        Engine engine;
        SceneObject& kept = engine.Scenes().Active().CreateObject("kept");
        engine.Scenes().KeepAcrossLoads(kept);
        kept.Attach<OnDestroyDo>().action = [&] {
            Scene& active = Engine::Current().Scenes().Active();
            active.CreateObject("left").Attach<OnDestroyDo>().action = [&] {
                ++(Engine::CurrentOrNull() == &engine ? ranWithEngine : ranWithout);
            };
        };
        engine.RunFrames(1);
    }
    EXPECT_EQ(ranWithEngine, 1);
    EXPECT_EQ(ranWithout, 0);
}

// An owner ends the scenes before the services their objects use: every destroy hook has run
// when ClearScenes returns, those of objects the hooks made included, and the engine plays on.
TEST(EngineTeardown, ClearScenesRunsEveryDestroyHookAndTheEngineGoesOn) {
    Engine engine;
    int destroyed = 0;
    SceneObject& kept = engine.Scenes().Active().CreateObject("kept");
    engine.Scenes().KeepAcrossLoads(kept);
    kept.Attach<OnDestroyDo>().action = [&] {
        ++destroyed;
        engine.Scenes().Active().CreateObject("left").Attach<OnDestroyDo>().action = [&] {
            ++destroyed;
        };
    };
    engine.Scenes().Active().CreateObject("plain").Attach<OnDestroyDo>().action = [&] { ++destroyed; };
    engine.RunFrames(1);

    engine.ClearScenes();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(engine.Scenes().Active().ObjectCount(), 0u);
    EXPECT_EQ(engine.Scenes().Persistent().ObjectCount(), 0u);
    engine.Scenes().Active().CreateObject("after");
    engine.RunFrames(1);
    EXPECT_EQ(engine.Scenes().Active().ObjectCount(), 1u);
}

}  // namespace
