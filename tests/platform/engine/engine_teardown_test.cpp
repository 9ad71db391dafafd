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
        kept.AddComponent<OnDestroyDo>().action = [&] {
            Scene& active = Engine::Current().Scenes().Active();
            active.CreateObject("left").AddComponent<OnDestroyDo>().action = [&] {
                ++(Engine::CurrentOrNull() == &engine ? ranWithEngine : ranWithout);
            };
        };
        engine.RunFrames(1);
    }
    EXPECT_EQ(ranWithEngine, 1);
    EXPECT_EQ(ranWithout, 0);
}

}  // namespace
