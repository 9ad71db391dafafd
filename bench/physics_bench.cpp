// The balloon-cluster workload of the raw-Bullet reference program (shared peers/balloons),
// run through our physics layer: scene objects with a RigidBody and a SphereCollider, their
// velocity set by a component's OnStep, the character a kinematic capsule, 30 static trigger
// boxes only the character enters. The balloons are cluster bodies, so the world's crowd solves
// them and Bullet only the rest. One iteration is one engine frame holding one fixed step.
// Compare the median_ms counter with the reference's median of "total" from the same session.
// BM_GameBalloonCluster/N is the same workload with the game's own Balloon component on each
// balloon (its pull towards the tagged waypoint, which the character carries 10 units above
// itself plus the component's unit ahead, with the game's balloon speed of 3 as the gain), its
// string's line redrawn every step; without a PlayerController in the scene it does not turn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/gameplay/balloon.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace {

constexpr float kCharSpeed = 14;
constexpr float kPull = 3;
constexpr int kTriggers = 30;
constexpr int kLayerBalloon = 1, kLayerCharacter = 2, kLayerTrigger = 3;

// The reference's generator, so both start from the same positions.
struct Lcg {
    uint64_t s;
    double Next() {
        s = (s * 1103515245ULL + 12345ULL) % 2147483648ULL;
        return double(s) / 2147483648.0;
    }
};

class CharacterWalk : public Component {
  public:
    void OnStep() override {
        position.z += kCharSpeed * Time::FixedDeltaTime();
        Find<RigidBody>()->MoveKinematicTo(position);
        // Balloon pulls towards its waypoint less one unit along z.
        if (SceneObject* w = waypoint.Get()) w->GetTransform().SetPosition(Target() + Vec3{0, 0, 1});
    }
    Ref<SceneObject> waypoint;
    Vec3 Target() const { return position + Vec3{0, 10, 0}; }
    Vec3 position{0, 1, 0};
};

class BalloonPull : public Component {
  public:
    explicit BalloonPull(const CharacterWalk& c) : character(&c) {}
    void OnReady() override { body = Find<RigidBody>(); }
    void OnStep() override { body->SetVelocity((character->Target() - GetTransform().Position()) * kPull); }

  private:
    const CharacterWalk* character;
    RigidBody* body = nullptr;
};

class VolumeCount : public Component {
  public:
    void OnVolumeEnter(Collider&) override { ++enters; }
    void OnVolumeExit(Collider&) override { ++exits; }
    int enters = 0, exits = 0;
};

void RunCluster(benchmark::State& state, bool gameBalloons) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    auto world = InstallPhysics(engine);
    world->SetGravity({});
    world->SetLayersMeet(kLayerBalloon, kLayerTrigger, false);
    world->SetLayersMeet(kLayerTrigger, kLayerTrigger, false);
    world->SetLayersMeet(kLayerCharacter, kLayerCharacter, false);
    Scene& scene = engine.Scenes().Active();

    SceneObject& hero = scene.CreateObject("character");
    hero.GetTransform().SetPosition({0, 1, 0});
    auto& walk = hero.Attach<CharacterWalk>();
    hero.Attach<CapsuleCollider>(0.5f, 2.0f).SetLayer(kLayerCharacter);
    hero.Attach<RigidBody>().SetKinematic(true);
    auto& volumes = hero.Attach<VolumeCount>();
    if (gameBalloons) {
        SceneObject& waypoint = scene.CreateObject("BalloonWaypoint");
        waypoint.SetTag("BalloonWaypoint");
        waypoint.GetTransform().SetPosition(walk.Target() + Vec3{0, 0, 1});
        walk.waypoint = &waypoint;
        SceneObject& ropeEnd = scene.CreateObject("RopeEnd");
        ropeEnd.SetTag("RopeEnd");
        ropeEnd.GetTransform().SetPosition({0, 8, 0});
    }

    Lcg rng{12345};
    const Vec3 target0 = walk.Target();
    for (int i = 0; i < n; ++i) {
        SceneObject& b = scene.CreateObject("balloon");
        const double x = target0.x + (rng.Next() - 0.5) * 4;
        const double y = target0.y + (rng.Next() - 0.5) * 4;
        const double z = target0.z + (rng.Next() - 0.5) * 4;
        b.GetTransform().SetPosition({float(x), float(y), float(z)});
        b.Attach<SphereCollider>(0.5f).SetLayer(kLayerBalloon);
        auto& body = b.Attach<RigidBody>();
        body.SetUseGravity(false);
        body.SetAngularDamping(0);
        body.SetCanSleep(false);
        body.SetGroup(BodyGroup::Cluster);
        if (!gameBalloons) {
            b.Attach<BalloonPull>(walk);
            continue;
        }
        Balloon& balloon = b.Attach<Balloon>();
        balloon.Speed = kPull;
        SceneObject& knot = scene.CreateObject("Knot", &b.GetTransform());
        knot.GetTransform().SetLocalPosition({0, -0.5f, 0});
        balloon.BasePoint = &knot;
        balloon.Line = &scene.CreateObject("String", &b.GetTransform()).Attach<LineRenderer>();
    }
    for (int k = 1; k <= kTriggers; ++k) {
        SceneObject& t = scene.CreateObject("gate");
        t.GetTransform().SetPosition({0, 3, 20.0f * float(k)});
        auto& box = t.Attach<BoxCollider>(Vec3{2, 6, 2});
        box.SetIsVolume(true);
        box.SetLayer(kLayerTrigger);
    }

    engine.RunFrame(0);  // OnReady of everything
    for (int i = 0; i < 100; ++i) engine.RunFrame(Time::FixedDeltaTime());
    std::vector<double> ms;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        engine.RunFrame(Time::FixedDeltaTime());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::nth_element(ms.begin(), ms.begin() + static_cast<long>(ms.size() / 2), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["manifolds"] = world->ContactManifoldCount();
    state.counters["enters"] = volumes.enters;
    state.counters["exits"] = volumes.exits;
}

void BM_BalloonCluster(benchmark::State& state) {
    RunCluster(state, false);
}

void BM_GameBalloonCluster(benchmark::State& state) {
    RunCluster(state, true);
}

// A level standing still: n static boxes under ten parents and one awake ball resting on them.
// Before each step the world takes in only the colliders whose transforms changed.
void BM_StillLevelStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    auto world = InstallPhysics(engine);
    Scene& scene = engine.Scenes().Active();
    for (int g = 0; g < 10; ++g) {
        SceneObject& group = scene.CreateObject("block");
        group.GetTransform().SetPosition({0, 0, 10.0f * float(g)});
        for (int i = 0; i < n / 10; ++i) {
            SceneObject& wall = scene.CreateObject("wall", &group.GetTransform());
            wall.GetTransform().SetLocalPosition({float(i % 40) * 2 - 40, -0.5f, float(i / 40) * 2});
            wall.Attach<BoxCollider>(Vec3{2, 1, 2});
        }
    }
    SceneObject& ball = scene.CreateObject("ball");
    ball.GetTransform().SetPosition({0, 1, 0});
    ball.Attach<SphereCollider>(0.5f);
    ball.Attach<RigidBody>().SetCanSleep(false);
    engine.RunFrame(0);
    for (int i = 0; i < 50; ++i) engine.RunFrame(Time::FixedDeltaTime());
    for (auto _ : state) engine.RunFrame(Time::FixedDeltaTime());
    state.counters["objects"] = world->BulletObjectCount();
}

}  // namespace

BENCHMARK(BM_StillLevelStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BalloonCluster)->Arg(100)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalloonCluster)->Arg(1000)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalloonCluster)->Arg(3000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameBalloonCluster)->Arg(100)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameBalloonCluster)->Arg(1000)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameBalloonCluster)->Arg(3000)->Iterations(200)->Unit(benchmark::kMillisecond);
