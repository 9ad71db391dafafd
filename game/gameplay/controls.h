#pragma once
// The player's pointer: three per-frame flags and a position that steering and buttons read,
// swipe detection with a listener list, and queries of what lies under the pointer. The mouse
// steers on a desktop (Windows, macOS, a Linux desktop), the first touch on a phone.

#include "game/core/scene_singleton.h"
#include "platform/core/vec.h"
#include "platform/event/event.h"
#include "platform/physics/collider.h"

class SceneObject;

enum class SwipeDirection { LEFT = 0, UP = 1, RIGHT = 2, DOWN = 3 };

/// One swipe: where the press began and where it ended (screen pixels) and its direction.
struct Swipe {
    Vec2 start{};
    Vec2 end{};
    SwipeDirection Direction = SwipeDirection::LEFT;
};

/// The result of a 2D point query: the collider under the point, or none.
struct RaycastHit2D {
    Ref<Collider> collider;
    /// The world point that was asked about.
    Vec2 point{};
    explicit operator bool() const { return static_cast<bool>(collider); }
};

class Controls : public SceneSingleton<Controls> {
  public:
    /// While true the per-frame work does nothing and the flags keep their last values.
    bool InputLocked = false;
    /// A press began this frame.
    bool TouchDown = false;
    /// A press ended this frame.
    bool TouchUp = false;
    /// From the frame of the press until its release is processed.
    bool IsDragging = false;
    /// Swipe listeners; called with the one shared swipe record.
    Event<Controls, const Swipe&> onSwipe;

  private:
    RaycastHit2D hit;
    RaycastHit2D hit2;
    bool touching = false;
    Vec2 touchPos{};
    Swipe swipe;
    Vec2 tmp{};
    Vec2 firstPressPos{};
    Vec2 secondPressPos{};

  public:
    /// Screen pixels from the bottom-left corner: the mouse on a desktop, elsewhere the first
    /// touch, or (0, 0) while no finger touches the screen.
    static Vec2 TouchPosition();
    /// More than one touch is active.
    static bool Multitouch();

    void OnCreate() override;
    /// Recomputes the flags (unless InputLocked), then checks for a swipe.
    void OnFrame() override;

    /// Empties onSwipe.
    void ClearOnSwipeListeners() { onSwipe.Clear(); }
    /// The collider at the world point touchPos, seen along the main camera (along +z without
    /// one); also kept as the last hit. None without a physics world.
    RaycastHit2D Raycast(Vec2 touchPos);
    /// While a press is under way: the object whose collider a 100-unit ray from the main camera
    /// through the mouse position hits first (its name is logged), else none.
    SceneObject* Raycast3D();
    /// The 3D query hits object (by identity).
    bool Is3DObjectClicked(const SceneObject& object);
    /// The 3D query hits any object.
    bool IsAny3DObjectClicked();
    /// While pressing or dragging: whether the pointer, or with several touches any of them,
    /// lies over object's collider in the 2D query. The flag has no effect.
    bool IsObjectClicked(const SceneObject& object, bool flag);

    /// The last swipe's record (shared, overwritten by the next swipe).
    const Swipe& LastSwipe() const { return swipe; }
    /// Whether the last single-pointer 2D query hit the object asked about.
    bool Touching() const { return touching; }

  private:
    void UpdateFlags();
    void CheckSwipe();
    /// The collider the 3D query hits, or nullptr.
    Collider* PointerHit3D() const;
    /// A window position (top-left origin, y down) as screen pixels (bottom-left origin).
    static Vec2 ToScreen(Vec2 window);
    /// A screen position as a world point through the main camera (screen depth 0).
    static bool ToWorld(Vec2 screen, Vec2& world);
};
