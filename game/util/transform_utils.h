#pragma once
// Conversions between percentages of the main camera's view and world units (from the values
// ScreenUtils captured), and between percentages of the screen and pixels (read at each call).
// Percentages run from 0 (left or bottom) through 50 (centre) to 100 (right or top); world
// positions assume the view is centred on the world origin. W and H below are the view's
// width and height in world units.

#include <vector>

#include "platform/core/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

class SpriteRenderer;
class RectTransform;

class TransformUtils {
  public:
    TransformUtils() = delete;

    /// W / H.
    static float ScreenWidth();
    static float ScreenHeight();

    static float PercentToX(float percent);
    static float PercentToY(float percent);
    static Vec2 PercentToXY(float xPercent, float yPercent);
    static float WidthToPercent(float width);
    static float HeightToPercent(float height);
    static float XToPercent(float x);
    static float YToPercent(float y);
    /// Against a given view width or height S instead of W or H.
    static float XToPercent(float x, float sourceScreenWidth);
    static float YToPercent(float y, float sourceScreenHeight);

    /// Where the component's world position lies, in percent of the view.
    static float XInPercent(const Component& component);
    static float YInPercent(const Component& component);
    /// Same as PercentToX / PercentToY / PercentToXY; the component is not used.
    static float GetPercentX(const Component& component, float percent);
    static float GetPercentY(const Component& component, float percent);
    static Vec2 GetPercentXY(const Component& component, float xPercent, float yPercent);
    /// Moves the component's object in world space, keeping the other coordinates.
    static void SetPercentX(Component& component, float percent);
    static void SetPercentY(Component& component, float percent);
    static void SetPercentXY(Component& component, float xPercent, float yPercent);

    /// Size in world units of a part of the view.
    static Vec2 PercentToScale(float percentWidth, float percentHeight);
    static float PercentToScaleX(float percent);
    static float PercentToScaleY(float percent);

    // Sprite renderers: width and height are the local scale x and y.
    static float GetWidth(const SpriteRenderer& renderer);
    static float GetHeight(const SpriteRenderer& renderer);
    static void SetWidth(SpriteRenderer& renderer, float width);
    static void SetHeight(SpriteRenderer& renderer, float height);
    static void SetSize(SpriteRenderer& renderer, float width, float height);
    /// World bounds width (height) in percent of W (H).
    static float WidthInPercent(const SpriteRenderer& renderer);
    static float HeightInPercent(const SpriteRenderer& renderer);
    /// The x (y) scale at which the sprite spans `percent` of the view width (height). A sprite
    /// of size 0 gives infinity.
    static float PercentToWidth(const SpriteRenderer& renderer, float percent);
    static float PercentToHeight(const SpriteRenderer& renderer, float percent);
    static Vec2 GetPercentSize(const SpriteRenderer& renderer, float percentWidth, float percentHeight);
    /// Sets the local scale x, y or both to the values above, keeping z.
    static void SetPercentWidth(SpriteRenderer& renderer, float percent);
    static void SetPercentHeight(SpriteRenderer& renderer, float percent);
    static void SetPercentSize(SpriteRenderer& renderer, float percentWidth, float percentHeight);

    // Rect transforms: pixels of the screen as it is at the call; the rect is not read.
    static float PercentToWidth(const RectTransform& rect, float percentWidth);
    static float PercentToHeight(const RectTransform& rect, float percentHeight);
    static float GetPercentWidth(const RectTransform& rect, float percentWidth);
    static float GetPercentHeight(const RectTransform& rect, float percentHeight);
    static Vec2 GetPercentSize(const RectTransform& rect, float percentWidth, float percentHeight);
    /// Size delta in pixels, both components or one.
    static void SetSize(RectTransform& rect, float width, float height);
    static void SetWidth(RectTransform& rect, float width);
    static void SetHeight(RectTransform& rect, float height);
    static void SetPercentSize(RectTransform& rect, float percentWidth, float percentHeight);
    static void SetPercentWidth(RectTransform& rect, float percentWidth);
    static void SetPercentHeight(RectTransform& rect, float percentHeight);

    /// Whether some element of `list` sits on the same scene object as `component` (null
    /// elements are skipped).
    template <class T>
    static bool ContainsComponent(const std::vector<T*>& list, const Component& component) {
        const int id = component.Object().InstanceId();
        for (const T* item : list)
            if (item != nullptr && item->Object().InstanceId() == id) return true;
        return false;
    }
};
