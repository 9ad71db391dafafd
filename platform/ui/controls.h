#pragma once
// The standard interface controls: a button, a toggle, a slider and a pointer trigger. Each is
// a component on an element's object, taking pointer events from UiSystem; put an Image (a
// touch target) on the same object or below it so touches can reach it.

#include <functional>
#include <vector>

#include "platform/event/event.h"
#include "platform/scene/component.h"
#include "platform/ui/pointer.h"

class Graphic;
class RectTransform;

/// Whether a control on object responds: its own flag and every canvas group above it.
bool InteractableHere(const Component& control, bool ownFlag);

class Button : public Component, public PointerReceiver {
  public:
    /// Raised by a click while the button is interactable.
    Event<Button> OnClicked;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    /// Interactable, and so is every canvas group above it.
    bool IsInteractable() const { return InteractableHere(*this, interactable); }
    /// A pointer pressed on it is held down (wherever it is now).
    bool Held() const { return held; }
    /// A pointer is over it.
    bool Hovered() const { return hovered > 0; }

    bool TakesPointer(PointerKind kind) const override;
    void OnPointer(const PointerEvent& event) override;
    void OnDisable() override;

  private:
    bool interactable = true;
    bool held = false;
    int hovered = 0;
};

class Toggle : public Component, public PointerReceiver {
  public:
    /// Raised with the new state whenever it changes (by a click or by SetOn).
    Event<Toggle, bool> OnToggled;

    bool IsOn() const { return on; }
    /// notify false changes the state without the event (restoring a saved setting).
    void SetOn(bool value, bool notify = true);
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    bool IsInteractable() const { return InteractableHere(*this, interactable); }
    /// A graphic enabled while the toggle is on and disabled while off (a check mark).
    void SetIndicator(Graphic* graphic);

    bool TakesPointer(PointerKind kind) const override;
    void OnPointer(const PointerEvent& event) override;

  private:
    void ShowState();
    bool on = false;
    bool interactable = true;
    Ref<Graphic> indicator;
};

class Slider : public Component, public PointerReceiver {
  public:
    /// Raised with the new value whenever it changes.
    Event<Slider, float> OnValueChanged;

    /// 0..1.
    float Value() const { return value; }
    /// Clamped to 0..1; NaN is ignored.
    void SetValue(float v, bool notify = true);
    /// The fill grows from the left: its anchors span 0..value of the slider's width (and its
    /// size delta and position along x are zeroed).
    void SetFillRect(RectTransform* fill);
    /// Interactable sliders follow a press and a drag across their rect; others only show.
    bool Interactable() const { return interactable; }
    void SetInteractable(bool v) { interactable = v; }
    bool IsInteractable() const { return InteractableHere(*this, interactable); }

    bool TakesPointer(PointerKind kind) const override;
    void OnPointer(const PointerEvent& event) override;

  private:
    void ApplyFill();
    float value = 0;
    bool interactable = true;
    Ref<SceneObject> fillObject;
};

/// Hands pointer events to the functions added for them, in the order they were added. It
/// takes exactly the kinds it has entries for; others pass on up the tree.
class PointerTrigger : public Component, public PointerReceiver {
  public:
    using Handler = std::function<void(const PointerEvent&)>;
    void Add(PointerKind kind, Handler handler);
    void RemoveAll(PointerKind kind);

    bool TakesPointer(PointerKind kind) const override;
    void OnPointer(const PointerEvent& event) override;

  private:
    struct Entry {
        PointerKind kind;
        Handler handler;
    };
    std::vector<Entry> entries;
};
