// What the scene costs per frame and per destruction: many objects freed at once, one freed
// among many, and the frame walk over objects whose components have no frame hooks.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"

namespace {

// A component with no frame hooks, as most are (renderers, colliders, data holders).
struct Idle : Component {};

// A component that runs a routine, so destruction has routines to stop.
struct Busy : Component {};
Routine WaitForever() {
    for (;;) co_await WaitSeconds(1000);
}

struct SceneRig {
    SceneRig() { DebugLog::SetEchoToStderr(false); }
    Engine engine;
    Scene& scene() { return engine.Scenes().Active(); }
    SceneObject& Make() {
        SceneObject& o = scene().CreateObject("o");
        o.AddComponent<Idle>();
        o.AddComponent<Busy>().StartRoutine(WaitForever());
        return o;
    }
};

// Frees range(0) objects in one frame (each with two components and a routine), among range(1)
// that stay.
void BM_DestroyManyAtOnce(benchmark::State& state) {
    SceneRig rig;
    for (int i = 0; i < state.range(1); ++i) rig.Make();
    std::vector<SceneObject*> doomed;
    for (auto _ : state) {
        state.PauseTiming();
        doomed.clear();
        for (int i = 0; i < state.range(0); ++i) doomed.push_back(&rig.Make());
        state.ResumeTiming();
        for (SceneObject* o : doomed) rig.scene().Destroy(*o);
        rig.scene().ProcessDestroyed();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DestroyManyAtOnce)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({1000, 10000})
    ->Unit(benchmark::kMicrosecond);

// A headless frame among range(0) objects; with range(1), one object is made and destroyed in it.
void BM_FrameWithOneDestroy(benchmark::State& state) {
    SceneRig rig;
    for (int i = 0; i < state.range(0); ++i) rig.Make();
    rig.engine.RunFrame(0.001f);
    for (auto _ : state) {
        if (state.range(1)) {
            state.PauseTiming();
            SceneObject& o = rig.Make();
            state.ResumeTiming();
            rig.scene().Destroy(o);
        } else {
            state.PauseTiming();  // the same timing overhead as the other case
            state.ResumeTiming();
        }
        rig.engine.RunFrame(0.001f);
    }
}
BENCHMARK(BM_FrameWithOneDestroy)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
