#include "platform/render/gl/scene_renderer.h"

#include "platform/render/camera.h"

SceneRenderer::SceneRenderer(Engine& engine, GlRenderer& renderer) : engine(engine), renderer(renderer) {
    poseSlot = engine.Attach(FramePhase::Contacts, [this] { poses.Record(this->engine.Scenes()); });
    renderSlot = engine.Attach(FramePhase::Render, [this] { DrawFrame(); });
}

SceneRenderer::~SceneRenderer() {
    engine.Detach(renderSlot);
    engine.Detach(poseSlot);
}

void SceneRenderer::DrawFrame() {
    list.Clear();
    if (const Camera* camera = Camera::Main()) {
        poses.Prepare(poses.StepFraction());
        builder.Build(engine.Scenes(), *camera, &poses, settings, list);
    }
    renderer.Draw(list, settings, ui);
    ui.Clear();
    if (error.empty()) error = renderer.TakeError("drawing a frame");
}
