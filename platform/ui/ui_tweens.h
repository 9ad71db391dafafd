#pragma once
// Tweens of interface values: alpha of images, texts and canvas groups, colours, slider values,
// anchored positions and scales. Each is linked to its component's (or rect's object's)
// lifetime, so it ends silently with it, and has the component (or the rect) as its target,
// so TweenEngine::KillTweensOf(&component) stops it. Without an engine argument they run on the
// running engine's tweens.
//
//   UiTweens::FadeTo(group, 0, 0.3f).WhenDone([&] { panel.SetLive(false); });

#include "platform/core/vec.h"
#include "platform/tween/tween_engine.h"

class CanvasGroup;
class Graphic;
class RectTransform;
class Slider;

class UiTweens {
  public:
    static Tween FadeTo(Graphic& graphic, float alpha, float duration, TweenEngine& engine = CurrentTweens());
    static Tween FadeTo(CanvasGroup& group, float alpha, float duration,
                        TweenEngine& engine = CurrentTweens());
    static Tween ColorTo(Graphic& graphic, Rgba color, float duration, TweenEngine& engine = CurrentTweens());
    static Tween ValueTo(Slider& slider, float value, float duration, TweenEngine& engine = CurrentTweens());
    static Tween MoveAnchoredTo(RectTransform& rect, Vec2 position, float duration,
                                TweenEngine& engine = CurrentTweens());
    /// Scale in x and y (z is left as it is).
    static Tween ScaleTo(RectTransform& rect, Vec2 scale, float duration,
                         TweenEngine& engine = CurrentTweens());
};
