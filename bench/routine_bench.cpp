// Cost of the routine scheduler per frame: many routines waiting, some resuming each frame.

#include <benchmark/benchmark.h>

#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

#include <vector>

namespace {

struct Host : Component {};

Routine WaitForever() {
    for (;;) co_await WaitSeconds(1000.0f);
}

Routine EveryFrame() {
    for (;;) co_await NextFrame{};
}

// 10,000 routines that wait on game time: the frame only checks them.
void BM_WaitingRoutinesPerFrame(benchmark::State& state) {
    Engine engine;
    Host& host = engine.Scenes().Active().CreateObject("host").Attach<Host>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) host.StartRoutine(WaitForever());
    for (auto _ : state) engine.RunFrame(Engine::kHeadlessFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_WaitingRoutinesPerFrame)->Arg(10000);

// 10,000 routines resumed every frame.
void BM_ResumingRoutinesPerFrame(benchmark::State& state) {
    Engine engine;
    Host& host = engine.Scenes().Active().CreateObject("host").Attach<Host>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) host.StartRoutine(EveryFrame());
    for (auto _ : state) engine.RunFrame(Engine::kHeadlessFrame);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ResumingRoutinesPerFrame)->Arg(10000);

// A frame of an empty scene, the floor every other figure stands on.
void BM_EmptyFrame(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) engine.RunFrame(Engine::kHeadlessFrame);
}
BENCHMARK(BM_EmptyFrame);

// Stopping one routine by its handle, and asking whether one runs, among range(0) others.
void BM_StopOneAmongMany(benchmark::State& state) {
    Engine engine;
    Host& host = engine.Scenes().Active().CreateObject("host").Attach<Host>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) host.StartRoutine(WaitForever());
    for (auto _ : state) {
        RoutineHandle h = host.StartRoutine(WaitForever());
        host.StopRoutine(h);
    }
}
BENCHMARK(BM_StopOneAmongMany)->Arg(100)->Arg(10000);

void BM_IsRunningAmongMany(benchmark::State& state) {
    Engine engine;
    Host& host = engine.Scenes().Active().CreateObject("host").Attach<Host>();
    const int n = static_cast<int>(state.range(0));
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < n; ++i) handles.push_back(host.StartRoutine(WaitForever()));
    RoutineScheduler& routines = engine.Scenes().Routines();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(routines.IsRunning(handles[i]));
        i = (i + 7919) % handles.size();
    }
}
BENCHMARK(BM_IsRunningAmongMany)->Arg(100)->Arg(10000);

}  // namespace
