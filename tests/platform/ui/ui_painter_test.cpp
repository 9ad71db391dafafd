// The interface drawn on the offscreen GL: canvases built with the toolkit, one frame run, the
// target read back and judged by colour statistics in regions.

#include "platform/ui/ui_painter.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite_atlas.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/gl_context.h"

namespace {

// 180 x 320 pixels show the 1080 x 1920 reference canvas at a sixth of its size.
constexpr int W = 180, H = 320;
constexpr float K = 6;

struct Mean {
    float r = 0, g = 0, b = 0;
};

class UiDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        UPFLOAT_REQUIRE_GL();
        Screen::SetSize(W, H);
        std::string error;
        renderer = GlRenderer::Create(W, H, error);
        ASSERT_TRUE(renderer) << error;
        scenes = std::make_unique<SceneRenderer>(engine, *renderer);
        ui = InstallUi(engine);
        painter = std::make_unique<UiPainter>(engine, *scenes);
        sky = scenes->Settings().skyColor;
    }
    void TearDown() override {
        painter.reset();
        scenes.reset();
        renderer.reset();
        Screen::ResetForTest();
    }

    Scene& scene() { return engine.Scenes().Active(); }

    Canvas& MakeCanvas(int sortOrder = 0) {
        SceneObject& o = scene().CreateObject("canvas");
        o.UseTransform<RectTransform>();
        Canvas& c = o.Attach<Canvas>();
        c.SetSortOrder(sortOrder);
        return c;
    }
    // A centred box of size (canvas units) at an offset from the canvas's centre.
    RectTransform& Box(Transform& parent, Vec2 size, Vec2 at = {0, 0}) {
        SceneObject& o = scene().CreateObject("box", &parent);
        RectTransform& r = o.UseTransform<RectTransform>();
        r.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r.SetSizeDelta(size);
        r.SetAnchoredPosition(at);
        return r;
    }
    Image& Panel(Transform& parent, Vec2 size, Rgba color, Vec2 at = {0, 0}) {
        Image& image = Box(parent, size, at).Object().Attach<Image>();
        image.SetColor(color);
        return image;
    }

    void Frame() {
        engine.RunFrame(1.0f / 60);
        ASSERT_EQ(scenes->Error(), "");
        pixels = renderer->ReadPixels();
    }

    // Mean colour of the pixels around a canvas point (canvas units from the canvas centre).
    Mean At(Vec2 canvas, int half = 2) const {
        const int cx = static_cast<int>((540 + canvas.x) / K), cy = static_cast<int>((960 - canvas.y) / K);
        return Region(cx - half, cy - half, cx + half, cy + half);
    }
    // Rows counted from the top.
    Mean Region(int x0, int y0, int x1, int y1) const {
        Mean m;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4];
                m.r += p[0] / 255.0f;
                m.g += p[1] / 255.0f;
                m.b += p[2] / 255.0f;
                ++n;
            }
        return {m.r / n, m.g / n, m.b / n};
    }
    // Pixels of a region darker than `below` in every channel.
    int DarkPixels(int x0, int y0, int x1, int y1, float below = 0.35f) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4];
                if (p[0] < below * 255 && p[1] < below * 255 && p[2] < below * 255) ++n;
            }
        return n;
    }
    static void ExpectNear(Mean m, Rgba c, float tolerance = 0.04f) {
        EXPECT_NEAR(m.r, c.r, tolerance);
        EXPECT_NEAR(m.g, c.g, tolerance);
        EXPECT_NEAR(m.b, c.b, tolerance);
    }

    Engine engine;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<SceneRenderer> scenes;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<UiPainter> painter;
    std::vector<uint8_t> pixels;
    Rgba sky;
};

TEST_F(UiDrawing, PanelsSpritesAndTextOfACanvasDrawInOneCallInTheirOrder) {
    Canvas& canvas = MakeCanvas();
    Transform& root = *canvas.Rect();
    Panel(root, {600, 600}, {1, 0, 0, 1});
    // Drawn later, on top of the red panel's middle.
    Panel(root, {200, 200}, {0, 0, 1, 1});
    // The generated 9-slice panel, white tinted green, in the lower half.
    const auto sprite = SpriteAtlas::Shared().Find("panel_rounded");
    ASSERT_TRUE(sprite) << "the built content's sprites are missing";
    Image& sliced = Panel(root, {800, 300}, {0, 1, 0, 1}, {0, -600});
    sliced.SetSprite(sprite);
    Text& label = Box(root, {900, 200}, {0, 600}).Object().Attach<Text>();
    label.SetText("HELLO");
    label.SetFontSize(150);
    label.SetAlign(TextAlign::Center);
    label.SetVerticalAlign(TextVerticalAlign::Middle);
    Frame();

    ExpectNear(At({200, 200}), {1, 0, 0, 1});
    ExpectNear(At({0, 0}), {0, 0, 1, 1});
    ExpectNear(At({0, -600}), {0, 1, 0, 1});
    // The rounded corner leaves the very corner of its rect to the sky.
    ExpectNear(At({-398, -748}, 0), sky, 0.1f);
    ExpectNear(At({-600, 0}), sky);
    // The label's letters are black on the sky: many dark pixels in its band, none outside.
    EXPECT_GT(DarkPixels(20, 40, 160, 75), 60);
    EXPECT_EQ(DarkPixels(0, 90, 179, 140), 0);
    EXPECT_EQ(renderer->LastStats().uiDrawCalls, 1);
    EXPECT_EQ(painter->Textures().PageCount(), 1);
}

// A white text over a white panel disappears; with a dark rim it reads: dark pixels ring its
// letters (and a soft drop below them), inside its band only, in the same single draw call.
TEST_F(UiDrawing, AnOutlinedTextReadsOverAPanelOfItsOwnColour) {
    for (const bool outlined : {false, true}) {
        SCOPED_TRACE(outlined ? "outlined" : "plain");
        engine.Scenes().Active().DestroyAll();
        Canvas& canvas = MakeCanvas();
        Transform& root = *canvas.Rect();
        Panel(root, {1080, 1920}, {1, 1, 1, 1});
        Text& label = Box(root, {900, 200}, {0, 600}).Object().Attach<Text>();
        label.SetText("HELLO");
        label.SetFontSize(150);
        label.SetColor({1, 1, 1, 1});
        label.SetAlign(TextAlign::Center);
        label.SetVerticalAlign(TextVerticalAlign::Middle);
        if (outlined) label.SetOutline({0, 0, 0, 1}, 0.08f);
        Frame();
        const int ring = DarkPixels(10, 35, 170, 80);
        if (outlined) {
            EXPECT_GT(ring, 80) << "the rim round the letters";
            EXPECT_EQ(renderer->LastStats().uiDrawCalls, 1);
        } else {
            EXPECT_EQ(ring, 0);
        }
        EXPECT_EQ(DarkPixels(0, 95, 179, 319), 0) << "nothing beyond the text's band";
    }
}

// The page is sized for the game's whole interface: every sprite of the built content and the two
// faces the game draws with (the regular one and the display one) share one texture, whichever is
// drawn first, so a screen of them still draws in one call.
class WholeInterface : public UiDrawing, public ::testing::WithParamInterface<bool> {};

TEST_P(WholeInterface, EverySpriteAndBothFacesShareOnePage) {
    const bool fontsFirst = GetParam();
    Canvas& canvas = MakeCanvas();
    Transform& root = *canvas.Rect();
    const SpriteAtlas& atlas = SpriteAtlas::Shared();
    ASSERT_FALSE(atlas.Names().empty()) << "the built content's sprites are missing";
    const auto sprites = [&] {
        for (const std::string& name : atlas.Names())
            Panel(root, {40, 40}, {1, 1, 1, 1}).SetSprite(atlas.Find(name));
    };
    const auto texts = [&] {
        for (const auto& font : {Font::Regular(), Font::Display()}) {
            Text& label = Box(root, {900, 200}).Object().Attach<Text>();
            label.SetFont(font);
            label.SetText("Aa");
        }
    };
    if (fontsFirst) texts();
    sprites();
    if (!fontsFirst) texts();
    Frame();
    EXPECT_EQ(painter->Textures().PageCount(), 1);
    EXPECT_EQ(renderer->LastStats().uiDrawCalls, 1);
}

INSTANTIATE_TEST_SUITE_P(InEitherOrder, WholeInterface, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FontsFirst" : "SpritesFirst";
                         });

TEST_F(UiDrawing, CanvasGroupsFadeTheirSubtreeAndSortOrderPutsACanvasOnTop) {
    Canvas& back = MakeCanvas(5);
    Canvas& front = MakeCanvas(1);
    Panel(*back.Rect(), {400, 400}, {1, 1, 1, 1}, {-300, 0});
    Panel(*front.Rect(), {400, 400}, {0, 0, 0, 1}, {-300, 0});
    Image& faded = Panel(*front.Rect(), {400, 400}, {0, 0, 0, 1}, {300, 0});
    faded.Object().Attach<CanvasGroup>().SetAlpha(0.5f);
    SceneObject& hiddenRoot = Box(*front.Rect(), {300, 300}, {0, 600}).Object();
    hiddenRoot.Attach<CanvasGroup>().SetAlpha(0);
    Panel(hiddenRoot.GetTransform(), {300, 300}, {1, 0, 0, 1});
    Frame();

    // The canvas of higher sort order draws last, though it was made first.
    ExpectNear(At({-300, 0}), {1, 1, 1, 1});
    ExpectNear(At({300, 0}), {sky.r * 0.5f, sky.g * 0.5f, sky.b * 0.5f, 1}, 0.03f);
    ExpectNear(At({0, 600}), sky);
    EXPECT_EQ(painter->LastStats().quads, 3);
}

TEST_F(UiDrawing, AClipShowsItsSubtreeOnlyInsideItsRectAndHidesWhatIsOutsideFromTouches) {
    Canvas& canvas = MakeCanvas();
    // A viewport of 400 x 400 showing a strip of pages: the middle one, a sliver of the left one
    // (its last 10 units) and nothing of the right one.
    Image& viewport = Panel(*canvas.Rect(), {400, 400}, {1, 1, 1, 1});
    viewport.Object().Attach<RectClip>();
    Image& left = Panel(viewport.GetTransform(), {400, 400}, {1, 0, 0, 1}, {-390, 0});
    Panel(viewport.GetTransform(), {360, 400}, {0, 1, 0, 1});
    Panel(viewport.GetTransform(), {400, 400}, {0, 0, 1, 1}, {420, 0});
    // A shine wider than its button, kept on the button.
    Image& button = Panel(*canvas.Rect(), {400, 100}, {0, 0, 0, 1}, {0, -600});
    button.Object().Attach<RectClip>();
    Panel(button.GetTransform(), {100, 400}, {1, 1, 0, 1}, {0, 0});
    Frame();

    ExpectNear(At({0, 0}), {0, 1, 0, 1});
    ExpectNear(At({-300, 0}), sky);
    ExpectNear(At({300, 0}), sky);
    ExpectNear(At({0, -600}), {1, 1, 0, 1});
    ExpectNear(At({150, -600}), {0, 0, 0, 1});
    ExpectNear(At({0, -450}), sky);
    ExpectNear(At({0, -750}), sky);
    // The page beyond the viewport is not drawn at all.
    EXPECT_EQ(painter->LastStats().culled, 1);
    EXPECT_EQ(renderer->LastStats().uiDrawCalls, 2);
    EXPECT_EQ(ui->HitTest(canvas.CanvasToScreen({540 - 300, 960})), nullptr)
        << "the part of a page out of view took the touch";
    EXPECT_EQ(ui->HitTest(canvas.CanvasToScreen({540 - 195, 960})), &left);
}

TEST_F(UiDrawing, ASpriteWithNoPixelsDrawsInItsTint) {
    Canvas& canvas = MakeCanvas();
    auto made = std::make_shared<Sprite>();
    made->name = "made_in_code";
    made->size = {10, 10};
    made->tint = {0, 0, 1, 1};
    Panel(*canvas.Rect(), {300, 300}, {1, 1, 1, 1}).SetSprite(made);
    Frame();
    ExpectNear(At({0, 0}), {0, 0, 1, 1});
}

TEST_F(UiDrawing, TextsInTheWorldFaceTheCameraAndHideBehindWhatStandsBeforeThem) {
    // The camera looks along +z from z = -10: the labels stand at z = 0.
    SceneObject& eye = scene().CreateObject("camera");
    eye.SetTag("MainCamera");
    eye.GetTransform().SetPosition({0, 0, -10});
    eye.Attach<Camera>().SetFieldOfView(60);
    auto label = [&](Vec3 at) -> Text& {
        SceneObject& o = scene().CreateObject("label");
        o.GetTransform().SetPosition(at);
        Text& t = o.Attach<Text>();
        t.SetText("XX");
        t.SetFontSize(1.2f);
        t.SetAlign(TextAlign::Center);
        t.SetVerticalAlign(TextVerticalAlign::Middle);
        t.SetColor({0, 0, 0, 1});
        return t;
    };
    label({-1.6f, 0, 0});
    label({1.6f, 0, 0});
    label({-1.6f, 3, 0});
    auto block = [&](Vec3 at, Vec3 size, Rgba color) {
        SceneObject& o = scene().CreateObject("block");
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale(size);
        auto& mesh = o.Attach<MeshRenderer>();
        mesh.SetKind(MeshKind::Box);
        mesh.SetColor(MeshRenderer::BASE_COLOR, color);
    };
    // A white wall in front of the right-hand label, a glass pane far behind the left one and
    // another in front of the upper one.
    block({1.6f, 0, -2}, {3, 3, 0.2f}, {1, 1, 1, 1});
    block({-1.6f, 0, 4}, {3, 2, 0.2f}, {1, 0, 0, 0.6f});
    block({-1.6f, 3, -2}, {3, 2, 0.2f}, {1, 1, 1, 0.6f});
    Frame();

    // At 10 units a unit is about 28 pixels: the labels are centred 44 pixels either side.
    const int leftX = W / 2 - 44, rightX = W / 2 + 44, midY = H / 2;
    EXPECT_GT(DarkPixels(leftX - 15, midY - 10, leftX + 15, midY + 10), 40);
    EXPECT_EQ(DarkPixels(rightX - 15, midY - 10, rightX + 15, midY + 10), 0);
    const int upperY = midY - 83;
    EXPECT_EQ(DarkPixels(leftX - 15, upperY - 10, leftX + 15, upperY + 10), 0)
        << "the glass in front left it black";
    EXPECT_GT(DarkPixels(leftX - 15, upperY - 10, leftX + 15, upperY + 10, 0.75f), 40)
        << "the upper label is gone";
    EXPECT_EQ(painter->LastStats().worldQuads, 6);
}

}  // namespace

// A rimmed text in the world: the rim's copies lie in the text's plane, and the letters drawn
// after them still pass the depth test, so white letters show inside a dark rim over a blue wall.
TEST_F(UiDrawing, ARimmedTextInTheWorldShowsItsLettersOverItsRim) {
    SceneObject& eye = scene().CreateObject("camera");
    eye.SetTag("MainCamera");
    eye.GetTransform().SetPosition({0, 0, -10});
    eye.Attach<Camera>().SetFieldOfView(60);
    SceneObject& wall = scene().CreateObject("wall");
    wall.GetTransform().SetPosition({0, 0, 4});
    wall.GetTransform().SetLocalScale({12, 12, 0.2f});
    auto& mesh = wall.Attach<MeshRenderer>();
    mesh.SetKind(MeshKind::Box);
    mesh.SetColor(MeshRenderer::BASE_COLOR, {0.1f, 0.2f, 0.9f, 1});
    Text& t = scene().CreateObject("label").Attach<Text>();
    t.SetText("XX");
    t.SetFontSize(2);
    t.SetAlign(TextAlign::Center);
    t.SetVerticalAlign(TextVerticalAlign::Middle);
    t.SetColor({1, 1, 1, 1});
    t.SetOutline({0, 0, 0, 1}, 0.08f);
    Frame();
    int white = 0;
    for (int y = H / 2 - 25; y <= H / 2 + 25; ++y)
        for (int x = W / 2 - 40; x <= W / 2 + 40; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4];
            white += p[0] > 220 && p[1] > 220 && p[2] > 220 ? 1 : 0;
        }
    EXPECT_GT(white, 40) << "the letters";
    EXPECT_GT(DarkPixels(W / 2 - 40, H / 2 - 25, W / 2 + 40, H / 2 + 25, 0.2f), 40) << "the rim";
    EXPECT_EQ(painter->LastStats().worldQuads, 2 * 10);
}
