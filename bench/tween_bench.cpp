// Cost of the tween engine per frame: thousands of running tweens and sequences advanced by one
// update, and the churn of tweens made and finished every frame.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/tween/tween_engine.h"

namespace {

constexpr float FRAME = 1.0f / 60;

// Plain float tweens, looping so that every one of them is worked on in every frame.
void BM_FloatTweensPerFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TweenEngine engine;
    std::vector<float> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        engine.To(&values[static_cast<size_t>(i)], 1.0f, 0.5f + 0.0001f * i).Repeat(-1, Loop::PingPong);
    for (auto _ : state) {
        engine.Advance(FRAME, FRAME);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FloatTweensPerFrame)->Arg(1000)->Arg(10000);

// Relative position tweens with a curve ease: a read, a write and a curve evaluation each.
void BM_RelativeVec3CurveTweensPerFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TweenEngine engine;
    AnimationCurve warp{{0, 0, 0, 0}, {0.25f, 0.06f, 0, 0}, {0.75f, -0.06f, 0, 0}, {1, 0, 0, 0}};
    std::vector<Vec3> positions(static_cast<size_t>(n));
    for (Vec3& p : positions)
        engine.To([&p] { return p; }, [&p](Vec3 v) { p = v; }, Vec3{1, 1, 0}, 1.0f)
            .ByOffset()
            .Eased(warp)
            .Repeat(-1);
    for (auto _ : state) {
        engine.Advance(FRAME, FRAME);
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RelativeVec3CurveTweensPerFrame)->Arg(10000);

// Looping sequences of four steps and a callback (items: sequences).
void BM_SequencesPerFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TweenEngine engine;
    std::vector<float> values(static_cast<size_t>(n));
    int calls = 0;
    for (float& v : values) {
        Sequence s = engine.CreateSequence();
        s.Then([&calls] { ++calls; });
        for (int step = 0; step < 4; ++step) s.Then(engine.To(&v, step % 2 ? 0.0f : 1.0f, 0.2f));
        s.Repeat(-1);
    }
    for (auto _ : state) {
        engine.Advance(FRAME, FRAME);
        benchmark::DoNotOptimize(calls);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SequencesPerFrame)->Arg(1000);

// Tweens made and finished within one frame each: the cost of slots being reused.
void BM_CreateAndFinishTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TweenEngine engine;
    std::vector<float> values(static_cast<size_t>(n));
    int done = 0;
    for (auto _ : state) {
        for (float& v : values) engine.To(&v, 1.0f, 0.01f).WhenDone([&done] { ++done; });
        engine.Advance(FRAME, FRAME);
    }
    benchmark::DoNotOptimize(done);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CreateAndFinishTweens)->Arg(10000);

}  // namespace
