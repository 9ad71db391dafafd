#pragma once
// One frame drawn offscreen as the game draws it (the look's sky, the scene, the interface), for
// the picture tests; each picture is kept under <build>/screenshots for CI to keep.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/gl/gl_renderer.h"

class Engine;

struct GamePicture {
    std::vector<uint8_t> pixels;  // RGBA, rows from the top
    RenderStats stats;
};

/// <build>/screenshots, beside the test executables' folder.
std::filesystem::path PictureFolder();

/// Runs one headless frame of engine with the game's drawing attached to renderer, and keeps its
/// picture as PictureFolder()/file (a failure to draw or to write is a test failure).
GamePicture DrawGameFrame(Engine& engine, GlRenderer& renderer, const std::string& file);
