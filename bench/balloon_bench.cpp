// The character with its balloon cluster in a running level, as the game builds it: one
// iteration is one whole headless engine frame (movement, every balloon's pull and turn, the
// physics step of the bunch, contacts, the frame walks). Compare BM_BalloonFrame/10, /100 and
// /1000 of one run as ratios. BM_BalloonGate/N is the frame in which a x4 gate turns N balloons
// into 4N: 3N balloons made, looked up and coloured.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/character.h"
#include "content/const_asset.h"
#include "game/core/const.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/gameplay/balloon_controller.h"
#include "platform/core/asset.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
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

}  // namespace
