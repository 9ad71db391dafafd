#pragma once
// A window in the interface onto what a camera sees: while its camera is enabled on an active
// object, the painter has the renderer draw that camera's view into a picture the size of the
// window's rect (at its aspect, on a transparent background) and shows it where the window
// stands in the drawing order. What is drawn before the window (a panel) shows around the
// scene's objects, later elements (buttons) cover it, and the window's colour and canvas groups
// tint and fade it like an image. A window without a live, active camera draws nothing and costs
// the renderer nothing.

#include "platform/core/lifetime.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"

class CameraWindow : public Graphic {
  public:
    /// White, not a touch target: what lies under the window takes the touches.
    CameraWindow() : Graphic({1, 1, 1, 1}, false) {}

    Camera* GetCamera() const { return camera.Get(); }
    void SetCamera(Camera* value) { camera = value; }
    /// The camera whose view shows now: set, enabled, and on an object active in the hierarchy.
    const Camera* ShownCamera() const;

  private:
    Ref<Camera> camera;
};
