/*
 * Ties two engine phases to drawing: one records body poses after a step, the other builds draw
 * lists and hands them to the GL renderer. Poses are prepared once per frame before any list is
 * built, so the main picture and the interface views show bodies at the same blended placement.
 */
#include "platform/render/gl/scene_renderer.h"

#include "platform/render/camera.h"

SceneRenderer::SceneRenderer(Engine& engine, GlRenderer& renderer) : engine(engine), renderer(renderer) {
    // The parameter hides the member and is not captured, hence this->engine.
    poseSlot = engine.Attach(FramePhase::Contacts, [this] { poses.Record(this->engine.Scenes()); });
    renderSlot = engine.Attach(FramePhase::Render, [this] { DrawFrame(); });
}

SceneRenderer::~SceneRenderer() {
    engine.Detach(renderSlot);
    engine.Detach(poseSlot);
}

void SceneRenderer::DrawFrame() {
    list.Clear();
    poses.Prepare(poses.StepFraction());
    if (const Camera* camera = Camera::Main()) {
        builder.Build(engine.Scenes(), *camera, &poses, settings, list);
    }
    // Grows only, so the span passed to Draw always fits; surplus lists are emptied below.
    if (viewLists.size() < ui.views.size()) viewLists.resize(ui.views.size());
    for (size_t i = 0; i < viewLists.size(); ++i) {
        viewLists[i].Clear();
        if (i == 0 || i >= ui.views.size()) continue;
        const UiCameraView& v = ui.views[i];
        if (v.camera == nullptr || v.width < 1 || v.height < 1) continue;
        const DrawListOptions options{static_cast<float>(v.width) / static_cast<float>(v.height), true};
        builder.Build(engine.Scenes(), *v.camera, &poses, settings, viewLists[i], options);
    }
    renderer.Draw(list, settings, ui, std::span<const DrawList>(viewLists.data(), ui.views.size()));
    ui.Clear();
    if (error.empty()) error = renderer.TakeError("drawing a frame");
}
