#pragma once
// The base of every dialog: a full-screen panel on the dialog canvas, made from a template by
// DialogMgr::Create, given its data by the screen's own Initialize, requested with RequestShow,
// animated in when its turn in the manager's queue comes, and animated out and destroyed by the
// manager once hidden. Subclasses change a dialog only through the virtual hooks below; an
// override of an action hook calls the base hook first.
//
// Positions are anchored positions on the dialog canvas (the dialog is stretched over it, so
// (0, 0) is the centre). P(x, y) names a point in percent of the canvas: 0 the left or bottom
// edge, 50 the centre, 100 the right or top edge.

#include <cstdint>

#include "platform/core/vec.h"
#include "platform/scene/component.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween.h"

class CanvasGroup;
class RectTransform;

enum class DialogAnimationType : int32_t {
    FADE = 0,
    MOVE_BOT = 1,
    INSTANT_AND_SCALE = 2,
    MOVE_FROM_LEFT = 3,
    MOVE_FROM_TOP = 4,
};

class BaseDialog : public Component {
  public:
    ~BaseDialog() override = default;

    /// The canvas group and rect of the dialog's own root (null before its creation set-up).
    CanvasGroup* canvasGroup() const { return group; }
    RectTransform* thisRectTransform() const { return rect; }
    /// True from DialogMgrShow until the out animation has ended.
    bool IsActive() const { return isActive; }

    /// Asks the dialog manager to show this dialog, at once or when its turn in the queue comes.
    void RequestShow();
    /// Called only by the manager, once the dialog is active: starts the in animation.
    void DialogMgrShow();
    /// Closes the dialog with its out animation; immediate runs the whole out animation (and the
    /// manager's close handling) before it returns. Does nothing once the dialog has closed.
    void Hide(bool immediate);
    /// While the in animation plays, completes it now (its remaining callbacks run).
    void ShowImmediatelyIfShowing();
    /// A touch on the dimmed background: closes the dialog when it has finished coming in and
    /// HidesOnBackClicked().
    void OnDialogBackgroundClicked();

    /// Called by the manager just before it activates the dialog.
    virtual void OnBeforeActivation() {}
    /// Whether the dimmed background shows behind this dialog.
    virtual bool ShowDialogBackground() { return true; }
    /// Whether the back key and background touches close this dialog.
    virtual bool HidesOnBackClicked() { return false; }

    /// Creation-time set-up (runs inside DialogMgr::Create, before the screen's Initialize).
    void OnCreate() override;
    /// The back key.
    void OnFrame() override;
    /// Stops both timelines without running their remaining callbacks.
    void OnDestroy() override;

    /// Where the dialog sits when shown and before it comes in (anchored positions).
    Vec3 ShowingPosition() const { return showingPosition; }
    Vec3 HidingPosition() const { return hidingPosition; }
    bool BackButtonHideAvailable() const { return backButtonHideAvailable; }

  protected:
    BaseDialog() = default;

    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnAwake() {}
    virtual void InAnimationStarted();
    virtual void InAnimationEnded();
    virtual void OutAnimationStarted();
    virtual void OutAnimationEnded();
    virtual DialogAnimationType GetAnimationType() { return DialogAnimationType::FADE; }
    /// Seconds; read once, at creation.
    virtual float AnimationInTime() { return 0.2f; }
    virtual float AnimationOutTime() { return 0.2f; }
    virtual Ease AnimationInEaseType() { return Ease::OutExpo; }
    virtual Ease AnimationOutEaseType() { return Ease::InExpo; }

    /// The anchored position of P(xPercent, yPercent) on the dialog canvas.
    static Vec3 CanvasPoint(float xPercent, float yPercent);

    Sequence inSequence;
    Sequence outSequence;
    Vec3 showingPosition{};
    Vec3 hidingPosition{};
    bool backButtonHideAvailable = false;

  private:
    void SetPosition(Vec3 p);
    void BuildTimelines(float inTime, float outTime, Vec3 outTarget);

    CanvasGroup* group = nullptr;
    RectTransform* rect = nullptr;
    DialogAnimationType type = DialogAnimationType::FADE;
    bool isActive = false;
    bool closed = false;
};
