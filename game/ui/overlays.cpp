/*
 * Plays the interface's overlays as timed tweens on objects that are switched live when needed.
 * The load cover is reached through the LoadTransition hook it installs, the message through a
 * static call that looks up the registered instance. Both stop their running tween before taking a
 * new state, because a leftover one would go on changing the same object. The coin burst is an
 * ordinary component that puts the moves of all its coins on one sequence.
 */
#include "game/ui/overlays.h"

#include "platform/device/random.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

// ScreenLoadTransition

void ScreenLoadTransition::OnCreate() {
    SceneSingleton<ScreenLoadTransition>::OnCreate();
    // An object that did not become the registered instance stops here, so it never installs
    // itself behind the hook.
    if (!IsRegisteredInstance()) return;
    InterfaceHook<LoadTransition>::Install(*this, *this);
}

void ScreenLoadTransition::OnDestroy() {
    InterfaceHook<LoadTransition>::Uninstall(*this);
}

void ScreenLoadTransition::ShowImmediately() {
    CanvasGroup* group = canvasGroup.Get();
    if (group == nullptr) return;
    group->Object().SetLive(true);
    // A fade still running would keep changing alpha after the values below, and one from Hide
    // would end by deactivating the overlay.
    CurrentTweens().KillTweensOf(group);
    group->SetBlocksTouches(true);
    group->SetAlpha(1);
    group->SetInteractable(true);
}

void ScreenLoadTransition::Show() {
    CanvasGroup* group = canvasGroup.Get();
    if (group == nullptr) return;
    group->Object().SetLive(true);
    group->Object().GetTransform().SetAsLastSibling();
    CurrentTweens().KillTweensOf(group);
    // Touches are blocked from the start of the fade, while the overlay's own controls wait until
    // it is fully in.
    group->SetBlocksTouches(true);
    // The fade outlasts this call, so the callback looks the group up again and does nothing if it
    // is gone.
    const Ref<CanvasGroup> ref = group;
    UiTweens::FadeTo(*group, 1, FADE_IN_TIME).WhenDone([ref] {
        if (CanvasGroup* g = ref.Get()) g->SetInteractable(true);
    });
}

void ScreenLoadTransition::Hide() {
    CanvasGroup* group = canvasGroup.Get();
    if (group == nullptr) return;
    CurrentTweens().KillTweensOf(group);
    // Controls go dead at once, but touches stay blocked until the fade is over, so none reach the
    // screen beneath while the overlay is partly visible.
    group->SetInteractable(false);
    const Ref<CanvasGroup> ref = group;
    UiTweens::FadeTo(*group, 0, FADE_OUT_TIME).WhenDone([ref] {
        if (CanvasGroup* g = ref.Get()) {
            g->SetBlocksTouches(false);
            g->Object().SetLive(false);
        }
    });
}

// ScreenTextAnimation

void ScreenTextAnimation::OnCreate() {
    SceneSingleton<ScreenTextAnimation>::OnCreate();
    if (!IsRegisteredInstance()) return;
    Object().SetLive(false);
}

void ScreenTextAnimation::Animate(const std::string& message, Vec2 p) {
    ScreenTextAnimation* self = Instance.Get();
    if (self == nullptr) return;
    // Fractions of the screen, in the canvas's own units (the canvas covers the screen).
    Vec2 size{1080, 1920};
    // Without a rect or a root canvas the 1080 by 1920 size stays in use; p = (0.5, 0.25) then
    // becomes (540, 480).
    if (auto* rect = dynamic_cast<RectTransform*>(&self->Object().GetTransform()))
        if (Canvas* canvas = rect->RootCanvas()) size = canvas->Size();
    self->Initialize(message, {p.x * size.x, p.y * size.y});
}

void ScreenTextAnimation::Initialize(const std::string& message, Vec2 start) {
    SceneObject& obj = Object();
    obj.SetLive(true);
    Text* text = messageText.Get();
    if (text != nullptr) {
        text->SetText(message);
        // A message that ran to its end left the text at alpha 0.
        text->SetAlpha(1);
    }
    auto* rect = dynamic_cast<RectTransform*>(&obj.GetTransform());
    if (rect != nullptr) {
        // Placed from the canvas's bottom-left corner.
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetAnchoredPosition(start);
    }
    // The scale tween starts from the present scale, so zero here makes the message grow from
    // nothing.
    obj.GetTransform().SetLocalScale({0, 0, 0});
    // Ends a message still playing, whose Deactivate would otherwise hide the new one partway.
    sequence.Kill();
    TweenEngine& tweens = CurrentTweens();
    sequence = tweens.CreateSequence();
    sequence.LinkTo(*this);
    // Timeline in seconds: grow from 0 to 0.2, rise 100 units from 0.2 to 1.7, hold until 2.4,
    // fade until 2.9, then Deactivate.
    sequence.At(0, TransformTweens::ScaleTo(obj.GetTransform(), 1, 0.2f));
    if (rect != nullptr) sequence.At(0.2f, UiTweens::MoveAnchoredTo(*rect, {start.x, start.y + 100}, 1.5f));
    if (text != nullptr) sequence.At(2.4f, UiTweens::FadeTo(*text, 0, 0.5f));
    sequence.WhenDone([this] { Deactivate(); });
    obj.GetTransform().SetAsLastSibling();
}

void ScreenTextAnimation::Deactivate() {
    Object().SetLive(false);
}

// UICoinsAnimation

void UICoinsAnimation::Animate(RectTransform& target, int amount, float radius) {
    // Empty references are dropped first, so they do not use up part of the amount.
    std::vector<SceneObject*> live;
    for (const Ref<SceneObject>& c : coins)
        if (SceneObject* o = c.Get()) live.push_back(o);
    const int n = std::min(static_cast<int>(live.size()), amount);
    if (n <= 0) return;

    // The target as it is now, in the coins' parent's units from its centre (coins sit on
    // centred anchors).
    const auto* self = dynamic_cast<RectTransform*>(&Object().GetTransform());
    Vec2 landing{};
    if (self != nullptr) {
        // Dividing by the scale turns a canvas distance into local units: 300 at scale 1.5 is 200.
        // A zero scale gives 0 instead of a division by zero.
        const Vec2 scale = self->CanvasScale();
        const Vec2 delta = target.CanvasRect().Center() - self->CanvasRect().Center();
        landing = {scale.x != 0 ? delta.x / scale.x : 0, scale.y != 0 ? delta.y / scale.y : 0};
    }
    sequence = CurrentTweens().CreateSequence();
    sequence.LinkTo(*this);
    for (int i = 0; i < n; ++i) {
        SceneObject& coin = *live[static_cast<size_t>(i)];
        coin.SetLive(true);
        auto* rect = dynamic_cast<RectTransform*>(&coin.GetTransform());
        if (rect == nullptr) continue;
        const Vec2 r = Random::InsideUnitCircle();
        const float out = static_cast<float>(i) * STAGGER_OUT;
        // The n * STAGGER_OUT part holds every flight back until the last coin has spread. With 10
        // coins the last spread ends at 0.126 + 0.2 = 0.326 s and the first flight starts at 0.14
        // + 0.2 = 0.34 s.
        const float fly = static_cast<float>(n) * STAGGER_OUT + static_cast<float>(i) * STAGGER_FLY;
        sequence.At(out, UiTweens::MoveAnchoredTo(*rect, r * radius, SPREAD_TIME));
        sequence.At(out, TransformTweens::ScaleTo(*rect, 0.7f, 0.1f));
        // The 0.2 leaves room for the spread, so it has to grow along with SPREAD_TIME. The coin
        // lands at fly + 0.6 and rests 0.1 s before shrinking.
        sequence.At(fly + 0.2f, UiTweens::MoveAnchoredTo(*rect, landing, 0.4f));
        sequence.At(fly + 0.7f, TransformTweens::ScaleTo(*rect, 0.0f, 0.2f));
    }
}
