#pragma once
// The OpenGL ES 3.0 renderer. It draws a DrawList into a framebuffer of the render resolution
// (colour and depth) and shows that framebuffer in a rectangle of the window (the letterbox).
// Every batch of the list is one instanced draw call, so a thousand balloons of one colour
// source cost what ten do. A GL context must be current on this thread for the renderer's life.
//
// Draw order: sky (clear), opaque batches, blob shadows, lines and ropes, world-space text quads
// (writing depth where there are letters), transparent batches back to front, particles, the
// world-space hook, the UI quads.
//
// Before all that, each camera view of the interface list (UiDrawList::views) is drawn the same
// way (without sky, world text or hook) into a picture of its own with a transparent background;
// the UI quads that name the view show that picture where they stand in the interface's order.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/render/internal/draw_list.h"
#include "platform/render/render_settings.h"
#include "platform/render/ui_draw_list.h"

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;
    /// Of drawCalls, those of the interface pass.
    int uiDrawCalls = 0;
    /// Camera views of the interface drawn into their pictures, and the draw calls that took.
    int views = 0;
    int viewDrawCalls = 0;
};

class GlRenderer {
  public:
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Builds the shaders, meshes and a target of width x height. On failure returns null and
    /// sets error to one line.
    static std::unique_ptr<GlRenderer> Create(int width, int height, std::string& error);

    /// Makes the target width x height (each at least 1); false with error when GL refuses.
    bool SetResolution(int width, int height, std::string& error);
    int Width() const { return width; }
    int Height() const { return height; }

    /// Draws a frame into the target. views[i] is what ui.views[i] sees (views[0] is unused); a
    /// view without its list shows nothing.
    void Draw(const DrawList& list, const RenderSettings& settings, const UiDrawList& ui,
              std::span<const DrawList> views = {});
    /// Copies the target, scaled, into (x, y, w, h) of the window's framebuffer of drawableW x
    /// drawableH, the rest black.
    void Present(int x, int y, int w, int h, int drawableW, int drawableH);

    /// The target's pixels, RGBA, the top row first.
    std::vector<uint8_t> ReadPixels() const;
    RenderStats LastStats() const { return stats; }

    /// The first GL error since the last call, as one line naming the stage; empty when none.
    std::string TakeError(const char* stage);

    /// An RGBA texture of width x height for the UI pass (pixels: top row first, straight
    /// alpha; kept premultiplied), or transparent when rgba is null; 0 on failure.
    uint32_t CreateTexture(int w, int h, const uint8_t* rgba);
    /// Replaces w x h pixels (straight alpha) at (x, y) from the top-left of a texture made by
    /// CreateTexture; false for no texture or an empty region. A region outside the texture is
    /// a GL error, reported by the frame's TakeError.
    bool UpdateTexture(uint32_t texture, int x, int y, int w, int h, const uint8_t* rgba);
    void DeleteTexture(uint32_t texture);

    /// Drawn after the scene, before the UI: world-space text and other overlays, drawn by the
    /// hook with its own GL calls into the bound target (depth test on, blending on).
    void SetWorldOverlay(std::function<void(const DrawList&)> hook) { worldOverlay = std::move(hook); }

    /// Shader sources, for tests that build a broken one.
    static const char* MeshVertexSource();

  private:
    GlRenderer() = default;
    void DrawScene(const DrawList& list, const RenderSettings& settings,
                   std::span<const UiWorldQuad> worldQuads, bool overlay);
    struct Impl;
    std::unique_ptr<Impl> impl;
    int width = 0, height = 0;
    RenderStats stats;
    std::function<void(const DrawList&)> worldOverlay;
};
