// Cost of raising an event with many subscribers, plain callables and member slots (each tied to
// its object's lifetime).

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/event/event.h"

namespace {

struct Counter : Lifetime {
    long total = 0;
    void OnValue(int v) { total += v; }
};

// The class an event belongs to: only it raises.
struct Source {
    Event<Source, int> changed;
    void Raise(int v) { changed.Raise(v); }
};

void BM_EventRaiseCallables(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Source source;
    long total = 0;
    for (int i = 0; i < n; ++i) source.changed.Add([&total](int v) { total += v; });
    for (auto _ : state) {
        source.Raise(1);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EventRaiseCallables)->Arg(100);

void BM_EventRaiseMemberSlots(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Source source;
    std::vector<Counter> counters(static_cast<size_t>(n));
    for (Counter& c : counters) source.changed.Add(&c, &Counter::OnValue);
    for (auto _ : state) {
        source.Raise(1);
        benchmark::DoNotOptimize(counters.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_EventRaiseMemberSlots)->Arg(100);

}  // namespace
