// The character with its balloon cluster in a running level, as the game builds it: one
// iteration is one whole headless engine frame (movement, every balloon's pull and turn, the
// physics step of the bunch, contacts, the frame walks). Compare BM_BalloonFrame/10, /100 and
// /1000 of one run as ratios. BM_BalloonGate/N is the frame in which a x4 gate turns N balloons
// into 4N: 3N balloons made, looked up and coloured.
//
// BM_CrowdStep/N is the cluster's solver alone on the workload of the hand-written floor
// program (/work/shared/peers/balloon-floor): N spheres pulled to a point above a walking
// capsule, 30 trigger boxes along the way; median_ms is the median step. scripts/crowd-vs-floor
// runs it and the floor program in turn and prints the ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "content/character.h"
#include "content/const_asset.h"
#include "game/core/const.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/gameplay/balloon_controller.h"
#include "platform/core/asset.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/physics/internal/balloon_crowd.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/time/time.h"

namespace {

/// A level of ground long enough for any run, loaded, settled and begun, with n balloons.
struct RunningLevel {
    explicit RunningLevel(int n)
        : level("Level", [](Scene& s) -> SceneObject& {
              SceneObject& ground = s.CreateObject("Ground");
              ground.SetTag("Ground");
              ground.GetTransform().SetPosition({0, -0.5f, 0});
              ground.Attach<BoxCollider>(Vec3{20, 1, 1e6f});
              return ground;
          }) {
        DebugLog::SetEchoToStderr(false);
        physics = InstallPhysics(engine);
        asset = MakeConstAsset();
        LoadedAssets::Add(asset);
        Scene& scene = engine.Scenes().Active();
        mgr = &scene.CreateObject("GMgr").Attach<GMgr>();
        scene.CreateObject("LevelMgr").Attach<LevelMgr>().SetLevels({&level});
        BuildCharacter(scene);
        cluster = BalloonController::Instance.Get();
        cluster->StartingBalloons = n;
        engine.RunUntil([&] { return mgr->GameRunning; }, 1000);
        engine.RunUntil([] { return Time::TimeScale() == 1; }, 1000);
        mgr->BeginLevel();
        engine.RunFrames(100);  // the bunch gathers above the walking character
    }
    Engine engine;
    std::unique_ptr<PhysicsWorld> physics;
    std::shared_ptr<Const> asset;
    Template level;
    GMgr* mgr = nullptr;
    BalloonController* cluster = nullptr;
};

void BM_BalloonFrame(benchmark::State& state) {
    RunningLevel run(static_cast<int>(state.range(0)));
    for (auto _ : state) run.engine.RunFrames(1);
    state.counters["balloons"] = run.cluster->BalloonCount;
    state.counters["running"] = run.mgr->GameRunning ? 1 : 0;
}
BENCHMARK(BM_BalloonFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BalloonGate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<RunningLevel>(n);
        state.ResumeTiming();
        for (int i = 0; i < 3 * n; ++i) run->cluster->AddBalloon();
        run->engine.RunFrames(1);
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BalloonGate)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The floor program's random start: the same generator and seed.
struct Lcg {
    uint64_t s = 12345;
    double Next() {
        s = (s * 1103515245ULL + 12345ULL) % 2147483648ULL;
        return static_cast<double>(s) / 2147483648.0;
    }
};

void BM_CrowdStep(benchmark::State& state) {
    constexpr float DT = 1.0f / 50, CHARACTER_SPEED = 14, PULL = 3;
    constexpr int TRIGGERS = 30;
    const int n = static_cast<int>(state.range(0));
    BalloonCrowd crowd;
    crowd.SetIterations(static_cast<int>(state.range(1)));
    float characterZ = 0;
    const float characterY = 1;
    auto target = [&] { return Vec3{0, characterY + 10, characterZ}; };
    Lcg rng;
    for (int i = 0; i < n; ++i) {
        const double x = target().x + (rng.Next() - 0.5) * 4;
        const double y = target().y + (rng.Next() - 0.5) * 4;
        const double z = target().z + (rng.Next() - 0.5) * 4;
        crowd.Add({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, 0.5f, 1);
    }
    std::vector<BalloonCrowd::Obstacle> all(TRIGGERS + 1), near;
    all[0].kind = BalloonCrowd::Obstacle::Kind::Capsule;
    all[0].radius = 0.5f;
    all[0].halfSize.y = 0.5f;
    all[0].velocity = {0, 0, CHARACTER_SPEED};
    for (int k = 1; k <= TRIGGERS; ++k) {
        all[k].kind = BalloonCrowd::Obstacle::Kind::Box;
        all[k].trigger = true;
        all[k].centre = {0, 3, 20.0f * static_cast<float>(k)};
        all[k].halfSize = {1, 3, 1};
        all[k].key = static_cast<uint32_t>(k);
    }
    int64_t reports = 0;
    // What the world does each step: the pull, the obstacles around the crowd, the step.
    auto step = [&] {
        characterZ += CHARACTER_SPEED * DT;
        all[0].centre = {0, characterY, characterZ};
        for (uint32_t i = 0; i < crowd.Size(); ++i) crowd.SetVelocity(i, (target() - crowd.Position(i)) * PULL);
        Vec3 lo, hi;
        near.clear();
        if (crowd.Bounds(lo, hi))
            for (const BalloonCrowd::Obstacle& o : all) {
                const Vec3 reach = o.kind == BalloonCrowd::Obstacle::Kind::Box ? o.halfSize
                                                                                : Vec3{0.5f, 1, 0.5f};
                if (o.centre.x + reach.x >= lo.x && o.centre.x - reach.x <= hi.x && o.centre.y + reach.y >= lo.y &&
                    o.centre.y - reach.y <= hi.y && o.centre.z + reach.z >= lo.z && o.centre.z - reach.z <= hi.z)
                    near.push_back(o);
            }
        crowd.Step(DT, near);
        reports += static_cast<int64_t>(crowd.Reports().size());
    };
    for (int i = 0; i < 100; ++i) step();
    std::vector<double> ms;
    double contacts = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        step();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
        contacts += static_cast<double>(crowd.ContactCount());
    }
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["contacts"] = contacts / static_cast<double>(ms.size());
    state.counters["crowd_MB"] = static_cast<double>(crowd.MemoryBytes()) / 1e6;
    // The spread around the target, as the floor program prints it.
    double mean = 0;
    for (uint32_t i = 0; i < crowd.Size(); ++i) mean += Vec3::Distance(crowd.Position(i), target());
    state.counters["mean_dist"] = mean / n;
    benchmark::DoNotOptimize(reports);
}
// BM_CrowdStep/N/PASSES: the floor program's measured steps at each size; the game's passes
// (BalloonCrowd::ITERATIONS) and the floor's own 10.
BENCHMARK(BM_CrowdStep)->Args({100, 4})->Args({100, 10})->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdStep)->Args({1000, 4})->Args({1000, 10})->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdStep)->Args({3000, 4})->Args({3000, 10})->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdStep)->Args({10000, 4})->Args({10000, 10})->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
