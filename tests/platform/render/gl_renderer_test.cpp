// Draws small scenes with the GL renderer into its target and reads the pixels back: colour
// statistics in regions, not pictures to compare against.

#include "platform/render/gl/gl_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "support/gl_context.h"

namespace {

constexpr int W = 180, H = 320;

struct Mean {
    float r = 0, g = 0, b = 0;
};

struct GlScene : ::testing::Test {
    void SetUp() override {
        UPFLOAT_REQUIRE_GL();
        Screen::SetSize(W, H);
        std::string error;
        renderer = GlRenderer::Create(W, H, error);
        ASSERT_TRUE(renderer) << error;
        scene = std::make_unique<SceneRenderer>(engine, *renderer);
        SceneObject& eye = engine.Scenes().Active().CreateObject("camera");
        eye.SetTag("MainCamera");
        eye.GetTransform().SetPosition({0, 0, -10});
        camera = &eye.Attach<Camera>();
        camera->SetFieldOfView(60);
    }
    void TearDown() override { Screen::ResetForTest(); }

    MeshRenderer& Mesh(MeshKind kind, Vec3 at, Rgba color, Vec3 scale = {1, 1, 1}) {
        SceneObject& o = engine.Scenes().Active().CreateObject("mesh");
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetLocalScale(scale);
        auto& r = o.Attach<MeshRenderer>();
        r.SetKind(kind);
        r.SetColor(MeshRenderer::BASE_COLOR, color);
        return r;
    }

    void Draw() {
        scene->DrawFrame();
        ASSERT_EQ(scene->Error(), "");
        pixels = renderer->ReadPixels();
    }

    // The mean colour of a square of 2 * half + 1 pixels around a world point.
    Mean Around(Vec3 world, int half = 3) const {
        const Vec3 s = camera->WorldToScreen(world);
        const int cx = static_cast<int>(s.x), cy = H - 1 - static_cast<int>(s.y);
        return Region(cx - half, cy - half, cx + half, cy + half);
    }
    // Mean colour of pixels x0..x1, y0..y1 (rows from the top), 0..1.
    Mean Region(int x0, int y0, int x1, int y1) const {
        Mean m;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + x) * 4];
                m.r += p[0] / 255.0f;
                m.g += p[1] / 255.0f;
                m.b += p[2] / 255.0f;
                ++n;
            }
        m.r /= n;
        m.g /= n;
        m.b /= n;
        return m;
    }

    Engine engine;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<SceneRenderer> scene;
    Camera* camera = nullptr;
    std::vector<uint8_t> pixels;
};

TEST_F(GlScene, DrawsSkyBoxesLineAndInstancedSpheresWhereTheyAre) {
    Mesh(MeshKind::Box, {-2, 2.5f, 0}, {1, 0, 0});
    Mesh(MeshKind::Box, {2, 2.5f, 0}, {0, 1, 0});
    SceneObject& lineObject = engine.Scenes().Active().CreateObject("line");
    auto& line = lineObject.Attach<LineRenderer>();
    line.SetPositions({-3, -0.5f, 0}, {3, -0.5f, 0});
    line.SetWidth(0.4f);
    line.SetColor({0, 0, 1, 1});
    for (int i = 0; i < 5; ++i) Mesh(MeshKind::Sphere, {-2.4f + 1.2f * i, -3, 0}, {1, 1, 0});
    Draw();

    const Rgba sky = scene->Settings().skyColor;
    const Mean corner = Region(0, 0, 10, 10);
    EXPECT_NEAR(corner.r, sky.r, 0.02f);
    EXPECT_NEAR(corner.g, sky.g, 0.02f);
    EXPECT_NEAR(corner.b, sky.b, 0.02f);

    const Mean red = Around({-2, 2.5f, -0.5f});
    EXPECT_GT(red.r, 0.3f);
    EXPECT_LT(red.g, 0.05f);
    EXPECT_LT(red.b, 0.05f);
    const Mean green = Around({2, 2.5f, -0.5f});
    EXPECT_GT(green.g, 0.3f);
    EXPECT_LT(green.r, 0.05f);
    const Mean blue = Around({0, -0.5f, 0}, 1);
    EXPECT_GT(blue.b, 0.9f);
    EXPECT_LT(blue.r, 0.05f);
    for (int i = 0; i < 5; ++i) {
        const Mean yellow = Around({-2.4f + 1.2f * i, -3, -0.5f}, 2);
        EXPECT_GT(yellow.r, 0.3f) << i;
        EXPECT_GT(yellow.g, 0.3f) << i;
        EXPECT_LT(yellow.b, 0.05f) << i;
    }
    // Between the spheres the sky shows again.
    const Mean gap = Around({-1.8f, -3, 0}, 0);
    EXPECT_NEAR(gap.b, sky.b, 0.05f);
    // Two shapes, one band: three draw calls.
    EXPECT_EQ(renderer->LastStats().drawCalls, 3);
}

TEST_F(GlScene, ThousandInstancedSpheresCostTheDrawCallsOfTen) {
    auto callsFor = [&](int count) {
        for (int i = 0; i < count; ++i)
            Mesh(MeshKind::Sphere, {-4.0f + 8.0f * (i % 40) / 40, -4.0f + 8.0f * (i / 40) / 25, 5},
                 {1, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f});
        scene->DrawFrame();
        return renderer->LastStats();
    };
    const RenderStats ten = callsFor(10);
    EXPECT_EQ(ten.meshInstances, 10);
    const RenderStats thousand = callsFor(990);
    EXPECT_EQ(thousand.meshInstances, 1000);
    EXPECT_EQ(thousand.drawCalls, ten.drawCalls);
    EXPECT_EQ(thousand.drawCalls, 1);
}

TEST_F(GlScene, TransparentObjectsBlendOverWhatIsBehind) {
    Mesh(MeshKind::Box, {0, 0, 0}, {1, 0, 0}, {3, 3, 1});
    // Drawn in the order nearest first: only sorting back to front shows both through the front.
    Mesh(MeshKind::Box, {0, 0, -3}, {0, 0, 1, 0.5f}, {2, 2, 0.2f});
    Mesh(MeshKind::Box, {0, 0, -2}, {1, 1, 1, 0.5f}, {2, 2, 0.2f});
    Draw();
    const Mean front = Around({0, 0, -3});
    // White over red, then blue over that: every channel shows.
    EXPECT_GT(front.r, 0.15f);
    EXPECT_GT(front.g, 0.1f);
    EXPECT_GT(front.b, 0.4f);
    // Blue drawn last (nearest): it dominates green, which only the white layer gave.
    EXPECT_GT(front.b, front.g + 0.2f);
}

TEST_F(GlScene, FogCoversWhatLiesBeyondItsEnd) {
    RenderSettings& s = scene->Settings();
    s.fogColor = {1, 0, 1, 1};
    s.fogStart = 20;
    s.fogEnd = 30;
    Mesh(MeshKind::Box, {-1, 0, 0}, {0, 1, 0});              // 10 away: clear
    Mesh(MeshKind::Box, {12, 0, 40}, {0, 1, 0}, {4, 4, 4});  // 50 away: all fog
    Draw();
    const Mean nearBox = Around({-1, 0, -0.5f});
    EXPECT_LT(nearBox.r, 0.05f);
    const Mean farBox = Around({12, 0, 38});
    EXPECT_GT(farBox.r, 0.95f);
    EXPECT_LT(farBox.g, 0.05f);
    EXPECT_GT(farBox.b, 0.95f);
}

TEST_F(GlScene, BlobShadowDarkensTheGroundUnderItsObject) {
    camera->GetTransform().SetPosition({0, 6, -8});
    camera->GetTransform().SetRotation(Quat::Euler({35, 0, 0}));
    Mesh(MeshKind::Plane, {0, 0, 0}, {0.8f, 0.8f, 0.8f}, {30, 1, 30});
    Mesh(MeshKind::Sphere, {0, 3, 0}, {1, 1, 1}).SetBlobShadow(true, 0);
    Draw();
    const Mean under = Around({0, 0, 0}, 1);
    const Mean aside = Around({3, 0, 0}, 1);
    EXPECT_LT(under.r, aside.r - 0.1f);
}

TEST_F(GlScene, UiQuadsDrawOverTheSceneInTheirOrder) {
    Mesh(MeshKind::Box, {0, 0, 0}, {1, 0, 0}, {6, 6, 1});
    scene->Ui().quads.push_back({{10, 10}, {60, 60}, {0, 0}, {1, 1}, {0, 1, 0, 1}, 0});
    scene->Ui().quads.push_back({{40, 40}, {80, 80}, {0, 0}, {1, 1}, {0, 0, 1, 1}, 0});
    Draw();
    // Rows from the top: a quad from y 10 to 60 from the bottom is rows H-60 .. H-10.
    const Mean greenOnly = Region(15, H - 30, 30, H - 15);
    EXPECT_GT(greenOnly.g, 0.95f);
    const Mean overlap = Region(45, H - 55, 55, H - 45);
    EXPECT_GT(overlap.b, 0.95f);
    EXPECT_LT(overlap.g, 0.05f);
    EXPECT_TRUE(scene->Ui().quads.empty());
}

// A camera view stands in the interface's order: the panel drawn before it shows around the
// view's objects (it has no background), a quad after it covers it, its colour's alpha fades it,
// and it draws only what its camera sees. A view quad without a camera's list shows nothing.
TEST_F(GlScene, ACameraViewShowsInTheInterfacesOrderOverWhatCameBefore) {
    Mesh(MeshKind::Sphere, {0, 0, 0}, {1, 1, 0}, {3, 3, 3});  // the main camera's; not the view's
    SceneObject& stage = engine.Scenes().Active().CreateObject("stage camera");
    stage.GetTransform().SetPosition({0, -100, -10});
    Camera& eye = stage.Attach<Camera>();
    Mesh(MeshKind::Box, {0, -100, 0}, {1, 0, 0}, {4, 4, 4});
    auto frame = [&](float alpha) {
        UiDrawList& ui = scene->Ui();
        ui.quads.push_back({{20, 20}, {160, 160}, {0, 0}, {1, 1}, {0, 1, 0, 1}, 0});  // the panel
        const uint32_t view = ui.AddView({&eye, 100, 100});
        ui.quads.push_back({{40, 40}, {140, 140}, {0, 1}, {1, 0}, {1, 1, 1, alpha}, 0, 0, view});
        ui.quads.push_back({{120, 120}, {160, 160}, {0, 0}, {1, 1}, {0, 0, 1, 1}, 0});  // a button
        const uint32_t none = ui.AddView({nullptr, 20, 20});
        ui.quads.push_back({{20, 140}, {40, 160}, {0, 1}, {1, 0}, {1, 1, 1, 1}, 0, 0, none});
        Draw();
    };
    frame(1);
    // Rows from the top: y from the bottom is row H - 1 - y.
    const auto at = [&](int x, int y) { return Region(x - 2, H - 1 - y - 2, x + 2, H - 1 - y + 2); };
    const Mean box = at(90, 90), around = at(48, 48), covered = at(132, 132), empty = at(30, 150);
    EXPECT_GT(box.r, 0.5f);
    EXPECT_LT(box.g, 0.2f) << "the stage's red box in the middle of the view";
    EXPECT_GT(around.g, 0.95f) << "the panel shows round the box";
    EXPECT_GT(covered.b, 0.95f) << "the later quad covers the view";
    EXPECT_GT(empty.g, 0.95f) << "a view without a list shows nothing";
    const RenderStats drawn = renderer->LastStats();
    EXPECT_EQ(drawn.views, 1);
    EXPECT_EQ(drawn.viewDrawCalls, 1) << "the box alone: the main scene's sphere is out of the view";

    frame(0.5f);
    const Mean faded = at(90, 90);
    EXPECT_NEAR(faded.g, 0.5f, 0.1f) << "half the view over the green panel";
    EXPECT_NEAR(faded.r, box.r * 0.5f, 0.1f);
}

TEST_F(GlScene, SkyTurnsFromTheHorizonColourToTheTopColour) {
    RenderSettings& s = scene->Settings();
    s.skyColor = {1, 0.5f, 0, 1};
    s.skyTopColor = {0, 0, 1, 1};
    s.skyBlendFrom = 0.2f;
    s.skyBlendTo = 0.8f;
    Draw();
    const Mean top = Region(0, 0, W - 1, 10), bottom = Region(0, H - 11, W - 1, H - 1);
    const Mean middle = Region(0, H / 2 - 2, W - 1, H / 2 + 2);
    EXPECT_LT(top.r, 0.02f);
    EXPECT_GT(top.b, 0.98f);
    EXPECT_GT(bottom.r, 0.98f);
    EXPECT_NEAR(bottom.g, 0.5f, 0.02f);
    EXPECT_LT(bottom.b, 0.02f);
    EXPECT_NEAR(middle.r, 0.5f, 0.06f);
    EXPECT_NEAR(middle.b, 0.5f, 0.06f);
    EXPECT_EQ(renderer->LastStats().drawCalls, 1);

    // One colour is a plain clear: no pass at all.
    s.skyTopColor = s.skyColor;
    Draw();
    EXPECT_EQ(renderer->LastStats().drawCalls, 0);
    EXPECT_NEAR(Region(0, 0, W - 1, 10).r, 1, 0.02f);
}

TEST_F(GlScene, GlossyMaterialShinesWhereAMatteOneOfTheSameColourDoesNot) {
    auto glossy = std::make_shared<Material>();
    glossy->gloss = 0.8f;
    const Rgba red{0.8f, 0.1f, 0.1f, 1};
    Mesh(MeshKind::Sphere, {-1.6f, 0, 0}, red, {2.5f, 2.5f, 2.5f});
    Mesh(MeshKind::Sphere, {1.6f, 0, 0}, red, {2.5f, 2.5f, 2.5f}).SetSharedMaterial(glossy);
    Draw();
    // The brightest pixel and the mean green of each sphere's square.
    auto brightest = [&](Vec3 centre) {
        const Vec3 c = camera->WorldToScreen(centre);
        const int cx = static_cast<int>(c.x), cy = H - 1 - static_cast<int>(c.y);
        float best = 0;
        for (int y = cy - 18; y <= cy + 18; ++y)
            for (int x = cx - 18; x <= cx + 18; ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + x) * 4];
                best = std::max(best, (p[0] + p[1] + p[2]) / (3 * 255.0f));
            }
        return best;
    };
    const float matte = brightest({-1.6f, 0, 0}), shiny = brightest({1.6f, 0, 0});
    // A matte red never turns whitish; the glossy one's highlight does.
    EXPECT_LT(matte, 0.45f);
    EXPECT_GT(shiny, matte + 0.2f);
    // Two materials: two batches.
    EXPECT_EQ(renderer->LastStats().drawCalls, 2);
}

TEST(GlProgramTest, ShaderThatFailsToCompileIsOneClearLine) {
    UPFLOAT_REQUIRE_GL();
    std::string error;
    const char* broken =
        "#version 300 es\nprecision mediump float;\nout vec4 o;\nvoid main() { o = vec4(1.0) }\n";
    EXPECT_FALSE(GlProgram::Build("broken", GlRenderer::MeshVertexSource(), broken, error));
    EXPECT_NE(error.find("the fragment shader of \"broken\" does not compile: "), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_GT(error.size(), std::string("the fragment shader of \"broken\" does not compile: ").size());
}

TEST(GlProgramTest, OneLineJoinsTheDriversLines) {
    EXPECT_EQ(OneLine("0:1: error A\n0:2: error B\n\n"), "0:1: error A; 0:2: error B");
    EXPECT_EQ(OneLine(std::string_view("x\r\ny\0", 5)), "x; y");
}

}  // namespace
