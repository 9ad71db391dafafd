/*
 * Turns mouse and touch state into pointer events for interface components, and lays out the
 * canvases once a frame. Dispatch runs each pointer through Update, which hit tests and sends
 * exits, enters and drags, and then through Press or Release, which rely on the target Update has
 * just stored. Events reach components through Send, and which component gets one is settled by
 * climbing from the hit object towards the root. Hit testing and layout both start from the list
 * Canvases builds. The installed systems form a linked chain, so that the one belonging to the
 * current engine can be looked up.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include "platform/device/screen.h"
#include "platform/engine/scene_manager.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {
UiSystem* installed = nullptr;

// Null for a component that is missing, not live, disabled or no PointerReceiver, so callers need
// only one test.
PointerReceiver* AsReceiver(Component* c) {
    return c != nullptr && c->IsLiveAndEnabled() ? dynamic_cast<PointerReceiver*>(c) : nullptr;
}

/// The nearest receiver taking kind on object or above it.
Component* Bubble(SceneObject* object, PointerKind kind) {
    // The climb starts at the object itself and passes through plain transforms too. An object
    // about to be destroyed is skipped, but its ancestors are still asked.
    for (Transform* t = object ? &object->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
        for (const auto& c : t->Object().Components()) {
            PointerReceiver* r = AsReceiver(c.get());
            if (r != nullptr && !t->Object().DestroyPending() && r->TakesPointer(kind)) return c.get();
        }
    }
    return nullptr;
}

/// Every receiver of enter or exit on object and above it, the outermost first.
void HoverChain(SceneObject* object, std::vector<Component*>& out) {
    out.clear();
    for (Transform* t = object ? &object->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
        if (t->Object().DestroyPending()) continue;
        for (const auto& c : t->Object().Components()) {
            PointerReceiver* r = AsReceiver(c.get());
            if (r != nullptr && (r->TakesPointer(PointerKind::Enter) || r->TakesPointer(PointerKind::Exit)))
                out.push_back(c.get());
        }
    }
    std::reverse(out.begin(), out.end());
}

// A canvas whose parent has a RectTransform is nested: the walk from the root canvas above reaches
// it, so listing it as well would visit its elements twice.
bool IsRootCanvas(const Canvas& c) {
    const RectTransform* rect = c.Rect();
    return rect != nullptr && dynamic_cast<const RectTransform*>(rect->Parent()) == nullptr;
}

/// The topmost graphic hit in the subtree of t, children before their parent and later
/// siblings before earlier ones.
Graphic* HitIn(const Transform& t, Vec2 point) {
    // point is in the canvas's own units, the space CanvasRect is in. An inactive object or one
    // about to be destroyed hides its whole subtree.
    const SceneObject& object = t.Object();
    if (!object.LiveInTree() || object.DestroyPending()) return nullptr;
    const RectTransform* rect = dynamic_cast<const RectTransform*>(&t);
    for (const auto& c : object.Components()) {
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->Enabled() && !g->BlocksTouches())
            return nullptr;
        // What a clip hides cannot be touched either (the pages of a pager out of view).
        if (auto* clip = dynamic_cast<const RectClip*>(c.get());
            clip && clip->Enabled() && rect && !rect->CanvasRect().Contains(point))
            return nullptr;
    }
    const auto& children = t.Children();
    // Children are tried before this object's own rect is looked at, so a child sticking out of
    // its parent can still be hit there unless a RectClip cuts it off.
    for (size_t i = children.size(); i-- > 0;)
        if (Graphic* hit = HitIn(*children[i], point)) return hit;
    // An object without a rect cannot be hit itself, though its children above had their chance.
    if (rect == nullptr) return nullptr;
    const auto& components = object.Components();
    for (size_t i = components.size(); i-- > 0;) {
        auto* g = dynamic_cast<Graphic*>(components[i].get());
        if (g && g->Enabled() && g->TouchTarget() && rect->CanvasRect().Contains(point)) return g;
    }
    return nullptr;
}

// Visits parents before children and counts each live object, with or without a rect. An inactive
// object adds 0 and its subtree is not entered. The results of LayoutVersion and Layout are
// dropped because the calls are made only to bring the layout up to date.
int LayOutTree(const Transform& t) {
    if (!t.Object().LiveInTree()) return 0;
    int visited = 1;
    if (auto* rect = dynamic_cast<const RectTransform*>(&t)) rect->LayoutVersion();
    for (const auto& c : t.Object().Components())
        if (auto* text = dynamic_cast<const Text*>(c.get()); text && text->Enabled()) text->Layout();
    for (const Transform* child : t.Children()) visited += LayOutTree(*child);
    return visited;
}
}  // namespace

Vec2 PointerEvent::CanvasPosition(const RectTransform& rect) const {
    const Canvas* c = rect.RootCanvas();
    // Without a root canvas there is nothing to convert by, so the position comes back in screen
    // pixels.
    return c ? c->ScreenToCanvas(position) : position;
}

Vec2 PointerEvent::CanvasPressPosition(const RectTransform& rect) const {
    const Canvas* c = rect.RootCanvas();
    return c ? c->ScreenToCanvas(pressPosition) : pressPosition;
}

// What is remembered of one mouse or finger between dispatches. The three receivers are picked at
// the press and kept until the release, wherever the pointer goes meanwhile. overInterface is
// refreshed by every Update, while pressOnInterface keeps the answer from the moment of the press
// and counts only while down is set.
struct UiSystem::Pointer {
    int64_t id = kMousePointer;
    Vec2 position{};
    Vec2 previous{};
    Vec2 pressPosition{};
    Ref<SceneObject> over;
    std::vector<Ref<Component>> hovered;  // receivers entered, outermost first
    Ref<Component> pressReceiver, clickReceiver, dragReceiver;
    bool down = false;
    bool dragging = false;
    bool clickEligible = false;
    bool overInterface = false;
    bool pressOnInterface = false;
    bool seen = false;
};

UiSystem::UiSystem(Engine& e) : engine(&e), previous(installed) {
    installed = this;
    dispatchSlot = engine->Attach(FramePhase::TouchDispatch,
                                  [this] { Dispatch(Input::Current(), Time::RealTimePrecise()); });
    layoutSlot = engine->Attach(FramePhase::UiLayout, [this] { LayOut(); });
}

// Systems may be destroyed in any order: the newest hands its place back to the one before it, and
// one further down is cut out of the chain by relinking its successor.
UiSystem::~UiSystem() {
    engine->Detach(dispatchSlot);
    engine->Detach(layoutSlot);
    if (installed == this) {
        installed = previous;
    } else {
        for (UiSystem* s = installed; s != nullptr; s = s->previous)
            if (s->previous == this) s->previous = previous;
    }
}

UiSystem* UiSystem::Current() {
    const Engine* now = Engine::CurrentOrNull();
    // The chain is searched from the newest system, so with two on the same engine the later one
    // answers.
    for (UiSystem* s = installed; s != nullptr; s = s->previous)
        if (s->engine == now) return s;
    return nullptr;
}

std::unique_ptr<UiSystem> InstallUi(Engine& engine) {
    return std::make_unique<UiSystem>(engine);
}

float UiSystem::DragThreshold() {
    // About a millimetre and a half on a phone: a centieth of the screen's shorter side.
    return std::max(4.0f, 0.01f * static_cast<float>(std::min(Screen::Width(), Screen::Height())));
}

std::vector<Canvas*> UiSystem::Canvases() const {
    std::vector<Canvas*> out;
    auto collect = [&](Scene& scene) {
        scene.Each<Canvas>([&](Canvas& c) {
            if (c.IsLiveAndEnabled() && !c.Object().DestroyPending() && IsRootCanvas(c)) out.push_back(&c);
        });
    };
    SceneManager& scenes = engine->Scenes();
    collect(scenes.Active());
    // The active scene may be the persistent one, and collecting it twice would list its canvases
    // twice.
    if (&scenes.Persistent() != &scenes.Active()) collect(scenes.Persistent());
    // Lowest sort order first, and equal orders by serial, so orders 5, 0, 0 with serials 1, 2, 3
    // come out as serials 2, 3, 1.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->SortOrder() != b->SortOrder() ? a->SortOrder() < b->SortOrder() : a->Serial() < b->Serial();
    });
    return out;
}

Graphic* UiSystem::HitTest(Vec2 screenPoint) const {
    const std::vector<Canvas*> canvases = Canvases();
    // Backwards through the drawing order, so the canvas drawn last is asked first. The point is
    // converted for each canvas separately.
    for (size_t i = canvases.size(); i-- > 0;) {
        const Canvas& c = *canvases[i];
        if (Graphic* hit = HitIn(*c.Rect(), c.ScreenToCanvas(screenPoint))) return hit;
    }
    return nullptr;
}

int UiSystem::LayOut() {
    int visited = 0;
    for (Canvas* c : Canvases()) visited += LayOutTree(*c->Rect());
    return visited;
}

UiSystem::Pointer* UiSystem::Find(int64_t id) {
    for (auto& p : pointers)
        if (p->id == id) return p.get();
    return nullptr;
}

bool UiSystem::IsPointerOverInterface(int64_t id) const {
    for (const auto& p : pointers)
        if (p->id == id) return p->overInterface;
    return false;
}

bool UiSystem::IsPressOnInterface(int64_t id) const {
    for (const auto& p : pointers)
        if (p->id == id) return p->down && p->pressOnInterface;
    return false;
}

bool UiSystem::AnyPointerOnInterface() const {
    for (const auto& p : pointers)
        if (p->overInterface || (p->down && p->pressOnInterface)) return true;
    return false;
}

void UiSystem::Send(Component* receiver, PointerKind kind, const Pointer& p, double now, bool cancelled) {
    // Checked at every send, because a handler called earlier in the same dispatch may have
    // disabled the receiver or marked its object for destruction.
    PointerReceiver* r = AsReceiver(receiver);
    if (r == nullptr || receiver->Object().DestroyPending()) return;
    PointerEvent e;
    e.kind = kind;
    e.pointerId = p.id;
    e.position = p.position;
    e.pressPosition = p.pressPosition;
    e.delta = p.position - p.previous;
    e.time = now;
    e.over = p.over.Get();
    e.cancelled = cancelled;
    r->OnPointer(e);
}

// Finds what is under the pointer and sends the exits and enters that follow from it.
void UiSystem::Update(Pointer& p, Vec2 position, bool present, double now) {
    // The old position has to be saved before it is overwritten: Send takes delta from the two,
    // and the drag test below compares them.
    p.previous = p.position;
    p.position = position;
    Graphic* hit = present ? HitTest(position) : nullptr;
    p.over = hit ? &hit->Object() : nullptr;
    p.overInterface = hit != nullptr;

    std::vector<Component*> chain;
    HoverChain(p.over.Get(), chain);
    // Exits first, the innermost first; then enters, the outermost first.
    std::vector<Ref<Component>> kept;
    // Moving from button A to button B in the same panel turns hovered from panel, A into panel,
    // B. A gets Exit, B gets Enter, and the panel, being in both chains, hears nothing.
    for (size_t i = p.hovered.size(); i-- > 0;) {
        Component* c = p.hovered[i].Get();
        if (c == nullptr) continue;
        if (std::find(chain.begin(), chain.end(), c) == chain.end()) {
            // A receiver disabled while hovered also ends up here, since the chain no longer holds
            // it. Send then drops the event, so it is forgotten without an Exit.
            Send(c, PointerKind::Exit, p, now);
        } else {
            kept.push_back(p.hovered[i]);
        }
    }
    std::reverse(kept.begin(), kept.end());
    for (Component* c : chain) {
        const bool was =
            std::any_of(kept.begin(), kept.end(), [c](const Ref<Component>& k) { return k.Get() == c; });
        if (was) continue;
        kept.emplace_back(c);
        Send(c, PointerKind::Enter, p, now);
    }
    p.hovered = std::move(kept);

    // The distance is the straight line from the press, not the path travelled. Starting a drag
    // rules out the click for good, even if the pointer returns. Without a drag receiver no drag
    // starts, so a press may wander and still click if released over its click receiver.
    if (p.down && !p.dragging && p.dragReceiver &&
        (p.position - p.pressPosition).Length() >= DragThreshold()) {
        p.dragging = true;
        p.clickEligible = false;
        Send(p.dragReceiver.Get(), PointerKind::DragBegin, p, now);
    }
    // The movement that crosses the threshold sends DragBegin and then Drag in the same dispatch.
    if (p.dragging && p.position != p.previous) Send(p.dragReceiver.Get(), PointerKind::Drag, p, now);
}

void UiSystem::Press(Pointer& p, double now) {
    p.down = true;
    p.dragging = false;
    p.pressPosition = p.position;
    p.pressOnInterface = p.overInterface;
    SceneObject* over = p.over.Get();
    // Each kind climbs on its own, so the three may be different components: for a button inside a
    // pager, the button can take Down and Click while the pager takes DragBegin.
    p.pressReceiver = Bubble(over, PointerKind::Down);
    p.clickReceiver = Bubble(over, PointerKind::Click);
    p.dragReceiver = Bubble(over, PointerKind::DragBegin);
    p.clickEligible = static_cast<bool>(p.clickReceiver);
    Send(p.pressReceiver.Get(), PointerKind::Down, p, now);
}

void UiSystem::Release(Pointer& p, double now, bool cancelled) {
    // Makes a second release harmless, which the cleanup at the end of Dispatch counts on for
    // touches that have already ended.
    if (!p.down) return;
    // Cleared before any event goes out, so a handler asking IsPressOnInterface already finds the
    // press over. The events follow in the order Up, Click, DragEnd.
    p.down = false;
    Send(p.pressReceiver.Get(), PointerKind::Up, p, now, cancelled);
    // A click needs the release over the receiver that was pressed.
    if (!cancelled && p.clickEligible && p.clickReceiver &&
        Bubble(p.over.Get(), PointerKind::Click) == p.clickReceiver.Get())
        Send(p.clickReceiver.Get(), PointerKind::Click, p, now);
    if (p.dragging) Send(p.dragReceiver.Get(), PointerKind::DragEnd, p, now, cancelled);
    p.dragging = false;
    p.clickEligible = false;
    p.pressReceiver.Reset();
    p.clickReceiver.Reset();
    p.dragReceiver.Reset();
}

void UiSystem::Leave(Pointer& p, double now) {
    for (size_t i = p.hovered.size(); i-- > 0;)
        if (Component* c = p.hovered[i].Get()) Send(c, PointerKind::Exit, p, now);
    p.hovered.clear();
    p.over.Reset();
    p.overInterface = false;
}

void UiSystem::Dispatch(const Input& input, double now) {
    for (auto& p : pointers) p->seen = false;

    // The mouse: present once it moved or pressed.
    const Vec2 mouse = input.MousePosition();
    if (!mouseSeen && (mouse != lastMouse || input.MouseWentDown() || input.MouseHeld())) mouseSeen = true;
    lastMouse = mouse;
    if (mouseSeen) {
        Pointer* p = Find(kMousePointer);
        if (p == nullptr) {
            pointers.push_back(std::make_unique<Pointer>());
            p = pointers.back().get();
            p->id = kMousePointer;
            // Both positions start at the current one, so the first event does not report a jump
            // from the origin as its delta.
            p->position = p->previous = mouse;
        }
        p->seen = true;
        // Update comes before Press and Release because both read the target it finds: Press to
        // choose receivers, Release to decide on the click.
        Update(*p, mouse, true, now);
        if (input.MouseWentDown() && !p->down) Press(*p, now);
        // The second condition ends a press whose button is no longer held though no release was
        // reported. A press and release within one frame runs Press and then Release, so it can
        // still click.
        if (input.MouseWentUp() || (p->down && !input.MouseHeld() && !input.MouseWentDown()))
            Release(*p, now, false);
        if (!input.HasFocus()) Leave(*p, now);
    }

    for (const Touch& t : input.Touches()) {
        Pointer* p = Find(t.id);
        if (p == nullptr) {
            if (t.phase != TouchPhase::Began) continue;  // began before the interface was installed
            pointers.push_back(std::make_unique<Pointer>());
            p = pointers.back().get();
            p->id = t.id;
            p->position = p->previous = t.position;
        }
        p->seen = true;
        // Runs for the final phase too, so the last movement reaches the drag receiver and the
        // click is judged where the finger lifted.
        Update(*p, t.position, true, now);
        if (t.phase == TouchPhase::Began && !p->down) Press(*p, now);
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
            Release(*p, now, t.phase == TouchPhase::Cancelled);
            Leave(*p, now);
            p->seen = false;  // gone
        }
    }
    // Pointers whose touch is gone without an end (and the mouse, never) are let go.
    for (auto& p : pointers) {
        if (p->seen || p->id == kMousePointer) continue;
        // Released as cancelled, so the press receiver gets its Up but no Click follows.
        Release(*p, now, true);
        Leave(*p, now);
    }
    // Erased only after the loops, which hold references into the list. From here on, queries for
    // an ended touch's id answer false.
    std::erase_if(pointers,
                  [](const std::unique_ptr<Pointer>& p) { return !p->seen && p->id != kMousePointer; });
}
