// What reading world positions costs in a 4-deep hierarchy of 10 x 10 x 10 x 10 objects
// (10,000 leaves under 1,110 parents) when 1 % of the leaves moved since the last frame, or
// none did, and what a move costs that changes a whole subtree (a root with 1,110 below it).

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"

namespace {

struct Forest {
    Forest() {
        DebugLog::SetEchoToStderr(false);
        Scene& scene = engine.Scenes().Active();
        for (int r = 0; r < 10; ++r) {
            Transform& root = scene.CreateObject("root").GetTransform();
            root.SetLocalPosition({static_cast<float>(r), 0, 0});
            root.SetLocalRotation(Quat::Euler(0, 10.0f * r, 0));
            roots.push_back(&root);
            for (int a = 0; a < 10; ++a) {
                Transform& mid = scene.CreateObject("mid", &root).GetTransform();
                mid.SetLocalPosition({0, static_cast<float>(a), 0});
                mid.SetLocalScale({1.5f, 1.5f, 1.5f});
                for (int b = 0; b < 10; ++b) {
                    Transform& low = scene.CreateObject("low", &mid).GetTransform();
                    low.SetLocalPosition({0, 0, static_cast<float>(b)});
                    low.SetLocalRotation(Quat::Euler(5.0f * b, 0, 0));
                    for (int c = 0; c < 10; ++c) {
                        Transform& leaf = scene.CreateObject("leaf", &low).GetTransform();
                        leaf.SetLocalPosition({0.1f * c, 0.2f, 0.3f});
                        leaves.push_back(&leaf);
                    }
                }
            }
        }
    }
    float ReadLeaves(size_t from = 0, size_t count = 10000) const {
        float sum = 0;
        for (size_t i = from; i < from + count; ++i) sum += leaves[i]->Position().x;
        return sum;
    }
    Engine engine;
    std::vector<Transform*> roots;
    std::vector<Transform*> leaves;
};

void BM_ReadWorldPositionsOnePercentMoved(benchmark::State& state) {
    Forest forest;
    Random::Seed(7);
    float wobble = 0;
    for (auto _ : state) {
        wobble += 0.01f;
        for (int i = 0; i < 100; ++i)
            forest.leaves[static_cast<size_t>(Random::Range(0, 10000))]->SetLocalPosition(
                {wobble, 0.2f, 0.3f});
        benchmark::DoNotOptimize(forest.ReadLeaves());
    }
}
BENCHMARK(BM_ReadWorldPositionsOnePercentMoved);

void BM_ReadWorldPositionsNoneMoved(benchmark::State& state) {
    Forest forest;
    for (auto _ : state) benchmark::DoNotOptimize(forest.ReadLeaves());
}
BENCHMARK(BM_ReadWorldPositionsNoneMoved);

// A root moves and its 1,000 leaves are read again: the frame cost of moving a subtree.
void BM_MoveSubtreeThenReadIt(benchmark::State& state) {
    Forest forest;
    float x = 0;
    for (auto _ : state) {
        forest.roots[3]->SetLocalPosition({x += 0.01f, 0, 0});
        benchmark::DoNotOptimize(forest.ReadLeaves(3000, 1000));
    }
}
BENCHMARK(BM_MoveSubtreeThenReadIt);

// The move alone, each time over a subtree read since the last move (the reads not timed).
void BM_MoveSubtreeAlone(benchmark::State& state) {
    Forest forest;
    float x = 0;
    for (auto _ : state) {
        forest.roots[3]->SetLocalPosition({x += 0.01f, 0, 0});
        state.PauseTiming();
        benchmark::DoNotOptimize(forest.ReadLeaves(3000, 1000));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MoveSubtreeAlone);

// The physics' round trip of a bunch of 500 balloons a step: each balloon (under one still
// parent, a knot and a string below it) takes its pose from the physics (SetPosition,
// SetRotation, then its world values are read back), and is read again before the next step
// (Position, Rotation, Version).
void BM_PoseRoundTripOfABunch(benchmark::State& state) {
    DebugLog::SetEchoToStderr(false);
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    Transform& bunch = scene.CreateObject("Balloons").GetTransform();
    std::vector<Transform*> balloons;
    for (int i = 0; i < 500; ++i) {
        Transform& b = scene.CreateObject("Balloon", &bunch).GetTransform();
        scene.CreateObject("Knot", &b).GetTransform().SetLocalPosition({0, -0.5f, 0});
        scene.CreateObject("String", &b);
        balloons.push_back(&b);
    }
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        uint64_t seen = 0;
        for (size_t i = 0; i < balloons.size(); ++i) {
            Transform& b = *balloons[i];
            const float f = static_cast<float>(i);
            b.SetPosition({f * 0.01f, 10 + t, f * 0.02f + t});
            b.SetRotation(Quat::Euler(-75, t * 10 + f, 0));
            benchmark::DoNotOptimize(b.Position());
            benchmark::DoNotOptimize(b.Rotation());
        }
        for (Transform* b : balloons) {
            benchmark::DoNotOptimize(b->Position());
            seen += b->Version();
        }
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_PoseRoundTripOfABunch);

}  // namespace
