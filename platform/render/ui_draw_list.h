#pragma once
// The interface's pass: screen-space quads the UI toolkit hands the renderer each frame, drawn
// over the 3D scene in the order given (later quads on top). Positions are render pixels from
// the bottom-left corner, as the camera's screen points; texture 0 is plain white, so a quad
// with no texture shows its colour. Textures come from the renderer (GlRenderer::CreateTexture).

#include <cstdint>
#include <vector>

#include "platform/core/vec.h"

struct UiQuad {
    Vec2 min, max;
    Vec2 uvMin{0, 0}, uvMax{1, 1};
    Rgba color{1, 1, 1, 1};
    uint32_t texture = 0;
};

struct UiDrawList {
    std::vector<UiQuad> quads;
    void Clear() { quads.clear(); }
};
