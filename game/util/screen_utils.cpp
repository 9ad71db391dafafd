/*
 * Copies the main camera's size and aspect into static fields when a component is created, and
 * works out the view's width and height from them on demand. The percentage members forward to
 * TransformUtils, which takes its width and height back from here, so a capture has to come before
 * any conversion. A run reset clears the fields.
 */
#include "game/util/screen_utils.h"

#include "game/util/transform_utils.h"
#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"

// Defined here, beside their reset, so that every program that uses them also registers it.
Ref<Camera> ScreenUtils::MainCamera;
float ScreenUtils::orthographicSize = 0;
float ScreenUtils::aspect = 0;
float ScreenUtils::ASPECT_RATIO = 0;

namespace {
// The captured view belongs to the run whose camera it was.
const bool viewReset = RunState::AtReset([] {
    ScreenUtils::MainCamera.Reset();
    ScreenUtils::orthographicSize = 0;
    ScreenUtils::aspect = 0;
    ScreenUtils::ASPECT_RATIO = 0;
});
}  // namespace

float ScreenUtils::ScreenWidth() {
    return orthographicSize * 2 * aspect;
}
float ScreenUtils::ScreenHeight() {
    return orthographicSize * 2;
}

float ScreenUtils::PercentToX(float percent) const {
    return TransformUtils::PercentToX(percent);
}
float ScreenUtils::PercentToY(float percent) const {
    return TransformUtils::PercentToY(percent);
}
Vec2 ScreenUtils::PercentToXY(float xPercent, float yPercent) const {
    return TransformUtils::PercentToXY(xPercent, yPercent);
}
float ScreenUtils::WidthToPercent(float width) const {
    return TransformUtils::WidthToPercent(width);
}
float ScreenUtils::HeightToPercent(float height) const {
    return TransformUtils::HeightToPercent(height);
}

void ScreenUtils::OnCreate() {
    Component::OnCreate();
    Camera* cam = Camera::Main();
    if (cam == nullptr) {
        DebugLog::Warning("ScreenUtils: no main camera; percentage layout stays unset");
        return;
    }
    MainCamera = cam;
    orthographicSize = cam->OrthographicSize();
    aspect = cam->Aspect();
    // Comes last because both calls read the two fields set just above. A size of 5 and an aspect
    // of 0.5 give a view 5 wide and 10 high, so 0.5 again.
    ASPECT_RATIO = ScreenWidth() / ScreenHeight();
}
