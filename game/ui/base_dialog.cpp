/*
 * Runs a dialog from creation to removal through two timelines that are built once and kept
 * paused. The manager's DialogMgrShow restarts the in timeline, whose end lets the player close
 * the dialog. Hide kills it and restarts the out timeline, whose end hands the dialog back to the
 * manager. Two flags guard this path: backButtonHideAvailable is set when the in animation ends
 * and cleared by Hide, and closed makes later Hide calls return early.
 */
#include "game/ui/base_dialog.h"

#include "game/ui/dialog_mgr.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

namespace {
// Fractions of the in time at which the three scale steps of INSTANT_AND_SCALE start; each
// lasts 0.33 of it. Not thirds: the last step ends just before the in animation does.
constexpr float kScaleStep1 = 0.33f;
constexpr float kScaleStep2 = 0.66f;
constexpr float kScaleStepLength = 0.33f;
}  // namespace

// Percentages count from the lower left corner, the result from the centre, so 50 gives 0. On the
// 1080 by 1920 size used without a manager or canvas, (50, -50) gives (0, -1920) and (150, 50)
// gives (1080, 0), one full canvas off centre.
Vec3 BaseDialog::CanvasPoint(float xPercent, float yPercent) {
    Vec2 size{1080, 1920};
    if (DialogMgr* mgr = DialogMgr::Instance.Get())
        if (Canvas* canvas = mgr->currentCanvas.Get()) size = canvas->Size();
    return {(xPercent - 50) / 100 * size.x, (yPercent - 50) / 100 * size.y, 0};
}

void BaseDialog::SetPosition(Vec3 p) {
    if (rect != nullptr) rect->SetAnchoredPosition({p.x, p.y});
}

void BaseDialog::OnCreate() {
    rect = dynamic_cast<RectTransform*>(&Object().GetTransform());
    group = Object().Find<CanvasGroup>();
    if (group == nullptr) group = &Object().Attach<CanvasGroup>();
    // The type and, below, both durations are read once here; the ease hooks are asked each time a
    // step runs.
    type = GetAnimationType();

    group->SetInteractable(true);
    group->SetBlocksTouches(false);
    group->SetAlpha(1);
    if (type == DialogAnimationType::FADE) group->SetAlpha(0);

    TweenEngine& tweens = CurrentTweens();
    inSequence = tweens.CreateSequence();
    outSequence = tweens.CreateSequence();
    for (Sequence* s : {&inSequence, &outSequence}) s->KeepWhenDone().LinkTo(*this).Pause();

    const float inTime = AnimationInTime();
    const float outTime = AnimationOutTime();
    Vec3 outTarget{};
    switch (type) {
        case DialogAnimationType::FADE:
        case DialogAnimationType::INSTANT_AND_SCALE:
            showingPosition = hidingPosition = {};
            break;
        case DialogAnimationType::MOVE_BOT:
            showingPosition = CanvasPoint(50, 50);
            hidingPosition = CanvasPoint(50, -50);
            // This type leaves the way it came; the two below carry on across the canvas, for
            // example in from x -1080 and out to x 1080 at a width of 1080.
            outTarget = hidingPosition;
            break;
        case DialogAnimationType::MOVE_FROM_LEFT:
            showingPosition = CanvasPoint(50, 50);
            hidingPosition = CanvasPoint(-50, 50);
            outTarget = CanvasPoint(150, 50);
            break;
        case DialogAnimationType::MOVE_FROM_TOP:
            showingPosition = CanvasPoint(50, 50);
            hidingPosition = CanvasPoint(50, 150);
            outTarget = CanvasPoint(50, -50);
            break;
    }
    showingPosition.z = 0;
    hidingPosition.z = 0;
    BuildTimelines(inTime, outTime, outTarget);
    // Runs last, with the timelines already built. The steps read showingPosition and
    // hidingPosition when they run, so a change made in OnAwake still counts; the out target was
    // copied into its step and does not follow hidingPosition.
    OnAwake();
}

void BaseDialog::BuildTimelines(float inTime, float outTime, Vec3 outTarget) {
    // Every step is a timed callback; the tweens they start run by themselves, so stopping a
    // timeline leaves a tween it already started running.
    inSequence.At(0, [this] { InAnimationStarted(); });
    outSequence.At(0, [this] { OutAnimationStarted(); });
    switch (type) {
        case DialogAnimationType::FADE:
            inSequence.At(
                0, [this, inTime] { UiTweens::FadeTo(*group, 1, inTime).Eased(AnimationInEaseType()); });
            outSequence.At(
                0, [this, outTime] { UiTweens::FadeTo(*group, 0, outTime).Eased(AnimationOutEaseType()); });
            break;
        case DialogAnimationType::MOVE_BOT:
        case DialogAnimationType::MOVE_FROM_LEFT:
        case DialogAnimationType::MOVE_FROM_TOP:
            inSequence.At(0, [this, inTime] {
                if (rect == nullptr) return;
                UiTweens::MoveAnchoredTo(*rect, {showingPosition.x, showingPosition.y}, inTime)
                    .Eased(AnimationInEaseType());
            });
            outSequence.At(0, [this, outTime, outTarget] {
                if (rect == nullptr) return;
                UiTweens::MoveAnchoredTo(*rect, {outTarget.x, outTarget.y}, outTime)
                    .Eased(AnimationOutEaseType());
            });
            break;
        case DialogAnimationType::INSTANT_AND_SCALE: {
            // With the default in time of 0.2 s a step lasts 0.066 s: to 1.02 from 0, to 0.99 from
            // 0.066 and to 1 from 0.132, ending at 0.198, before InAnimationEnded at 0.2.
            const float step = kScaleStepLength * inTime;
            inSequence.At(0, [this, step] {
                if (rect == nullptr) return;
                rect->SetLocalScale({1, 1, 1});
                SetPosition(showingPosition);
                UiTweens::ScaleTo(*rect, {1.02f, 1.02f}, step);
            });
            inSequence.At(kScaleStep1 * inTime, [this, step] {
                if (rect != nullptr) UiTweens::ScaleTo(*rect, {0.99f, 0.99f}, step);
            });
            inSequence.At(kScaleStep2 * inTime, [this, step] {
                if (rect != nullptr) UiTweens::ScaleTo(*rect, {1, 1}, step);
            });
            outSequence.At(0, [this, outTime] {
                if (rect != nullptr)
                    UiTweens::ScaleTo(*rect, {1.02f, 1.02f}, outTime).Eased(AnimationOutEaseType());
            });
            break;
        }
    }
    // These fixed times, not the tweens, decide when the dialog counts as in or out, so one
    // without a rect still opens and closes.
    inSequence.At(inTime, [this] { InAnimationEnded(); });
    outSequence.At(outTime, [this] { OutAnimationEnded(); });
}

void BaseDialog::RequestShow() {
    if (DialogMgr* mgr = DialogMgr::Instance.Get()) mgr->DialogShowRequested(*this);
}

void BaseDialog::DialogMgrShow() {
    OnShow();
    SetPosition(hidingPosition);
    Object().GetTransform().SetAsLastSibling();
    inSequence.Restart();
    isActive = true;
}

void BaseDialog::Hide(bool immediate) {
    // Once closed, the dialog is on its way out of the scene: closing it again would make the
    // manager take a second dialog from its queue while another is shown.
    if (closed) return;
    backButtonHideAvailable = false;
    OnHide();
    // Otherwise a dialog hidden while coming in would still reach InAnimationEnded, which would
    // make its controls and the back key work again on the way out.
    inSequence.Kill();
    outSequence.Restart();
    // Completing runs OutAnimationEnded inside this call, so the manager's close handling, and the
    // showing of the next waiting dialog, happen before Hide returns.
    if (immediate) outSequence.Complete();
}

void BaseDialog::ShowImmediatelyIfShowing() {
    if (isActive && inSequence.IsPlaying()) inSequence.Complete();
}

void BaseDialog::OnDialogBackgroundClicked() {
    if (backButtonHideAvailable && HidesOnBackClicked()) Hide(false);
}

void BaseDialog::InAnimationStarted() {
    // Moving and scaling types need full alpha from the start, since none of their steps raises
    // it; a fade starts at 0 and its own step raises it.
    if (type != DialogAnimationType::FADE) {
        SetPosition(hidingPosition);
        group->SetAlpha(1);
    } else {
        group->SetAlpha(0);
    }
    // While it comes in it shields what lies behind it, but its own controls do not respond.
    group->SetBlocksTouches(true);
    group->SetInteractable(false);
}

void BaseDialog::InAnimationEnded() {
    group->SetInteractable(true);
    backButtonHideAvailable = true;
}

void BaseDialog::OutAnimationStarted() {
    group->SetInteractable(false);
    group->SetBlocksTouches(false);
}

void BaseDialog::OutAnimationEnded() {
    // Set before the manager is told, because its close handling can run other dialogs' hooks, and
    // a Hide that reaches this dialog from there must do nothing.
    closed = true;
    group->SetBlocksTouches(false);
    if (DialogMgr* mgr = DialogMgr::Instance.Get()) mgr->OnDialogClosed(*this);
    // OnDestroy reads this flag; once false, the destruction that follows a close is not reported
    // as the loss of a shown dialog.
    isActive = false;
}

void BaseDialog::OnFrame() {
    if (backButtonHideAvailable && Input::Current().BackPressed() && HidesOnBackClicked()) Hide(false);
}

void BaseDialog::OnDestroy() {
    inSequence.Kill();
    outSequence.Kill();
    // A dialog destroyed while it is shown (rather than closed) must not leave the manager
    // waiting for a close that never comes.
    if (isActive)
        if (DialogMgr* mgr = DialogMgr::Instance.Get()) mgr->OnDialogDestroyed(*this);
    isActive = false;
}
