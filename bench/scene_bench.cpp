// What the scene costs per frame and per destruction: many objects freed at once, one freed
// among many, and the frame walk over objects whose components have no frame hooks.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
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
        o.Attach<Idle>();
        o.Attach<Busy>().StartRoutine(WaitForever());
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
        // A frame, as in the game: it drains the queue of components waiting for OnReady, which
        // would otherwise grow by every component made here, keep their lifetimes' memory and
        // spread each round's objects ever wider over the heap.
        rig.engine.RunFrame(0.001f);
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

// Frees the range(0) children of one parent one at a time with DestroyNow, first to last (as a
// screen clearing its list, or a level taking its pieces down), then the same last to first.
void BM_DestroyChildrenOneByOne(benchmark::State& state) {
    SceneRig rig;
    SceneObject& parent = rig.scene().CreateObject("parent");
    std::vector<SceneObject*> children;
    const bool lastFirst = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        children.clear();
        for (int i = 0; i < state.range(0); ++i) {
            children.push_back(&rig.scene().CreateObject("child", &parent.GetTransform()));
            children.back()->Attach<Idle>();
        }
        if (lastFirst) std::reverse(children.begin(), children.end());
        rig.engine.RunFrame(0.001f);
        state.ResumeTiming();
        for (SceneObject* c : children) rig.scene().DestroyNow(*c);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DestroyChildrenOneByOne)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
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

// Ten component kinds, one per object in turn; Kind<0> is the one a service visits.
template <int N>
struct Kind : Component {
    using Kinds = ComponentKinds<Kind<N>>;  // listed by kind
    int hits = 0;
};
// A component that does something every frame.
struct Ticker : Component {
    int ticks = 0;
    void OnFrame() override { ++ticks; }
};

template <int... N>
void AddKind(SceneObject& o, int which, std::integer_sequence<int, N...>) {
    ((which == N ? (void)o.Attach<Kind<N>>() : (void)0), ...);
}

struct KindRig : SceneRig {
    explicit KindRig(int objects, int tickers) {
        for (int i = 0; i < objects; ++i) {
            SceneObject& o = scene().CreateObject("o");
            AddKind(o, i % 10, std::make_integer_sequence<int, 10>{});
            if (i < tickers) o.Attach<Ticker>();
        }
        engine.RunFrame(0.001f);
    }
};

// A frame among range(0) objects whose components have no frame hooks, range(1) of which also
// carry one that has.
void BM_FrameOfIdleObjects(benchmark::State& state) {
    KindRig rig(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) rig.engine.RunFrame(0.001f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOfIdleObjects)
    ->Args({0, 0})
    ->Args({10000, 0})
    ->Args({10000, 100})
    ->Unit(benchmark::kMicrosecond);

// What a physics step or the renderer pays to reach its own components: one kind in ten among
// 10,000 objects.
void BM_VisitOneKind(benchmark::State& state) {
    KindRig rig(10000, 0);
    Scene& scene = rig.scene();
    for (auto _ : state) {
        scene.Each<Kind<0>>([](Kind<0>& k) { ++k.hits; });  // visit
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_VisitOneKind)->Unit(benchmark::kMicrosecond);

void BM_FindAllOfOneKind(benchmark::State& state) {
    KindRig rig(10000, 0);
    for (auto _ : state) benchmark::DoNotOptimize(rig.scene().FindAll<Kind<0>>());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FindAllOfOneKind)->Unit(benchmark::kMicrosecond);

}  // namespace
