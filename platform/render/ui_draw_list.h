#pragma once
// The interface's pass: screen-space quads the UI toolkit hands the renderer each frame, drawn
// over the 3D scene in the order given (later quads on top). Positions are render pixels from
// the bottom-left corner, as the camera's screen points; texture 0 is plain white, so a quad
// with no texture shows its colour. Textures come from the renderer (GlRenderer::CreateTexture).
// Texture coordinates are image space: (0, 0) the image's top-left pixel, (1, 1) its
// bottom-right, so uvMin lands on the quad's top-left corner.
//
// A quad may be clipped to one rectangle of the target (a pager's viewport, a button that
// keeps a sweeping shine inside it): clip indexes clips, 0 for none.
//
// Text floating in the world (gate and box labels) is a list of world quads of its own, drawn
// after the scene's opaque objects and before its translucent ones, depth-tested against the
// scene (its letters write depth) and fogged like it.
//
// A quad may show what a camera other than the main one sees (a window in a dialog onto a scene
// of its own): view indexes views, 0 for none. The renderer draws each view into a picture of
// its size before the interface pass; the quad shows that picture in its place in the order, so
// what is drawn before it shows behind the view's empty background and later quads cover it.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/vec.h"

class Camera;

/// A rectangle of the render target in pixels, from the bottom-left corner.
struct UiClipRect {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const UiClipRect&) const = default;
};

struct UiQuad {
    Vec2 min, max;
    Vec2 uvMin{0, 0}, uvMax{1, 1};
    Rgba color{1, 1, 1, 1};
    uint32_t texture = 0;
    /// Index into UiDrawList::clips; 0 draws unclipped.
    uint32_t clip = 0;
    /// Index into UiDrawList::views; 0 shows the texture instead.
    uint32_t view = 0;
};

/// What a camera sees, drawn into a picture of width x height pixels (its aspect is the
/// picture's) with an empty, transparent background.
struct UiCameraView {
    const Camera* camera = nullptr;
    int width = 0, height = 0;
};

struct UiWorldQuad {
    /// World positions of the corners bottom-left, bottom-right, top-right, top-left.
    std::array<Vec3, 4> corners{};
    Vec2 uvMin{0, 0}, uvMax{1, 1};
    Rgba color{1, 1, 1, 1};
    uint32_t texture = 0;
};

struct UiDrawList {
    std::vector<UiQuad> quads;
    /// clips[0] is the whole target (no clip); AddClip appends the others.
    std::vector<UiClipRect> clips{UiClipRect{}};
    std::vector<UiWorldQuad> worldQuads;
    /// views[0] is none; AddView appends the others.
    std::vector<UiCameraView> views{UiCameraView{}};

    /// The index of a clip rect for quads (the last one again when it is the same rect).
    uint32_t AddClip(const UiClipRect& rect) {
        if (clips.size() > 1 && clips.back() == rect) return static_cast<uint32_t>(clips.size() - 1);
        clips.push_back(rect);
        return static_cast<uint32_t>(clips.size() - 1);
    }
    /// The index of a camera view for a quad.
    uint32_t AddView(const UiCameraView& view) {
        views.push_back(view);
        return static_cast<uint32_t>(views.size() - 1);
    }
    void Clear() {
        quads.clear();
        clips.resize(1);
        worldQuads.clear();
        views.resize(1);
    }
};
