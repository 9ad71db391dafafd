#pragma once
// What touches and the mouse tell interface elements. A component that wants them also derives
// from PointerReceiver; the dispatcher (UiSystem) finds the topmost element under the pointer
// and hands each event to the nearest receiver that takes it, on that element's object or
// above it, so a label on a button leaves the press to the button.
//
// Enter and Exit go to every receiver whose subtree the pointer comes into or leaves (a touch
// enters as it begins and exits as it ends); Down, then Up to the receiver that took Down wherever
// the pointer is (capture); Click only when released over the receiver pressed and not dragged.
// Past the drag distance (UiSystem::DragThreshold, a hundredth of the screen's shorter side) the
// nearest drag receiver gets DragBegin, Drag and DragEnd, and the click is cancelled. A cancelled
// touch is released without a click.

#include <cstdint>

#include "platform/core/vec.h"

class SceneObject;
class RectTransform;

/// The order a press goes through: Enter when the pointer comes over a receiver (a touch comes
/// over it as it begins), Down, DragBegin / Drag once it moved past the drag distance (to the
/// nearest receiver taking drags, which cancels the click), Up to the receiver that took Down
/// wherever the pointer is by then, Click when it is released over the receiver it pressed
/// and did not drag, DragEnd, and Exit when it leaves (a touch leaves as it ends).
enum class PointerKind : uint8_t { Enter, Exit, Down, Up, Click, DragBegin, Drag, DragEnd };

/// The mouse's pointer id; touches use their own ids.
inline constexpr int64_t kMousePointer = -1;

struct PointerEvent {
    PointerKind kind = PointerKind::Down;
    int64_t pointerId = kMousePointer;
    /// Window pixels, origin top left, y down (as Input reports them).
    Vec2 position{};
    Vec2 pressPosition{};
    /// Movement since the previous event of this pointer, window pixels.
    Vec2 delta{};
    /// Real time of the frame, seconds.
    double time = 0;
    /// The object under the pointer now (null when none); valid for the call only.
    SceneObject* over = nullptr;
    /// A touch that was cancelled (focus lost) rather than lifted.
    bool cancelled = false;

    /// position in the canvas units of rect's root canvas (the screen position unchanged when it
    /// is under no canvas).
    Vec2 CanvasPosition(const RectTransform& rect) const;
    Vec2 CanvasPressPosition(const RectTransform& rect) const;
};

class PointerReceiver {
  public:
    virtual ~PointerReceiver() = default;
    /// Whether this receiver wants events of this kind; others pass on up the tree.
    virtual bool TakesPointer(PointerKind kind) const = 0;
    virtual void OnPointer(const PointerEvent& event) = 0;
};
