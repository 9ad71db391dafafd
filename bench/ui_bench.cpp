// What the interface costs on a screen of about 300 elements (a shop dialog: 4 pages of 15 skin
// buttons, each an image with an icon and a label, over a HUD): laying it out each frame when
// nothing moved, when one panel moved, and finding what is under a touch; and turning it into
// the renderer's quads (the dialog's pages clipped to it, so the three out of view cost little).

#include <benchmark/benchmark.h>

#include <string>

#include <cstdlib>
#include <memory>

#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_painter.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"

namespace {

struct ShopScreen {
    ShopScreen() {
        DebugLog::SetEchoToStderr(false);
        ui = InstallUi(engine);
        Scene& scene = engine.Scenes().Active();
        SceneObject& root = scene.CreateObject("canvas");
        root.UseTransform<RectTransform>();
        canvas = &root.AddComponent<Canvas>();
        auto rect = [&](Transform& parent, Vec2 aMin, Vec2 aMax, Vec2 size, Vec2 at) -> RectTransform& {
            SceneObject& o = scene.CreateObject("e", &parent);
            RectTransform& r = o.UseTransform<RectTransform>();
            r.SetAnchors(aMin, aMax);
            r.SetSizeDelta(size);
            r.SetAnchoredPosition(at);
            ++elements;
            return r;
        };
        // HUD: a top bar with counters and buttons.
        RectTransform& bar = rect(*canvas->Rect(), {0, 1}, {1, 1}, {0, 160}, {0, -80});
        bar.Object().AddComponent<Image>();
        for (int i = 0; i < 8; ++i) {
            RectTransform& b = rect(bar, {0, 0.5f}, {0, 0.5f}, {120, 120}, {80.0f + 130 * i, 0});
            b.Object().AddComponent<Image>();
            b.Object().AddComponent<Button>();
            rect(b, {0, 0}, {1, 1}, {0, 0}, {0, 0})
                .Object()
                .AddComponent<Text>()
                .SetText(std::to_string(i * 125));
        }
        dialog = &rect(*canvas->Rect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 1500}, {0, 0});
        dialog->Object().AddComponent<Image>();
        dialog->Object().AddComponent<CanvasGroup>();
        dialog->Object().AddComponent<RectClip>();
        for (int page = 0; page < 4; ++page) {
            RectTransform& p = rect(*dialog, {0, 0}, {1, 1}, {0, -300}, {1000.0f * page, 0});
            for (int i = 0; i < 15; ++i) {
                RectTransform& b = rect(p, {0.5f, 0.5f}, {0.5f, 0.5f}, {260, 260},
                                        {-300.0f + 300 * (i % 3), 600.0f - 300 * (i / 3)});
                b.Object().AddComponent<Image>();
                b.Object().AddComponent<Button>();
                rect(b, {0.5f, 0.5f}, {0.5f, 0.5f}, {160, 160}, {0, 20}).Object().AddComponent<Image>();
                RectTransform& lock = rect(b, {1, 1}, {1, 1}, {60, 60}, {-30, -30});
                lock.Object().AddComponent<Image>().SetTouchTarget(false);
                rect(b, {0, 0}, {1, 0}, {0, 60}, {0, 30}).Object().AddComponent<Text>().SetText("1500");
                rect(b, {0, 0}, {1, 1}, {-10, -10}, {0, 0})
                    .Object()
                    .AddComponent<Image>()
                    .SetTouchTarget(false);
            }
        }
        ui->LayOut();
    }
    Engine engine;
    std::unique_ptr<UiSystem> ui;
    Canvas* canvas = nullptr;
    RectTransform* dialog = nullptr;
    int elements = 0;
};

// Per frame, nothing changed: every rect and text is checked and none is recomputed.
void BM_UiLayoutUnchanged(benchmark::State& state) {
    ShopScreen s;
    for (auto _ : state) benchmark::DoNotOptimize(s.ui->LayOut());
    state.counters["elements"] = s.elements;
}
BENCHMARK(BM_UiLayoutUnchanged);

// Per frame, the dialog moved (a slide-in): everything under it is laid out again, its texts
// included.
void BM_UiLayoutDialogMoved(benchmark::State& state) {
    ShopScreen s;
    float x = 0;
    for (auto _ : state) {
        x = x > 100 ? 0 : x + 1;
        s.dialog->SetAnchoredPosition({x, 0});
        benchmark::DoNotOptimize(s.ui->LayOut());
    }
    state.counters["elements"] = s.elements;
}
BENCHMARK(BM_UiLayoutDialogMoved);

// Per touch: the hit test at a point over a skin button near the bottom of the first page, and
// at a point over nothing but the canvas (the whole tree is walked).
void BM_UiHitTest(benchmark::State& state) {
    ShopScreen s;
    const Vec2 point = state.range(0) == 0 ? Vec2{540, 1460} : Vec2{20, 1900};
    for (auto _ : state) benchmark::DoNotOptimize(s.ui->HitTest(point));
    state.counters["elements"] = s.elements;
}
BENCHMARK(BM_UiHitTest)->Arg(0)->Arg(1);

// One frame's quads of the screen (CPU: the walk, the rects and texts read, the quads made),
// the textures already on the GPU; the frame's interface draw calls are counted beside.
void BM_UiPaint(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    static std::unique_ptr<Window> window = Window::Open({"bench", {90, 160}, false, true}, error);
    if (!window) {
        state.SkipWithError("no GL context");
        return;
    }
    Screen::SetSize(1080, 1920);
    ShopScreen screen;
    auto renderer = GlRenderer::Create(1080, 1920, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    SceneRenderer scenes(screen.engine, *renderer);
    UiPainter painter(screen.engine, scenes);
    screen.engine.RunFrame(1.0f / 60);
    const int drawCalls = renderer->LastStats().uiDrawCalls;
    UiDrawList list;
    for (auto _ : state) {
        list.Clear();
        painter.Paint(list);
        benchmark::DoNotOptimize(list.quads.data());
    }
    state.counters["quads"] = static_cast<double>(painter.LastStats().quads);
    state.counters["culled"] = static_cast<double>(painter.LastStats().culled);
    state.counters["draw_calls"] = drawCalls;
    Screen::ResetForTest();
}
BENCHMARK(BM_UiPaint);

}  // namespace
