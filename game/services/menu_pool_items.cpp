/*
 * Animates the pooled interface effects, a text that rises and fades and a gem that flies to the
 * counter. Each spawn moves the copy under the HUD canvas, stops the tween of its last use and
 * starts a new one. The start position is read only when that tween first asks for it, so the
 * spawner can still place the copy after the spawn. The text goes back to the pool by a timer, the
 * gem when its flight ends.
 */
#include "game/services/menu_pool_items.h"

#include <optional>

#include "game/services/menu_pool.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace {

MenuPoolTargets* Targets() {
    return InterfaceHook<MenuPoolTargets>::Get();
}

void GiveBack(SceneObject& obj) {
    if (MenuPool* pool = MenuPool::Instance.Get()) pool->Despawn(obj);
}

// The pivot of rect in screen pixels from the bottom-left corner.
Vec2 PivotOnScreen(const RectTransform& rect) {
    // With a left edge at 100, a width of 40 and a pivot of 0.5 the pivot is at x = 120 canvas
    // units; a scale factor of 2 makes that pixel 240.
    const UiRect r = rect.CanvasRect();
    const Vec2 pivot{r.min.x + r.size.x * rect.Pivot().x, r.min.y + r.size.y * rect.Pivot().y};
    const Canvas* canvas = rect.RootCanvas();
    return canvas != nullptr ? pivot * canvas->ScaleFactor() : pivot;
}

}  // namespace

void MenuPoolItem::MoveUnderMainCanvas() {
    _transform = dynamic_cast<RectTransform*>(&GetTransform());
    // Copies are reused, so each spawn must clear this or the new placement would never be read.
    placementTaken = false;
    if (MenuPoolTargets* targets = Targets())
        if (Canvas* canvas = targets->HudCanvas()) GetTransform().Reparent(&canvas->GetTransform(), true);
}

Vec2 MenuPoolItem::ScreenToItemCanvas(Vec2 screen) const {
    const Canvas* canvas = _transform != nullptr ? _transform->RootCanvas() : nullptr;
    const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    // Undoes the canvas scale: pixel 240 at factor 2 is 120 units. A factor of zero or less leaves
    // the point unscaled instead of dividing by it.
    return scale > 0 ? screen * (1.0f / scale) : screen;
}

// Takes the position's x and y as screen pixels and acts once per spawn; a second conversion would
// start from a position the tween has already moved.
void MenuPoolItem::TakePlacement() {
    if (placementTaken || _transform == nullptr) return;
    placementTaken = true;
    const Vec3 placed = GetTransform().Position();
    _transform->SetAnchoredPosition(ScreenToItemCanvas({placed.x, placed.y}));
}

void CollectTextPool::OnSpawned() {
    MenuPoolItem::OnSpawned();
    text = Find<Text>();
    MoveUnderMainCanvas();
    // The last use may have left the copy grown to GROW_SCALE.
    GetTransform().SetLocalScale({1, 1, 1});
    if (text != nullptr) {
        // Read on the first spawn only, since later ones may find the text and colour of an
        // earlier use.
        if (!authoredRead) {
            authoredRead = true;
            authoredText = std::string(text->GetText());
            authoredColor = text->Color();
        }
        text->SetText(authoredText);
        text->SetColor(authoredColor);
        text->SetAlpha(1);
    }
    timer = 0;
    s.Kill();
    if (_transform == nullptr) return;
    RectTransform& rect = *_transform;
    TweenEngine& tweens = CurrentTweens();
    s = tweens.CreateSequence();
    s.LinkTo(*this);
    // Relative: the rise starts where the placement put the text, read on its first step.
    Tween rise = tweens
                     .To(
                         [this] {
                             TakePlacement();
                             return _transform->AnchoredPosition();
                         },
                         [this](Vec2 v) { _transform->SetAnchoredPosition(v); }, Vec2{0, RISE}, RISE_DURATION)
                     .ByOffset();
    rise.Label(&rect).LinkTo(*this);
    s.At(0, rise);
    s.At(0, UiTweens::ScaleTo(rect, {GROW_SCALE, GROW_SCALE}, GROW_DURATION, tweens));
    if (text != nullptr) s.At(FADE_AT, UiTweens::FadeTo(*text, 0, FADE_DURATION, tweens));
}

void CollectTextPool::OnFrame() {
    timer += Time::DeltaTime();
    if (timer > LifeTime) GiveBack(Object());
}

void GemCollectPool::OnSpawned() {
    MenuPoolItem::OnSpawned();
    MoveUnderMainCanvas();
    flight.Kill();
    if (_transform == nullptr) return;
    // The counter's place now, in this item's canvas units; with no counter it stays put.
    std::optional<Vec2> target;
    if (MenuPoolTargets* targets = Targets())
        if (RectTransform* counter = targets->GemCounterRect())
            target = ScreenToItemCanvas(PivotOnScreen(*counter));
    // Without a counter the tween is an offset of zero, so the gem waits out FLIGHT_DURATION in
    // place and is still given back.
    flight = CurrentTweens()
                 .To(
                     [this] {
                         TakePlacement();
                         return _transform->AnchoredPosition();
                     },
                     [this](Vec2 v) { _transform->SetAnchoredPosition(v); }, target.value_or(Vec2{}),
                     FLIGHT_DURATION)
                 .ByOffset(!target.has_value());
    flight.Label(_transform).LinkTo(*this).WhenDone([this] { GiveBack(Object()); });
    GetTransform().SetLocalScale({FLIGHT_SCALE, FLIGHT_SCALE, FLIGHT_SCALE});
}
