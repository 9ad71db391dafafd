// CPU time per frame in our drawing code at 720x1280 offscreen (gathering the draw list and
// issuing it; the software GL's own pixel work is waited for by glFinish and counted too, so
// compare the rows with each other), with 10, 100 and 1,000 balloons. The draw calls are
// reported beside: they must not grow with the balloons.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <GLES3/gl3.h>

#include "platform/device/screen.h"
#include "platform/effects/rope.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/internal/draw_list.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/window/window.h"

namespace {

Window* BenchWindow() {
    static std::unique_ptr<Window> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        auto w = Window::Open({"bench", {90, 160}, false, true}, error);
        return w;
    }();
    return window.get();
}

// range(0) balloons; range(1) 1 draws them with the game's look (a sky gradient and glossy
// balloons), 0 plain.
void BM_RenderFrameBalloons(benchmark::State& state) {
    if (BenchWindow() == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    Screen::SetSize(720, 1280);
    Engine engine;
    std::string error;
    auto renderer = GlRenderer::Create(720, 1280, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    SceneRenderer scene(engine, *renderer);
    const bool look = state.range(1) != 0;
    if (look) scene.Settings().skyTopColor = {0.29f, 0.66f, 0.94f, 1};
    Scene& s = engine.Scenes().Active();
    SceneObject& eye = s.CreateObject("camera");
    eye.SetTag("MainCamera");
    eye.GetTransform().SetPosition({0, 4, -14});
    eye.Attach<Camera>();
    auto latex = std::make_shared<Material>();
    if (look) latex->gloss = 0.85f;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        SceneObject& b = s.CreateObject("balloon");
        b.GetTransform().SetPosition(
            {-4.0f + 8.0f * static_cast<float>(i % 32) / 32, 2.0f + 0.25f * (i / 32), 0});
        b.GetTransform().SetLocalScale({0.3f, 0.36f, 0.3f});
        auto& m = b.Attach<MeshRenderer>();
        m.SetKind(MeshKind::Sphere);
        m.SetSharedMaterial(latex);
        m.SetColor(MeshRenderer::BASE_COLOR, Rgba::Hex(0xff4060 + (i % 5) * 0x2000));
        m.SetBlobShadow(true, 0);
        s.CreateObject("string").Attach<Rope>().SetParticleCount(6);
    }
    SceneObject& ground = s.CreateObject("ground");
    ground.GetTransform().SetLocalScale({40, 1, 200});
    ground.Attach<MeshRenderer>().SetKind(MeshKind::Plane);
    for (auto _ : state) {
        scene.DrawFrame();
        glFinish();
    }
    state.counters["draw_calls"] = renderer->LastStats().drawCalls;
    Screen::ResetForTest();
}
BENCHMARK(BM_RenderFrameBalloons)
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// Our share alone: gathering the same balloons into the draw list, no GL.
void BM_BuildDrawListBalloons(benchmark::State& state) {
    Screen::SetSize(720, 1280);
    Engine engine;
    Scene& s = engine.Scenes().Active();
    SceneObject& eye = s.CreateObject("camera");
    eye.GetTransform().SetPosition({0, 4, -14});
    Camera& camera = eye.Attach<Camera>();
    auto latex = std::make_shared<Material>();
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& b = s.CreateObject("balloon");
        b.GetTransform().SetPosition(
            {-4.0f + 8.0f * static_cast<float>(i % 32) / 32, 2.0f + 0.25f * (i / 32), 0});
        auto& m = b.Attach<MeshRenderer>();
        m.SetKind(MeshKind::Sphere);
        m.SetSharedMaterial(latex);
        m.SetColor(MeshRenderer::BASE_COLOR, Rgba::Hex(0xff4060));
        m.SetBlobShadow(true, 0);
    }
    DrawListBuilder builder;
    DrawList list;
    RenderSettings settings;
    for (auto _ : state) {
        builder.Build(engine.Scenes(), camera, nullptr, settings, list);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["batches"] = static_cast<double>(list.batches.size());
    Screen::ResetForTest();
}
BENCHMARK(BM_BuildDrawListBalloons)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A window's view onto a stage of its own (the shop's preview: 20 parts far below the course)
// while the course's 1,000 balloons and a ground are elsewhere; range(0) 1 leaves out what lies
// outside the view, 0 gathers everything as the main view does.
void BM_BuildViewList(benchmark::State& state) {
    Screen::SetSize(720, 1280);
    Engine engine;
    Scene& s = engine.Scenes().Active();
    auto latex = std::make_shared<Material>();
    auto lacquer = std::make_shared<Material>();
    for (int i = 0; i < 1000; ++i) {
        SceneObject& b = s.CreateObject("balloon");
        b.GetTransform().SetPosition(
            {-4.0f + 8.0f * static_cast<float>(i % 32) / 32, 2.0f + 0.25f * (i / 32), 0});
        auto& m = b.Attach<MeshRenderer>();
        m.SetKind(i % 2 == 0 ? MeshKind::Sphere : MeshKind::Capsule);
        m.SetSharedMaterial(latex);
        m.SetBlobShadow(true, 0);
    }
    s.CreateObject("ground").Attach<MeshRenderer>().SetKind(MeshKind::Plane);
    for (int i = 0; i < 20; ++i) {
        SceneObject& part = s.CreateObject("part");
        part.GetTransform().SetPosition(
            {-1 + 0.1f * static_cast<float>(i), -500 + 0.1f * static_cast<float>(i), 0});
        part.GetTransform().SetLocalScale({0.3f, 0.3f, 0.3f});
        auto& m = part.Attach<MeshRenderer>();
        m.SetKind(i % 3 == 0 ? MeshKind::Box : MeshKind::Cylinder);
        m.SetSharedMaterial(lacquer);
    }
    SceneObject& eye = s.CreateObject("stage camera");
    eye.GetTransform().SetPosition({0, -498.7f, -3.4f});
    Camera& camera = eye.Attach<Camera>();
    camera.SetFarClipPlane(40);
    DrawListBuilder builder;
    DrawList list;
    RenderSettings settings;
    const DrawListOptions options{700.0f / 340.0f, state.range(0) != 0};
    for (auto _ : state) {
        builder.Build(engine.Scenes(), camera, nullptr, settings, list, options);
        benchmark::DoNotOptimize(list.instances.data());
    }
    state.counters["batches"] = static_cast<double>(list.batches.size());
    state.counters["instances"] = static_cast<double>(list.instances.size());
    state.counters["shadows"] = static_cast<double>(list.shadows.size());
    Screen::ResetForTest();
}
BENCHMARK(BM_BuildViewList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
