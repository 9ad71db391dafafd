#pragma once
// The game's touch buttons. ButtonBaseEventTrigger takes the pointer events of its object,
// filters them and hands them to its entries; ButtonBase on the same object gives the press
// feedback (the visual shrinks while held) and lets screens enable and disable the button.
//
// The filters: nothing while the touch controls are locked; no press or click on a disabled
// button; a release after the pointer slid off the button is a cancel, not a click; and two
// clicks closer than 200 ms of game time count as one. Presses and clicks also wait while a
// canvas group above the button is not interactable (a dialog coming in or going out). A click is the
// dispatch of a release.

#include <functional>
#include <vector>

#include "platform/core/vec.h"
#include "platform/scene/component.h"
#include "platform/ui/pointer.h"

class Image;
class SceneObject;
class Transform;

class ButtonBaseEventTrigger : public Component, public PointerReceiver {
  public:
    using Callback = std::function<void()>;
    /// Clicks closer than this (milliseconds of game time) count as one.
    static constexpr float CLICK_SPACING_MS = 200;

    /// Set when the pointer leaves the button; the next release is then a cancel.
    bool EventCanceled = false;
    /// Run on a cancelled release.
    std::vector<Callback> pointerUpCanceled;
    /// When false, presses and clicks are ignored.
    bool ButtonEnabled = true;

    /// Adds a callback for pointer down, up (the click), exit or enter. Screens' handlers run
    /// before the button's own feedback for the same event, whenever they were added.
    void Add(PointerKind kind, Callback fn);
    /// Adds the button's own feedback, run after every other entry of its kind.
    void AddFeedback(PointerKind kind, Callback fn);

    bool TakesPointer(PointerKind kind) const override;
    void OnPointer(const PointerEvent& event) override;

  private:
    struct Entry {
        PointerKind kind;
        Callback fn;
        bool feedback;
    };
    void Dispatch(PointerKind kind);
    static bool InputLocked();

    std::vector<Entry> entries;
    float previousClickTime = 0;
};

class ButtonBase : public Component {
  public:
    /// Press feedback on or off.
    bool scaleOnClick = true;
    /// The visual that shrinks while pressed; none: no feedback.
    Ref<SceneObject> gobToScale;
    /// The image ToggleGrey recolours.
    Ref<Image> imageToGrey;

    bool IsDown() const { return isDown; }
    /// Enables or disables the button (its trigger's ButtonEnabled).
    void ButtonEnabled(bool value);
    bool IsButtonEnabled() const;

    void PointerDown();
    void PointerUp();
    /// White when toggle is true, grey (0.5) when false.
    void ToggleGrey(bool toggle);
    ButtonBaseEventTrigger* Trigger() const { return eventTrigger.Get(); }

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    void CanceledRelease();
    Transform* Visual() const;
    Ref<ButtonBaseEventTrigger> eventTrigger;
    bool isDown = false;
};
