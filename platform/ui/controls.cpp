/*
 * Turns pointer events into the state and events of the controls. TakesPointer says which kinds a
 * control accepts and OnPointer acts on them, working out interactability anew from the control's
 * own flag and the groups above it. Toggle and Slider send both user input and calls from code
 * through one setter, which drops unchanged values, stores the new one, updates the visuals and
 * raises the event last, so handlers see the finished state.
 */
#include "platform/ui/controls.h"

#include <cmath>

#include "platform/scene/scene_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

bool InteractableHere(const Component& control, bool ownFlag) {
    return ownFlag && CanvasGroup::On(control.Object()).interactable;
}

// These kinds are taken whether or not the button is interactable; OnPointer then ignores the
// click if it is not.
bool Button::TakesPointer(PointerKind kind) const {
    switch (kind) {
        case PointerKind::Enter:
        case PointerKind::Exit:
        case PointerKind::Down:
        case PointerKind::Up:
        case PointerKind::Click:
            return true;
        default:
            return false;
    }
}

void Button::OnPointer(const PointerEvent& e) {
    switch (e.kind) {
        case PointerKind::Enter:
            // A count rather than a flag, so with two pointers over the button it stays hovered
            // when one leaves.
            ++hovered;
            break;
        case PointerKind::Exit:
            // An Exit can follow OnDisable, which has already zeroed the count; it must not go
            // negative.
            if (hovered > 0) --hovered;
            break;
        case PointerKind::Down:
            held = IsInteractable();
            break;
        case PointerKind::Up:
            held = false;
            break;
        case PointerKind::Click:
            if (IsInteractable()) OnClicked.Raise();
            break;
        default:
            break;
    }
}

// Clears the press and hover so that they do not carry over to the next time the button is
// enabled.
void Button::OnDisable() {
    held = false;
    hovered = 0;
}

void Toggle::SetOn(bool value, bool notify) {
    if (value == on) return;
    on = value;
    ShowState();
    if (notify) OnToggled.Raise(on);
}

void Toggle::SetIndicator(Graphic* graphic) {
    indicator = graphic;
    ShowState();
}

void Toggle::ShowState() {
    if (Graphic* g = indicator.Get()) g->SetEnabled(on);
}

bool Toggle::TakesPointer(PointerKind kind) const {
    return kind == PointerKind::Click;
}

void Toggle::OnPointer(const PointerEvent& e) {
    if (e.kind == PointerKind::Click && IsInteractable()) SetOn(!on);
}

void Slider::SetValue(float v, bool notify) {
    if (std::isnan(v)) return;
    v = Clamp01(v);
    if (v == value) return;
    value = v;
    ApplyFill();
    if (notify) OnValueChanged.Raise(value);
}

void Slider::SetFillRect(RectTransform* fill) {
    // Keeps the object rather than its transform; ApplyFill looks the transform up each time and
    // does nothing if it is not a RectTransform.
    fillObject = fill ? &fill->Object() : nullptr;
    ApplyFill();
}

void Slider::ApplyFill() {
    SceneObject* o = fillObject.Get();
    auto* fill = o ? dynamic_cast<RectTransform*>(&o->GetTransform()) : nullptr;
    if (fill == nullptr) return;
    fill->SetAnchorMin({0, fill->AnchorMin().y});
    fill->SetAnchorMax({value, fill->AnchorMax().y});
    fill->SetSizeDelta({0, fill->SizeDelta().y});
    fill->SetAnchoredPosition({0, fill->AnchoredPosition().y});
}

// Unlike a button, a slider that is not interactable does not take the press at all.
bool Slider::TakesPointer(PointerKind kind) const {
    return (kind == PointerKind::Down || kind == PointerKind::DragBegin || kind == PointerKind::Drag) &&
           IsInteractable();
}

void Slider::OnPointer(const PointerEvent& e) {
    auto* rect = dynamic_cast<RectTransform*>(&GetTransform());
    if (rect == nullptr || !IsInteractable()) return;
    const UiRect r = rect->CanvasRect();
    if (r.size.x <= 0) return;
    // With the rect's left edge at 100 and a width of 400, a pointer at x 200 gives 0.25. Drags
    // beyond either end are clamped by SetValue.
    SetValue((e.CanvasPosition(*rect).x - r.min.x) / r.size.x);
}

void PointerTrigger::Add(PointerKind kind, Handler handler) {
    if (handler) entries.push_back({kind, std::move(handler)});
}

void PointerTrigger::RemoveAll(PointerKind kind) {
    std::erase_if(entries, [kind](const Entry& e) { return e.kind == kind; });
}

bool PointerTrigger::TakesPointer(PointerKind kind) const {
    for (const Entry& e : entries)
        if (e.kind == kind) return true;
    return false;
}

void PointerTrigger::OnPointer(const PointerEvent& event) {
    // A handler may add entries (first called by the next event) or remove them; copies keep
    // the walk safe either way.
    const std::vector<Entry> now = entries;
    // An entry removed by an earlier handler is still called for this event, since the walk uses
    // the copy.
    for (const Entry& e : now)
        if (e.kind == event.kind) e.handler(event);
}
