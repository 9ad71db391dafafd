// What the interface costs on a screen of about 300 elements (a shop dialog: 4 pages of 15 skin
// buttons, each an image with an icon and a label, over a HUD): laying it out each frame when
// nothing moved, when one panel moved, and finding what is under a touch; and turning it into
// the renderer's quads (the dialog's pages clipped to it, so the three out of view cost little).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "content/const_asset.h"
#include "content/shop_dialogs.h"
#include "game/screens/shop_dialog.h"
#include "game/services/ad_manager.h"
#include "game/ui/buttons.h"
#include "game/ui/dialog_mgr.h"
#include "platform/core/asset.h"
#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/scene/scene.h"
#include "platform/store/player_store.h"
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
        canvas = &root.Attach<Canvas>();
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
        bar.Object().Attach<Image>();
        for (int i = 0; i < 8; ++i) {
            RectTransform& b = rect(bar, {0, 0.5f}, {0, 0.5f}, {120, 120}, {80.0f + 130 * i, 0});
            b.Object().Attach<Image>();
            b.Object().Attach<Button>();
            rect(b, {0, 0}, {1, 1}, {0, 0}, {0, 0})
                .Object()
                .Attach<Text>()
                .SetText(std::to_string(i * 125));
        }
        dialog = &rect(*canvas->Rect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 1500}, {0, 0});
        dialog->Object().Attach<Image>();
        dialog->Object().Attach<CanvasGroup>();
        dialog->Object().Attach<RectClip>();
        for (int page = 0; page < 4; ++page) {
            RectTransform& p = rect(*dialog, {0, 0}, {1, 1}, {0, -300}, {1000.0f * page, 0});
            for (int i = 0; i < 15; ++i) {
                RectTransform& b = rect(p, {0.5f, 0.5f}, {0.5f, 0.5f}, {260, 260},
                                        {-300.0f + 300 * (i % 3), 600.0f - 300 * (i / 3)});
                b.Object().Attach<Image>();
                b.Object().Attach<Button>();
                rect(b, {0.5f, 0.5f}, {0.5f, 0.5f}, {160, 160}, {0, 20}).Object().Attach<Image>();
                RectTransform& lock = rect(b, {1, 1}, {1, 1}, {60, 60}, {-30, -30});
                lock.Object().Attach<Image>().SetTouchTarget(false);
                rect(b, {0, 0}, {1, 0}, {0, 60}, {0, 30}).Object().Attach<Text>().SetText("1500");
                rect(b, {0, 0}, {1, 1}, {-10, -10}, {0, 0})
                    .Object()
                    .Attach<Image>()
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

// The game's own shop dialog, every page built (the content's template through the dialog
// manager, as the HUD opens it), shown and settled on a 1080 x 1920 screen.
struct RealShop {
    RealShop() {
        DebugLog::SetEchoToStderr(false);
        Screen::SetSize(1080, 1920);
        script = &input.UseSource<InputScript>();
        ui = InstallUi(engine);
        asset = MakeConstAsset();
        LoadedAssets::Add(asset);
        Scene& s = engine.Scenes().Active();
        s.CreateObject("AdManager").Attach<AdManager>();
        SceneObject& canvasObject = s.CreateObject("DialogCanvas");
        canvasObject.UseTransform<RectTransform>();
        Canvas& canvas = canvasObject.Attach<Canvas>();
        DialogMgr& mgr = s.CreateObject("DialogMgr").Attach<DialogMgr>();
        mgr.currentCanvas = &canvas;
        BuildShopPreviewPlatform(s);
        engine.RunFrames(1);
        shop = mgr.Create<ShopDialog>();
        shop->Initialize();
        shop->RequestShow();
        for (int i = 0; i < 60; ++i) engine.RunFrames(1);
        Count(shop->Object());
        // A locked skin: a tap on it reaches its button and changes nothing.
        const auto& tile = shop->shopPages[0]->buttons[4];
        tap = static_cast<RectTransform&>(tile->Object().GetTransform()).ScreenRect().Center();
    }
    ~RealShop() { Screen::ResetForTest(); }
    void Count(const SceneObject& o) {
        ++elements;
        for (const Transform* c : o.GetTransform().Children()) Count(c->Object());
    }
    ScopedPlayerStore store;
    Engine engine;
    Input input{engine};
    InputScript* script = nullptr;
    std::unique_ptr<UiSystem> ui;
    std::shared_ptr<Const> asset;
    ShopDialog* shop = nullptr;
    Vec2 tap{};
    int elements = 0;
};

// Per frame, the open shop with nothing moving.
void BM_ShopLayoutUnchanged(benchmark::State& state) {
    RealShop s;
    for (auto _ : state) benchmark::DoNotOptimize(s.ui->LayOut());
    state.counters["elements"] = s.elements;
    state.counters["per_element"] =
        benchmark::Counter(static_cast<double>(s.elements) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShopLayoutUnchanged);

// Per frame, the shop sliding in or out: the whole dialog is laid out again.
void BM_ShopLayoutMoved(benchmark::State& state) {
    RealShop s;
    auto& rect = static_cast<RectTransform&>(s.shop->Object().GetTransform());
    float y = 0;
    for (auto _ : state) {
        y = y > 100 ? 0 : y + 1;
        rect.SetAnchoredPosition({0, y});
        benchmark::DoNotOptimize(s.ui->LayOut());
    }
    state.counters["elements"] = s.elements;
    state.counters["per_element"] =
        benchmark::Counter(static_cast<double>(s.elements) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShopLayoutMoved);

// Per touch, the hit test alone: at a skin of the first page, and at the gap beside the pager.
void BM_ShopHitTest(benchmark::State& state) {
    RealShop s;
    const Vec2 point = state.range(0) == 0 ? s.tap : Vec2{20, 1300};
    for (auto _ : state) benchmark::DoNotOptimize(s.ui->HitTest(point));
    state.counters["elements"] = s.elements;
}
BENCHMARK(BM_ShopHitTest)->Arg(0)->Arg(1);

// Per touch, whole: two frames of the open shop, with (1) and without (0) a press in the first
// and its release on the same skin in the second (hit tests, pointer events, the click); the
// difference is what dispatching the touch costs.
void BM_ShopTouchFrames(benchmark::State& state) {
    RealShop s;
    const bool touch = state.range(0) == 1;
    for (auto _ : state) {
        if (touch) s.script->Press(s.tap.x, s.tap.y).WaitFrames(1).Release();
        s.engine.RunFrames(2);
    }
    state.counters["elements"] = s.elements;
}
BENCHMARK(BM_ShopTouchFrames)->Arg(0)->Arg(1);

// One frame's quads of the screen (CPU: the walk, the rects and texts read, the quads made),
// the textures already on the GPU; the frame's interface draw calls are counted beside.
bool HaveGl() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    static std::unique_ptr<Window> window = Window::Open({"bench", {90, 160}, false, true}, error);
    return window != nullptr;
}

template <class Built>
void Paint(benchmark::State& state, Built& screen) {
    std::string error;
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
}

void BM_UiPaint(benchmark::State& state) {
    if (!HaveGl()) {
        state.SkipWithError("no GL context");
        return;
    }
    Screen::SetSize(1080, 1920);
    ShopScreen screen;
    Paint(state, screen);
    Screen::ResetForTest();
}
BENCHMARK(BM_UiPaint);

// The same for the game's own shop, open and settled.
void BM_ShopPaint(benchmark::State& state) {
    if (!HaveGl()) {
        state.SkipWithError("no GL context");
        return;
    }
    RealShop shop;
    Paint(state, shop);
    state.counters["elements"] = shop.elements;
}
BENCHMARK(BM_ShopPaint);

}  // namespace
