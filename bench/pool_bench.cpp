// What a pooled effect costs per use compared with making and destroying the object each time,
// and a spawn when many copies of the template are already out (the walk over the copies).

#include <benchmark/benchmark.h>

#include <vector>

#include "content/pool_templates.h"
#include "game/services/game_pool.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/resources/resources.h"

namespace {

struct PoolRig {
    PoolRig() {
        DebugLog::SetEchoToStderr(false);
        Resources::Clear();
        RegisterPoolTemplates();
        pool = &engine.Scenes().Active().CreateObject("GamePool").Attach<GamePool>();
    }
    ~PoolRig() { Resources::Clear(); }
    Engine engine;
    GamePool* pool = nullptr;
};

void BM_PoolSpawnDespawn(benchmark::State& state) {
    PoolRig rig;
    for (auto _ : state) {
        Ref<SceneObject> o = rig.pool->Spawn("PopParticlePool");
        rig.pool->Despawn(*o);
        benchmark::DoNotOptimize(o.Get());
    }
}
BENCHMARK(BM_PoolSpawnDespawn);

void BM_MakeDestroy(benchmark::State& state) {
    PoolRig rig;
    Scene& scene = rig.engine.Scenes().Active();
    const Template& tmpl = *Resources::LoadAllTemplates(GamePool::TARGET_DIR).front();
    for (auto _ : state) {
        SceneObject& o = scene.Make(tmpl, Vec3{}, Quat::Identity());
        scene.DestroyNow(o);
        benchmark::DoNotOptimize(&o);
    }
}
BENCHMARK(BM_MakeDestroy);

// With n copies out, one more spawn walks past all of them before it finds the waiting one.
void BM_PoolSpawnWithCopiesOut(benchmark::State& state) {
    PoolRig rig;
    std::vector<Ref<SceneObject>> out;
    for (int i = 0; i < state.range(0); ++i) out.push_back(rig.pool->Spawn("PopParticlePool"));
    for (auto _ : state) {
        Ref<SceneObject> o = rig.pool->Spawn("PopParticlePool");
        rig.pool->Despawn(*o);
        benchmark::DoNotOptimize(o.Get());
    }
}
BENCHMARK(BM_PoolSpawnWithCopiesOut)->Arg(5)->Arg(100);

}  // namespace
