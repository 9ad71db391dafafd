/*
 * Draws one engine frame through the scene and interface painters, reads it back from the renderer
 * and saves it as a PNG.
 */
#include "support/game_picture.h"

#include <gtest/gtest.h>

#include <system_error>

#include "content/look/palette.h"
#include "platform/engine/engine.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/render/screenshot.h"
#include "platform/ui/ui_painter.h"

namespace fs = std::filesystem;

// <build>/tests/<test> -> <build>/screenshots
fs::path PictureFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "screenshots";
}

GamePicture DrawGameFrame(Engine& engine, GlRenderer& renderer, const std::string& file) {
    GamePicture shot;
    {
        // The painters live only in this block, so they are gone before the file is written; the
        // pixels must be read inside it.
        SceneRenderer drawing(engine, renderer);
        drawing.Settings() = LookSkySettings();
        UiPainter painter(engine, drawing);
        engine.RunFrame(Engine::kHeadlessFrame);
        EXPECT_EQ(drawing.Error(), "") << file;
        shot.pixels = renderer.ReadPixels();
        shot.stats = renderer.LastStats();
    }
    // The error is not checked here, since a missing folder makes WritePng fail below.
    std::error_code ec;
    fs::create_directories(PictureFolder(), ec);
    std::string error;
    EXPECT_TRUE(WritePng(PictureFolder() / file, renderer.Width(), renderer.Height(), shot.pixels, error))
        << error;
    return shot;
}
