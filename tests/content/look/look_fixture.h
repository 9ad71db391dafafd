#pragma once
// Draws dressed objects offscreen and reads colour statistics back: means and differences in
// regions of the picture, never a picture to compare against (software rasterisers differ).
// With UPFLOAT_LOOK_PICTURES=<folder> each picture is also written there as a PNG to look at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/look/palette.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/render/screenshot.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "support/gl_context.h"

struct Mean {
    float r = 0, g = 0, b = 0;
    float Distance(Mean o) const { return std::fabs(r - o.r) + std::fabs(g - o.g) + std::fabs(b - o.b); }
};

struct LookPicture : ::testing::Test {
    static constexpr int W = 180, H = 320;

    void SetUp() override {
        UPFLOAT_REQUIRE_GL();
        Screen::SetSize(W, H);
        std::string error;
        renderer = GlRenderer::Create(W, H, error);
        ASSERT_TRUE(renderer) << error;
        drawing = std::make_unique<SceneRenderer>(engine, *renderer);
        drawing->Settings() = LookSkySettings();
        SceneObject& eye = scene.CreateObject("camera");
        eye.SetTag("MainCamera");
        camera = &eye.Attach<Camera>();
        camera->SetFieldOfView(60);
        LookFrom({0, 0, -10});
    }
    void TearDown() override { Screen::ResetForTest(); }

    void LookFrom(Vec3 at, Vec3 euler = {}) {
        camera->GetTransform().SetPosition(at);
        camera->GetTransform().SetRotation(Quat::Euler(euler));
    }

    /// Draws a frame; name (when pictures are asked for) names the PNG.
    void Draw(const std::string& name = "") {
        drawing->DrawFrame();
        ASSERT_EQ(drawing->Error(), "");
        pixels = renderer->ReadPixels();
        if (const char* folder = std::getenv("UPFLOAT_LOOK_PICTURES"); folder != nullptr && !name.empty()) {
            std::filesystem::create_directories(folder);
            std::string error;
            WritePng(std::filesystem::path(folder) / (name + ".png"), W, H, pixels, error);
        }
    }

    /// Mean colour of pixels x0..x1, y0..y1 (rows from the top), 0..1.
    Mean Region(int x0, int y0, int x1, int y1) const {
        Mean m;
        int n = 0;
        for (int y = std::max(0, y0); y <= std::min(H - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(W - 1, x1); ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * W + x) * 4];
                m.r += p[0] / 255.0f;
                m.g += p[1] / 255.0f;
                m.b += p[2] / 255.0f;
                ++n;
            }
        if (n > 0) m = {m.r / n, m.g / n, m.b / n};
        return m;
    }
    /// Mean colour of a square of 2 * half + 1 pixels around a world point.
    Mean Around(Vec3 world, int half = 2) const {
        const Vec3 s = camera->WorldToScreen(world);
        const int cx = static_cast<int>(s.x), cy = H - 1 - static_cast<int>(s.y);
        return Region(cx - half, cy - half, cx + half, cy + half);
    }
    /// The pixels of a square around a world point, RGB 0..255, for comparing two pictures.
    std::vector<int> Patch(Vec3 world, int half) const {
        const Vec3 s = camera->WorldToScreen(world);
        const int cx = static_cast<int>(s.x), cy = H - 1 - static_cast<int>(s.y);
        std::vector<int> out;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x)
                for (int c = 0; c < 3; ++c)
                    out.push_back(x >= 0 && y >= 0 && x < W && y < H
                                      ? pixels[(static_cast<size_t>(y) * W + x) * 4 + c]
                                      : 0);
        return out;
    }
    /// Mean absolute difference of two patches per channel, 0..255.
    static float Difference(const std::vector<int>& a, const std::vector<int>& b) {
        if (a.size() != b.size() || a.empty()) return 0;
        double sum = 0;
        for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
        return static_cast<float>(sum / static_cast<double>(a.size()));
    }

    Engine engine;
    Scene& scene = engine.Scenes().Active();
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<SceneRenderer> drawing;
    Camera* camera = nullptr;
    std::vector<uint8_t> pixels;
};
