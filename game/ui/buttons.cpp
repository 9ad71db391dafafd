/*
 * Turns pointer events into presses and clicks and animates the pressed visual. OnPointer filters
 * each event and Dispatch runs the entries of its kind, screens' handlers before the feedback that
 * ButtonBase registers at creation. A press clears EventCanceled and an exit sets it, which
 * decides whether the next release takes the click path or the cancel path. isDown marks a press
 * in progress, and OnFrame uses it to let go of a visual whose release was refused.
 */
#include "game/ui/buttons.h"

#include <cmath>

#include "game/gameplay/controls.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"

namespace {
constexpr float kPressedScale = 0.9f;
constexpr float kPressTime = 0.1f;
}  // namespace

bool ButtonBaseEventTrigger::InputLocked() {
    const Controls* controls = Controls::Instance.Get();
    return controls != nullptr && controls->InputLocked;
}

void ButtonBaseEventTrigger::Add(PointerKind kind, Callback fn) {
    // Before the first feedback entry, so a click runs the screen's handler first.
    auto at = entries.begin();
    while (at != entries.end() && !at->feedback) ++at;
    // With entries [Down feedback, Up feedback], a new handler goes to index 0 and the next to
    // index 1, so handlers keep the order in which they were added.
    entries.insert(at, Entry{kind, std::move(fn), false});
}

void ButtonBaseEventTrigger::AddFeedback(PointerKind kind, Callback fn) {
    entries.push_back(Entry{kind, std::move(fn), true});
}

bool ButtonBaseEventTrigger::TakesPointer(PointerKind kind) const {
    // Down, Up and Exit are taken even with no entry for them, because OnPointer needs them to
    // track cancels and clicks; Enter changes no state, so it is taken only when an entry listens.
    switch (kind) {
        case PointerKind::Down:
        case PointerKind::Up:
        case PointerKind::Exit:
            return true;
        case PointerKind::Enter:
            for (const Entry& e : entries)
                if (e.kind == kind) return true;
            return false;
        default:
            return false;
    }
}

void ButtonBaseEventTrigger::Dispatch(PointerKind kind) {
    // A callback may add entries (or destroy the button); walk a copy.
    const std::vector<Entry> now = entries;
    // Held locally because it must outlive the button: a click handler can destroy it, and the
    // check before each callback then skips the rest, whose captured objects may be gone.
    const auto life = LifeToken();
    for (const Entry& e : now) {
        if (!life->alive) return;
        if (e.kind == kind && e.fn) e.fn();
    }
}

void ButtonBaseEventTrigger::OnPointer(const PointerEvent& event) {
    switch (event.kind) {
        case PointerKind::Down:
            // A dialog coming in (or going out) shields what lies behind it, but its own
            // buttons wait until it is interactable.
            if (InputLocked() || !InteractableHere(*this, true)) return;
            EventCanceled = false;
            Dispatch(PointerKind::Down);
            return;
        case PointerKind::Exit:
            if (InputLocked()) return;
            EventCanceled = true;
            Dispatch(PointerKind::Exit);
            return;
        case PointerKind::Enter:
            Dispatch(PointerKind::Enter);
            return;
        case PointerKind::Up: {
            // Comes before the lock and enabled checks, so a cancelled press is ended even if the
            // button was locked or disabled meanwhile. The flag is cleared and the list copied
            // first, since a callback may destroy the button.
            if (EventCanceled) {
                EventCanceled = false;
                const std::vector<Callback> canceled = pointerUpCanceled;
                for (const Callback& fn : canceled)
                    if (fn) fn();
                return;
            }
            if (InputLocked() || !ButtonEnabled || !InteractableHere(*this, true)) return;
            const float now = Time::GameTime() * 1000;
            // After a click at 1000 ms, a release at 1150 is refused and one at 1200 passes. A
            // refused release does not move the stored time, so quick tapping cannot extend the
            // wait.
            if (std::fabs(now - previousClickTime) < CLICK_SPACING_MS) return;
            // Stored before Dispatch, since a handler may destroy the button and no member may be
            // touched afterwards.
            previousClickTime = now;
            Dispatch(PointerKind::Up);
            return;
        }
        default:
            return;
    }
}

void ButtonBase::OnCreate() {
    eventTrigger = Object().Find<ButtonBaseEventTrigger>();
    ButtonBaseEventTrigger* trigger = eventTrigger.Get();
    // Without a trigger on the same object there is no feedback, and IsButtonEnabled stays false.
    if (trigger == nullptr) return;
    trigger->pointerUpCanceled.push_back([this] { CanceledRelease(); });
    trigger->AddFeedback(PointerKind::Down, [this] { PointerDown(); });
    trigger->AddFeedback(PointerKind::Up, [this] { PointerUp(); });
}

void ButtonBase::ButtonEnabled(bool value) {
    if (ButtonBaseEventTrigger* t = eventTrigger.Get()) t->ButtonEnabled = value;
}

bool ButtonBase::IsButtonEnabled() const {
    const ButtonBaseEventTrigger* t = eventTrigger.Get();
    return t != nullptr && t->ButtonEnabled;
}

Transform* ButtonBase::Visual() const {
    SceneObject* o = gobToScale.Get();
    return o == nullptr ? nullptr : &o->GetTransform();
}

void ButtonBase::PointerDown() {
    ButtonBaseEventTrigger* trigger = eventTrigger.Get();
    const Controls* controls = Controls::Instance.Get();
    if ((controls != nullptr && controls->InputLocked) || trigger == nullptr || !trigger->ButtonEnabled)
        return;
    isDown = true;
    trigger->EventCanceled = false;
    Transform* visual = Visual();
    if (!scaleOnClick || visual == nullptr) return;
    // Stops a scale tween left from the last press or release, which would otherwise compete with
    // the new one for the same axes.
    TransformTweens::Kill(*visual, true);
    TransformTweens::ScaleAxisTo(*visual, Axis::X, kPressedScale, kPressTime).Eased(Ease::OutSine);
    TransformTweens::ScaleAxisTo(*visual, Axis::Y, kPressedScale, kPressTime).Eased(Ease::OutSine);
}

void ButtonBase::PointerUp() {
    isDown = false;
    const Controls* controls = Controls::Instance.Get();
    Transform* visual = Visual();
    if ((controls != nullptr && controls->InputLocked) || !scaleOnClick || visual == nullptr) return;
    TransformTweens::Kill(*visual, true);
    TransformTweens::ScaleAxisTo(*visual, Axis::X, 1, kPressTime).Eased(Ease::OutSine);
    TransformTweens::ScaleAxisTo(*visual, Axis::Y, 1, kPressTime).Eased(Ease::OutSine);
}

void ButtonBase::CanceledRelease() {
    isDown = false;
    Transform* visual = Visual();
    if (!IsButtonEnabled() || !scaleOnClick || visual == nullptr) return;
    TransformTweens::Kill(*visual, true);
    visual->SetLocalScale({1, 1, 1});
}

void ButtonBase::ToggleGrey(bool toggle) {
    if (Image* image = imageToGrey.Get())
        image->SetColor(toggle ? Rgba{1, 1, 1, 1} : Rgba{0.5f, 0.5f, 0.5f, 1});
}

void ButtonBase::OnFrame() {
    // Lets the visual go when the trigger refused the release (inside the click spacing, or
    // the button was disabled while held).
    const Controls* controls = Controls::Instance.Get();
    if (isDown && controls != nullptr && controls->TouchUp) PointerUp();
}

void ButtonBase::OnDestroy() {
    // The visual may be a separate object that outlives this one, so its tweens are stopped
    // explicitly.
    if (Transform* visual = Visual()) TransformTweens::Kill(*visual, false);
}
