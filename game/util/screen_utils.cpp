#include "game/util/screen_utils.h"

#include "game/util/transform_utils.h"
#include "platform/device/debug_log.h"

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
    ASPECT_RATIO = ScreenWidth() / ScreenHeight();
}
