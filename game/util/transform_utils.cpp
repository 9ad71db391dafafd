/*
 * Turns percentages into lengths and back, and applies the results to objects. The world
 * conversions use the view size ScreenUtils holds, so they need a capture first; the RectTransform
 * overloads use the screen's pixels and do not. Positions are shifted by half the view because 0
 * percent is an edge while world zero is the centre; sizes take no shift. For sprites the value
 * written is a local scale, for rects a size delta.
 */
#include "game/util/transform_utils.h"

#include "game/util/screen_utils.h"
#include "platform/device/screen.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/transform.h"
#include "platform/ui/rect_transform.h"

float TransformUtils::ScreenWidth() {
    return ScreenUtils::ScreenWidth();
}
float TransformUtils::ScreenHeight() {
    return ScreenUtils::ScreenHeight();
}

float TransformUtils::PercentToX(float percent) {
    float w = ScreenWidth();
    // In a view 10 wide, 75 percent gives 7.5 - 5 = 2.5, and 0 and 100 percent give the edges, -5
    // and 5. Before a capture the width is 0, so any finite percentage ends up at 0.
    return w / 100 * percent - w / 2;
}
float TransformUtils::PercentToY(float percent) {
    float h = ScreenHeight();
    return h / 100 * percent - h / 2;
}
Vec2 TransformUtils::PercentToXY(float xPercent, float yPercent) {
    return {PercentToX(xPercent), PercentToY(yPercent)};
}
float TransformUtils::WidthToPercent(float width) {
    // A size has no origin, so there is no half-view shift as in XToPercent. Before a capture this
    // divides by 0 and yields infinity, or NaN for a width of 0.
    return width / ScreenWidth() * 100;
}
float TransformUtils::HeightToPercent(float height) {
    return height / ScreenHeight() * 100;
}
float TransformUtils::XToPercent(float x) {
    return XToPercent(x, ScreenWidth());
}
float TransformUtils::YToPercent(float y) {
    return YToPercent(y, ScreenHeight());
}
float TransformUtils::XToPercent(float x, float sourceScreenWidth) {
    // Undoes PercentToX for the given width: x = 2.5 in a width of 10 gives 7.5 / 10 * 100 = 75.
    // Positions outside the view give values below 0 or above 100.
    return (x + sourceScreenWidth / 2) / sourceScreenWidth * 100;
}
float TransformUtils::YToPercent(float y, float sourceScreenHeight) {
    return (y + sourceScreenHeight / 2) / sourceScreenHeight * 100;
}

float TransformUtils::XInPercent(const Component& component) {
    return XToPercent(component.GetTransform().Position().x);
}
float TransformUtils::YInPercent(const Component& component) {
    return YToPercent(component.GetTransform().Position().y);
}
float TransformUtils::GetPercentX(const Component&, float percent) {
    return PercentToX(percent);
}
float TransformUtils::GetPercentY(const Component&, float percent) {
    return PercentToY(percent);
}
Vec2 TransformUtils::GetPercentXY(const Component&, float xPercent, float yPercent) {
    return PercentToXY(xPercent, yPercent);
}

void TransformUtils::SetPercentX(Component& component, float percent) {
    Transform& t = component.GetTransform();
    Vec3 p = t.Position();
    p.x = PercentToX(percent);
    t.SetPosition(p);
}
void TransformUtils::SetPercentY(Component& component, float percent) {
    Transform& t = component.GetTransform();
    Vec3 p = t.Position();
    p.y = PercentToY(percent);
    t.SetPosition(p);
}
void TransformUtils::SetPercentXY(Component& component, float xPercent, float yPercent) {
    Transform& t = component.GetTransform();
    // Reads the whole position first so that z survives, then writes x and y together in a single
    // update.
    Vec3 p = t.Position();
    p.x = PercentToX(xPercent);
    p.y = PercentToY(yPercent);
    t.SetPosition(p);
}

Vec2 TransformUtils::PercentToScale(float percentWidth, float percentHeight) {
    return {PercentToScaleX(percentWidth), PercentToScaleY(percentHeight)};
}
float TransformUtils::PercentToScaleX(float percent) {
    // Takes no account of a sprite's own size, unlike PercentToWidth: 50 percent of a view 10 wide
    // is 5, which as a scale fits an object one unit wide.
    return ScreenWidth() * percent / 100;
}
float TransformUtils::PercentToScaleY(float percent) {
    return ScreenHeight() * percent / 100;
}

float TransformUtils::GetWidth(const SpriteRenderer& renderer) {
    // This is the scale factor, not a length: a sprite 2 units wide at scale 3 returns 3 here,
    // although it spans 6 units when no parent scales it.
    return renderer.GetTransform().LocalScale().x;
}
float TransformUtils::GetHeight(const SpriteRenderer& renderer) {
    return renderer.GetTransform().LocalScale().y;
}
void TransformUtils::SetWidth(SpriteRenderer& renderer, float width) {
    Transform& t = renderer.GetTransform();
    Vec3 s = t.LocalScale();
    s.x = width;
    t.SetLocalScale(s);
}
void TransformUtils::SetHeight(SpriteRenderer& renderer, float height) {
    Transform& t = renderer.GetTransform();
    Vec3 s = t.LocalScale();
    s.y = height;
    t.SetLocalScale(s);
}
void TransformUtils::SetSize(SpriteRenderer& renderer, float width, float height) {
    Transform& t = renderer.GetTransform();
    Vec3 s = t.LocalScale();
    s.x = width;
    s.y = height;
    t.SetLocalScale(s);
}
float TransformUtils::WidthInPercent(const SpriteRenderer& renderer) {
    // Measures the bounds in the world instead of the local scale that GetWidth returns, so the
    // two results are not interchangeable.
    return renderer.WorldBoundsSize().x / ScreenWidth() * 100;
}
float TransformUtils::HeightInPercent(const SpriteRenderer& renderer) {
    return renderer.WorldBoundsSize().y / ScreenHeight() * 100;
}
float TransformUtils::PercentToWidth(const SpriteRenderer& renderer, float percent) {
    // Divides the wanted length by the sprite's own width to get a scale. For a view 10 wide and a
    // sprite 2 wide, 50 percent gives 10 / 2 / 100 * 50 = 2.5, and 2.5 * 2 = 5 is half the view.
    // The result is used as a local scale, so a scaled parent changes the final size.
    return ScreenWidth() / renderer.SpriteSize().x / 100 * percent;
}
float TransformUtils::PercentToHeight(const SpriteRenderer& renderer, float percent) {
    return ScreenHeight() / 100 * percent / renderer.SpriteSize().y;
}
Vec2 TransformUtils::GetPercentSize(const SpriteRenderer& renderer, float percentWidth, float percentHeight) {
    return {PercentToWidth(renderer, percentWidth), PercentToHeight(renderer, percentHeight)};
}
void TransformUtils::SetPercentWidth(SpriteRenderer& renderer, float percent) {
    SetWidth(renderer, PercentToWidth(renderer, percent));
}
void TransformUtils::SetPercentHeight(SpriteRenderer& renderer, float percent) {
    SetHeight(renderer, PercentToHeight(renderer, percent));
}
void TransformUtils::SetPercentSize(SpriteRenderer& renderer, float percentWidth, float percentHeight) {
    Vec2 size = GetPercentSize(renderer, percentWidth, percentHeight);
    SetSize(renderer, size.x, size.y);
}

float TransformUtils::PercentToWidth(const RectTransform&, float percentWidth) {
    // The unnamed rect only selects this overload. The cast comes before the division so that no
    // fraction is lost: 25 percent of 1080 gives 270, where whole-number division would give 10 *
    // 25 = 250.
    return static_cast<float>(Screen::Width()) / 100 * percentWidth;
}
float TransformUtils::PercentToHeight(const RectTransform&, float percentHeight) {
    return static_cast<float>(Screen::Height()) / 100 * percentHeight;
}
float TransformUtils::GetPercentWidth(const RectTransform& rect, float percentWidth) {
    return PercentToWidth(rect, percentWidth);
}
float TransformUtils::GetPercentHeight(const RectTransform& rect, float percentHeight) {
    return PercentToHeight(rect, percentHeight);
}
Vec2 TransformUtils::GetPercentSize(const RectTransform& rect, float percentWidth, float percentHeight) {
    return {PercentToWidth(rect, percentWidth), PercentToHeight(rect, percentHeight)};
}
void TransformUtils::SetSize(RectTransform& rect, float width, float height) {
    rect.SetSizeDelta({width, height});
}
void TransformUtils::SetWidth(RectTransform& rect, float width) {
    // The size delta is set as a pair, so the current height is read back and passed along
    // unchanged.
    rect.SetSizeDelta({width, rect.SizeDelta().y});
}
void TransformUtils::SetHeight(RectTransform& rect, float height) {
    rect.SetSizeDelta({rect.SizeDelta().x, height});
}
void TransformUtils::SetPercentSize(RectTransform& rect, float percentWidth, float percentHeight) {
    rect.SetSizeDelta(GetPercentSize(rect, percentWidth, percentHeight));
}
void TransformUtils::SetPercentWidth(RectTransform& rect, float percentWidth) {
    SetWidth(rect, PercentToWidth(rect, percentWidth));
}
void TransformUtils::SetPercentHeight(RectTransform& rect, float percentHeight) {
    SetHeight(rect, PercentToHeight(rect, percentHeight));
}
