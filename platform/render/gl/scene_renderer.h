#pragma once
// Draws an engine's scenes every frame: the engine's Render phase gathers the renderers seen by
// the main camera (Camera::Main()) into a draw list and draws it into the GL renderer's target;
// the Contacts phase, after every physics step, notes the moving bodies' poses so the frame can
// draw them between steps. Without a main camera the frame shows the sky and the UI.
//
// The UI toolkit fills Ui() before the Render phase (in the UiLayout phase); the list is drawn
// over the scene and emptied after each frame. Each camera view the list asks for (a window in a
// dialog) is gathered from the same scenes by its own camera, at its picture's aspect, leaving
// out what lies outside that view.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/internal/draw_list.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/internal/pose_history.h"
#include "platform/render/render_settings.h"
#include "platform/render/ui_draw_list.h"

class SceneRenderer {
  public:
    /// Attaches to engine's phases; renderer must outlive this.
    SceneRenderer(Engine& engine, GlRenderer& renderer);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    RenderSettings& Settings() { return settings; }
    UiDrawList& Ui() { return ui; }
    const DrawList& LastList() const { return list; }
    GlRenderer& Renderer() { return renderer; }

    /// Gathers and draws one frame now (the Render phase calls it).
    void DrawFrame();
    /// The first GL error of a frame, empty while all is well.
    const std::string& Error() const { return error; }

  private:
    Engine& engine;
    GlRenderer& renderer;
    PhaseSlot renderSlot, poseSlot;
    RenderSettings settings;
    UiDrawList ui;
    DrawList list;
    /// viewLists[i] for ui.views[i]; kept between frames so their storage is reused.
    std::vector<DrawList> viewLists;
    DrawListBuilder builder;
    PoseHistory poses;
    std::string error;
};
