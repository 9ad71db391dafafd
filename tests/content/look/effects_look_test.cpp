#include "content/look/effects_look.h"

#include <gtest/gtest.h>

#include "platform/effects/particle_effect.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace {

// A pooled effect is made once and handed out again and again: every hand-out is a new burst,
// left where it happened.
TEST(EffectsLook, PooledBurstsPlayAfreshEachTimeTheyAreHandedOut) {
    struct Case {
        const char* name;
        void (*dress)(SceneObject&);
    };
    for (const Case& c : {Case{"pop", DressPopBurst}, Case{"puff", DressLandingPuff}}) {
        Engine engine;
        SceneObject& effect = engine.Scenes().Active().CreateObject(c.name);
        c.dress(effect);
        auto live = [&] {
            int n = 0;
            for (ParticleEffect* e : effect.FindAll<ParticleEffect>()) n += e->LiveCount();
            return n;
        };
        engine.RunFrames(1);
        EXPECT_GT(live(), 0) << c.name;
        engine.RunFrames(120);
        EXPECT_EQ(live(), 0) << c.name;  // a burst, not a stream

        effect.SetLive(false);
        effect.GetTransform().SetPosition({5, 2, 40});
        effect.SetLive(true);
        engine.RunFrames(1);
        EXPECT_GT(live(), 0) << c.name;
        // In the world, from where it was handed out.
        const ParticleEffect& first = *effect.FindAll<ParticleEffect>().front();
        EXPECT_LT(Vec3::Distance(first.WorldPosition(first.Particles().front()), {5, 2, 40}), 0.5f) << c.name;
    }
}

}  // namespace
