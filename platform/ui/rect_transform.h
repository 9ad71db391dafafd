#pragma once
// The transform of a user-interface element: a rectangle placed relative to its parent's
// rectangle by anchors, a pivot, a size delta and an anchored position (canvas pixels).
// Layout is not computed yet; these are the authored values.

#include "platform/core/vec.h"
#include "platform/scene/transform.h"

class RectTransform : public Transform {
  public:
    explicit RectTransform(SceneObject& owner) : Transform(owner) {}

    /// Anchor corners as fractions of the parent rectangle (0,0 bottom-left, 1,1 top-right).
    Vec2 AnchorMin() const { return anchorMin; }
    void SetAnchorMin(Vec2 v) { anchorMin = v; }
    Vec2 AnchorMax() const { return anchorMax; }
    void SetAnchorMax(Vec2 v) { anchorMax = v; }
    /// The point the rectangle is placed and rotated by, as a fraction of its own size.
    Vec2 Pivot() const { return pivot; }
    void SetPivot(Vec2 v) { pivot = v; }
    /// Size in pixels beyond the distance between the anchors.
    Vec2 SizeDelta() const { return sizeDelta; }
    void SetSizeDelta(Vec2 v) { sizeDelta = v; }
    /// Pivot position relative to the anchors' reference point, in pixels.
    Vec2 AnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(Vec2 v) { anchoredPosition = v; }

  private:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};
};
