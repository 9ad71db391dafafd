/*
 * Looks up the element's layout rect with a checked cast and folds group alpha into its own.
 */
#include "platform/ui/graphic.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

RectTransform* Graphic::Rect() const {
    return dynamic_cast<RectTransform*>(&GetTransform());
}

float Graphic::DrawnAlpha() const {
    return color.a * CanvasGroup::On(Object()).alpha;
}
