/*
 * Builds tweens that move one value of an interface component from where it stands to a given end.
 * Each function hands the engine a getter, a setter, the end value and the duration, then labels
 * the tween with the component and links it to a lifetime. Values are written through the
 * components' own setters, and the returned Tween lets the caller add to it.
 */
#include "platform/ui/ui_tweens.h"

#include "platform/scene/scene_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

// The getters and setters hold a Ref: a tween linked to a lifetime ends before touching a dead
// target, and the Ref keeps that true even for a call made while the target is being torn down.

Tween UiTweens::FadeTo(Graphic& graphic, float alpha, float duration, TweenEngine& engine) {
    Ref<Graphic> g = graphic;
    return engine
        .To([g] { return g ? g->Alpha() : 0.0f; },
            [g](float a) {
                if (g) g->SetAlpha(a);
            },
            alpha, duration)
        .Label(&graphic)
        .LinkTo(graphic);
}

Tween UiTweens::FadeTo(CanvasGroup& group, float alpha, float duration, TweenEngine& engine) {
    Ref<CanvasGroup> g = group;
    return engine
        .To([g] { return g ? g->Alpha() : 0.0f; },
            [g](float a) {
                if (g) g->SetAlpha(a);
            },
            alpha, duration)
        .Label(&group)
        .LinkTo(group);
}

Tween UiTweens::ColorTo(Graphic& graphic, Rgba color, float duration, TweenEngine& engine) {
    Ref<Graphic> g = graphic;
    // The whole Rgba is tweened, so every channel moves towards the target, not only those the
    // caller had in mind.
    return engine
        .To([g] { return g ? g->Color() : Rgba{}; },
            [g](Rgba c) {
                if (g) g->SetColor(c);
            },
            color, duration)
        .Label(&graphic)
        .LinkTo(graphic);
}

Tween UiTweens::ValueTo(Slider& slider, float value, float duration, TweenEngine& engine) {
    Ref<Slider> s = slider;
    return engine
        .To([s] { return s ? s->Value() : 0.0f; },
            [s](float v) {
                if (s) s->SetValue(v);
            },
            value, duration)
        .Label(&slider)
        .LinkTo(slider);
}

namespace {
// Finds the rect anew from its object on each call. The result is null when the object is gone or
// its transform is not a RectTransform, and the callers below then fall back to a default or do
// nothing.
RectTransform* RectOf(const Ref<SceneObject>& o) {
    return o ? dynamic_cast<RectTransform*>(&o->GetTransform()) : nullptr;
}
}  // namespace

Tween UiTweens::MoveAnchoredTo(RectTransform& rect, Vec2 position, float duration, TweenEngine& engine) {
    // The Ref is to the object, not to the rect, so the rect's reference is not captured by the
    // lambdas and cannot be used after the object has died.
    Ref<SceneObject> o = rect.Object();
    return engine
        .To([o] { return RectOf(o) ? RectOf(o)->AnchoredPosition() : Vec2{}; },
            [o](Vec2 p) {
                if (RectTransform* r = RectOf(o)) r->SetAnchoredPosition(p);
            },
            position, duration)
        .Label(&rect)
        .LinkTo(rect.Object());
}

Tween UiTweens::ScaleTo(RectTransform& rect, Vec2 scale, float duration, TweenEngine& engine) {
    Ref<SceneObject> o = rect.Object();
    return engine
        .To(
            [o] {
                return RectOf(o) ? Vec2{RectOf(o)->LocalScale().x, RectOf(o)->LocalScale().y} : Vec2{1, 1};
            },
            [o](Vec2 s) {
                // z is read at each step instead of being captured at the start, so a change made
                // to it while the tween runs is kept.
                if (RectTransform* r = RectOf(o)) r->SetLocalScale({s.x, s.y, r->LocalScale().z});
            },
            scale, duration)
        .Label(&rect)
        .LinkTo(rect.Object());
}
