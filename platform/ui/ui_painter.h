#pragma once
// Draws the interface: every frame, in the engine's UiLayout phase, it turns the elements of the
// root canvases (UiSystem::Canvases, in drawing order) into the renderer's interface quads, and
// texts that float in the world (a Text under no canvas: gate and box labels, course texts)
// into its world quads.
//
// - Order: canvas by canvas; inside one, an object's images and texts in component order, then
//   its children in sibling order, so later siblings and children cover what came before.
// - Alpha: an element's colour alpha times every enabled CanvasGroup on its object and above;
//   a subtree whose groups reach 0 is skipped whole.
// - Clipping: a RectClip keeps its subtree inside its rect (scissor); elements wholly outside
//   the clip or the screen are not drawn at all.
// - Batching: sprites, fonts and plain colour share texture pages (UiTextures), so a canvas
//   costs one draw call per change of clip.
// - Camera windows (CameraWindow): a quad showing the window camera's view, drawn by the
//   renderer into a picture of the window's size in render pixels; none while the camera is off.
// - World texts are laid out in their object's own units (a font size of 2 is two units tall at
//   scale 1), on the object's x-y plane, read the right way round from its -z side.

#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/ui_draw_list.h"
#include "platform/ui/image.h"
#include "platform/ui/internal/ui_textures.h"

class Canvas;
class CameraWindow;
class SceneRenderer;
class Text;
class Transform;

class UiPainter {
  public:
    /// Attaches to engine's UiLayout phase and fills renderer's interface list; renderer (and its
    /// GL context) must outlive this.
    UiPainter(Engine& engine, SceneRenderer& renderer);
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    UiTextures& Textures() { return textures; }

    /// Appends the frame's quads to out: the canvases of the interface installed on the engine
    /// (none without one) and every world text of its scenes.
    void Paint(UiDrawList& out);

    /// What the last Paint drew.
    struct Stats {
        int quads = 0;
        int worldQuads = 0;
        /// Images and texts left out because they lay outside their clip or the screen.
        int culled = 0;
        /// Camera windows shown (each a view the renderer draws).
        int views = 0;
    };
    Stats LastStats() const { return stats; }

  private:
    struct Clip {
        uint32_t index = 0;
        float x0, y0, x1, y1;  // render pixels, from the bottom left
    };
    void Walk(const Transform& t, float alpha, const Clip& clip, float scale, UiDrawList& out);
    void PaintImage(const Image& image, float alpha, const Clip& clip, float scale, UiDrawList& out);
    void PaintText(const Text& text, float alpha, const Clip& clip, float scale, UiDrawList& out);
    void PaintWorldText(const Text& text, UiDrawList& out);
    void PaintCameraWindow(const CameraWindow& window, float alpha, const Clip& clip, float scale,
                           UiDrawList& out);

    Engine& engine;
    SceneRenderer& renderer;
    UiTextures textures;
    PhaseSlot slot;
    Stats stats;
    std::vector<ImageQuad> imageQuads;
};
