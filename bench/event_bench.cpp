// Cost of raising an event with many subscribers, plain callables and member slots.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/event/event.h"

namespace {

struct Counter {
    long total = 0;
    void OnValue(int v) { total += v; }
};

void BM_EventRaiseCallables(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Event<int> e;
    long total = 0;
    for (int i = 0; i < n; ++i) e.Add([&total](int v) { total += v; });
    for (auto _ : state) {
        e.Invoke(1);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EventRaiseCallables)->Arg(100);

void BM_EventRaiseMemberSlots(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Event<int> e;
    std::vector<Counter> counters(static_cast<size_t>(n));
    for (Counter& c : counters) e.Add(&c, &Counter::OnValue);
    for (auto _ : state) {
        e.Invoke(1);
        benchmark::DoNotOptimize(counters.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EventRaiseMemberSlots)->Arg(100);

}  // namespace
