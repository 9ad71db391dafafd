#pragma once
// What images and texts share: a colour (its alpha included), whether a touch can hit the
// element, and the rect it is laid out in.

#include "platform/core/vec.h"
#include "platform/scene/component.h"

class RectTransform;

class Graphic : public Component {
  public:
    using Kinds = ComponentKinds<Graphic>;

    Rgba Color() const { return color; }
    void SetColor(Rgba value) { color = value; }
    /// The colour's alpha, 0..1 (clamped when set).
    float Alpha() const { return color.a; }
    void SetAlpha(float value) { color.a = Clamp01(value); }
    /// Whether touches can hit this element; one that cannot is passed over, so what lies
    /// under it takes the touch.
    bool TouchTarget() const { return touchTarget; }
    void SetTouchTarget(bool value) { touchTarget = value; }

    /// The object's rect, or null when its transform is a plain one.
    RectTransform* Rect() const;
    /// The alpha it is drawn with: its own times its canvas groups'.
    float DrawnAlpha() const;

  protected:
    Graphic(Rgba initialColor, bool initialTouchTarget)
        : color(initialColor), touchTarget(initialTouchTarget) {}

  private:
    Rgba color;
    bool touchTarget;
};
