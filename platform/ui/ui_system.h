#pragma once
// The interface's place in the frame: touches and the mouse dispatched to interface elements in
// the engine's TouchDispatch phase, rects and texts laid out in its UiLayout phase.
//
// Hit testing: root canvases from the highest sort order down; inside a canvas, later siblings
// and children before what they cover (the drawing order reversed). An element is hit when its
// object is active, a Graphic on it is enabled, a touch target and contains the point, and
// every CanvasGroup on it and above it blocks touches (a group that lets touches through
// passes its whole subtree over).
//
// The mouse takes part once it moved or pressed (a phone's mouse never does); every touch is
// a pointer of its own, from the frame it began to the frame it ended.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/lifetime.h"
#include "platform/engine/engine.h"
#include "platform/ui/pointer.h"

class Canvas;
class Component;
class Graphic;
class Input;
class Scene;
class SceneObject;

class UiSystem {
  public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// The system installed on the current engine, or null.
    static UiSystem* Current();

    /// The topmost element hit at a screen point (window pixels), or null.
    Graphic* HitTest(Vec2 screenPoint) const;
    /// The root canvases of both scenes, active and enabled, in drawing order.
    std::vector<Canvas*> Canvases() const;

    /// Whether the pointer was over an element that takes touches at this frame's dispatch.
    bool IsPointerOverInterface(int64_t pointerId = kMousePointer) const;
    /// Whether the pointer is held down and its press began over the interface: a drag that
    /// started on a pager, even once it left the pager, is the interface's and not the game's.
    bool IsPressOnInterface(int64_t pointerId = kMousePointer) const;
    /// Whether any pointer is over the interface or holds a press that began on it.
    bool AnyPointerOnInterface() const;

    /// Screen pixels a press must move before it is a drag.
    static float DragThreshold();

    /// The work of the two phases (the engine calls them; tests may too).
    void Dispatch(const Input& input, double now);
    /// Brings every rect and text under the canvases up to date; returns how many elements it
    /// visited.
    int LayOut();

  private:
    struct Pointer;
    Pointer* Find(int64_t id);
    void Update(Pointer& p, Vec2 position, bool present, double now);
    void Press(Pointer& p, double now);
    void Release(Pointer& p, double now, bool cancelled);
    void Leave(Pointer& p, double now);
    void Send(Component* receiver, PointerKind kind, const Pointer& p, double now, bool cancelled = false);

    Engine* engine;
    std::shared_ptr<EngineContext> context;  // where this system entered itself (engine_context.h)
    PhaseSlot dispatchSlot, layoutSlot;
    std::vector<std::unique_ptr<Pointer>> pointers;
    bool mouseSeen = false;
    Vec2 lastMouse{};
};

/// Installs the interface on the engine: dispatch in TouchDispatch, layout in UiLayout. Make it
/// after Input(engine) and keep it no longer than the engine.
std::unique_ptr<UiSystem> InstallUi(Engine& engine);
