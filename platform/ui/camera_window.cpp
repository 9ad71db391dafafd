/*
 * Decides which camera a window shows: null if unset, disabled, outside the live tree or awaiting
 * destruction.
 */
#include "platform/ui/camera_window.h"

#include "platform/scene/scene_object.h"

const Camera* CameraWindow::ShownCamera() const {
    const Camera* c = camera.Get();
    if (c == nullptr || !c->Enabled() || !c->Object().LiveInTree() || c->Object().DestroyPending())
        return nullptr;
    return c;
}
