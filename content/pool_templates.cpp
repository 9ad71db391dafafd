#include "content/pool_templates.h"

#include <memory>
#include <string>

#include "content/look/effects_look.h"
#include "game/services/game_pool.h"
#include "game/services/pooled_effects.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

namespace {

// The bursts are short: a pop is over in well under a second of particles, a landing puff
// lingers a little longer.
constexpr float POP_PARTICLE_LIFETIME = 1.0f;
constexpr float SMOKE_EXPLOSION_LIFETIME = 1.5f;

template <class Item>
std::unique_ptr<Template> TimedItemTemplate(const std::string& name, float lifeTime,
                                            void (*dress)(SceneObject&)) {
    return std::make_unique<Template>(name, [name, lifeTime, dress](Scene& scene) -> SceneObject& {
        SceneObject& obj = scene.CreateObject(name);
        obj.AddComponent<Item>().LifeTime = lifeTime;
        dress(obj);
        return obj;
    });
}

}  // namespace

void RegisterPoolTemplates() {
    Resources::RegisterTemplate(
        GamePool::TARGET_DIR,
        TimedItemTemplate<PopParticlePool>("PopParticlePool", POP_PARTICLE_LIFETIME, DressPopBurst));
    Resources::RegisterTemplate(GamePool::TARGET_DIR,
                                TimedItemTemplate<SmokeExplosionPool>(
                                    "SmokeExplosionPool", SMOKE_EXPLOSION_LIFETIME, DressLandingPuff));
}
