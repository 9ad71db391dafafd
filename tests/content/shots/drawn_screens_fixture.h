// The main scene with its interface (ScreensTest), with a renderer that draws its frames
// offscreen at Width x Height as the game draws them. Skips where no GL context can be made.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/screens/screens_fixture.h"
#include "platform/device/screen.h"
#include "platform/render/gl/gl_renderer.h"
#include "support/gl_context.h"

template <int Width, int Height>
class DrawnScreensTest : public ScreensTest {
  protected:
    void SetUp() override {
        UPFLOAT_REQUIRE_GL();
        std::string error;
        renderer = GlRenderer::Create(Width, Height, error);
        ASSERT_TRUE(renderer) << error;
        Screen::SetSize(Width, Height);
        engine->RunFrames(2);
    }
    void TearDown() override { renderer.reset(); }

    std::unique_ptr<GlRenderer> renderer;
};
