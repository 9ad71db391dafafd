#pragma once
// Captures the main camera's orthographic view when created, so positions and sizes can be
// given in percentages of the visible area (see TransformUtils). The main scene holds one,
// built before the dialogs.

#include "platform/core/lifetime.h"
#include "platform/core/vec.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"

class ScreenUtils : public Component {
  public:
    /// Captured when a ScreenUtils is created and never refreshed; zero (none) until then and
    /// again once an engine starts or ends.
    static Ref<Camera> MainCamera;
    /// The main camera's orthographic half-height, in world units.
    static float orthographicSize;
    /// The main camera's width / height.
    static float aspect;
    /// ScreenWidth() / ScreenHeight() at capture.
    static float ASPECT_RATIO;

    /// View width W = orthographicSize * 2 * aspect, in world units.
    static float ScreenWidth();
    /// View height H = orthographicSize * 2, in world units.
    static float ScreenHeight();

    float PercentToX(float percent) const;
    float PercentToY(float percent) const;
    Vec2 PercentToXY(float xPercent, float yPercent) const;
    float WidthToPercent(float width) const;
    float HeightToPercent(float height) const;

    /// Captures the main camera; without one it logs and leaves the fields as they were.
    void OnCreate() override;
};
