/*
 * Shifts a strip of equally wide pages under a viewport by writing the content rect's anchored x;
 * page i rests at -i times the page width. A drag writes that offset directly, and its release
 * picks a page and hands it to GoToPage, which starts a tween. ArrangePages runs every late frame
 * and puts the strip at its resting place, but leaves the offset alone while a drag or a snap is
 * in control. The content is looked up anew at each use, and without it there are no pages.
 */
#include "platform/ui/snap_pager.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene_object.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"

namespace {
// The velocity at release is read over this much of the drag's end.
constexpr double kVelocityWindow = 0.1;

RectTransform* RectOf(SceneObject* o) {
    return o ? dynamic_cast<RectTransform*>(&o->GetTransform()) : nullptr;
}
}  // namespace

void SnapPager::SetContent(RectTransform* rect) {
    content = rect ? &rect->Object() : nullptr;
    // Arranging comes first because it pulls page back into the new content's range, so the jump
    // below lands on a page that exists. It may raise OnPageChanged.
    ArrangePages();
    SnapTo(page, false);
}

RectTransform* SnapPager::Content() const {
    return RectOf(content.Get());
}

int SnapPager::PageCount() const {
    RectTransform* c = Content();
    return c ? c->ChildCount() : 0;
}

float SnapPager::PageWidth() const {
    auto* own = dynamic_cast<RectTransform*>(&GetTransform());
    return own ? own->LocalRect().size.x : 0;
}

void SnapPager::ArrangePages() {
    RectTransform* c = Content();
    if (c == nullptr) return;
    const float w = PageWidth();
    const int count = c->ChildCount();
    // Anchor and pivot both sit on the left edge, so anchored x is simply the distance between the
    // left edges of content and viewport. Vertically the anchors stretch over the full height.
    c->SetAnchors({0, 0}, {0, 1});
    c->SetPivot({0, 0.5f});
    c->SetSizeDelta({w * static_cast<float>(count), 0});
    for (int i = 0; i < count; ++i) {
        auto* p = dynamic_cast<RectTransform*>(c->GetChild(i));
        // A child without a rect is not placed but still counts as a page and leaves its slot
        // empty.
        if (p == nullptr) continue;
        p->SetAnchors({0, 0}, {0, 1});
        p->SetPivot({0, 0.5f});
        p->SetSizeDelta({w, 0});
        p->SetAnchoredPosition({w * static_cast<float>(i), 0});
    }
    // Happens when pages were removed. With none left, page keeps its value. The event goes out
    // before the offset is set, and page and snap are read afterwards, so a page chosen by a
    // handler counts.
    if (count > 0 && page >= count) {
        page = count - 1;
        OnPageChanged.Raise(page);
    }
    // Setting the offset again each frame keeps the page in view when the viewport is resized: for
    // page 2, a width going from 1080 to 1200 moves the offset from -2160 to -2400.
    if (!dragging && !snap.IsPlaying())
        SetOffset(-w * static_cast<float>(std::clamp(page, 0, std::max(count - 1, 0))));
}

void SnapPager::OnLateFrame() {
    ArrangePages();
}

void SnapPager::OnDisable() {
    dragging = false;
    snap.Kill();
}

float SnapPager::ScrollPosition() const {
    RectTransform* c = Content();
    const float w = PageWidth();
    return c && w > 0 ? -c->AnchoredPosition().x / w : 0;
}

void SnapPager::SetOffset(float x) {
    if (RectTransform* c = Content()) c->SetAnchoredPosition({x, c->AnchoredPosition().y});
}

void SnapPager::GoToPage(int index, bool animate) {
    const int count = PageCount();
    if (count == 0) return;
    index = std::clamp(index, 0, count - 1);
    const bool changed = index != page;
    // page is stored and the snap started before the event is raised, so handlers see the new
    // state. Going to the current page still snaps, which brings the content back after a short
    // drag, but raises nothing.
    page = index;
    SnapTo(index, animate);
    if (changed) OnPageChanged.Raise(page);
}

void SnapPager::SnapTo(int index, bool animate) {
    snap.Kill();
    const float target = -PageWidth() * static_cast<float>(index);
    if (!animate || snapDuration <= 0) {
        SetOffset(target);
        return;
    }
    // The closures hold their own copy of the reference and look the rect up at each step, doing
    // nothing when there is none. The target is fixed at the start; if the width changes
    // meanwhile, ArrangePages corrects the offset once the snap is over.
    Ref<SceneObject> c = content;
    snap = CurrentTweens()
               .To([c] { return RectOf(c.Get()) ? RectOf(c.Get())->AnchoredPosition().x : 0.0f; },
                   [c](float x) {
                       if (RectTransform* r = RectOf(c.Get()))
                           r->SetAnchoredPosition({x, r->AnchoredPosition().y});
                   },
                   target, snapDuration)
               .Label(this)
               .LinkTo(*this);
}

bool SnapPager::TakesPointer(PointerKind kind) const {
    // A drag under way is followed to its end even if the pager stops being interactable,
    // otherwise dragging would stay set and block ArrangePages.
    return (kind == PointerKind::DragBegin || kind == PointerKind::Drag || kind == PointerKind::DragEnd) &&
           (dragging || InteractableHere(*this, interactable));
}

void SnapPager::OnPointer(const PointerEvent& e) {
    auto* own = dynamic_cast<RectTransform*>(&GetTransform());
    RectTransform* c = Content();
    if (own == nullptr || c == nullptr) return;
    // Pointer x in the viewport's own units.
    const float scale = std::abs(own->CanvasScale().x) > 0 ? std::abs(own->CanvasScale().x) : 1;
    const float x = e.CanvasPosition(*own).x / scale;
    const float w = PageWidth();
    const int count = PageCount();
    switch (e.kind) {
        case PointerKind::DragBegin: {
            snap.Kill();
            dragging = true;
            dragStartPage = page;
            // Takes off the distance moved since the press, so the first Drag does not jump.
            // Content at -1080, pressed at 500, begun at 480: the start is -1060, and a Drag at
            // 480 gives -1060 - 20 = -1080 again.
            dragStartOffset = c->AnchoredPosition().x - (x - e.CanvasPressPosition(*own).x / scale);
            samples.clear();
            samples.push_back({e.time, x});
            break;
        }
        case PointerKind::Drag: {
            if (!dragging) return;
            // A quarter page of give past either end.
            const float lo = -w * static_cast<float>(std::max(count - 1, 0)) - w * 0.25f;
            // With three pages 1000 wide the offset stays between -2250 and 250.
            SetOffset(
                std::clamp(dragStartOffset + (x - e.CanvasPressPosition(*own).x / scale), lo, w * 0.25f));
            samples.push_back({e.time, x});
            while (samples.size() > 2 && samples.front().time < e.time - kVelocityWindow) samples.pop_front();
            break;
        }
        case PointerKind::DragEnd: {
            if (!dragging) return;
            dragging = false;
            float velocity = 0;
            // Time at rest before the release counts too: 200 units over 0.1 s is 2000 per second,
            // but after another 0.4 s without moving it is 400, below the default flick speed.
            if (!samples.empty() && e.time - samples.front().time > 1e-6)
                velocity = (x - samples.front().x) / static_cast<float>(e.time - samples.front().time);
            samples.clear();
            // An offset of -1700 with pages 1000 wide rounds 1.7 to page 2. Results outside the
            // pages, here or from a flick, are clamped by GoToPage.
            int target = w > 0 ? static_cast<int>(std::lround(-c->AnchoredPosition().x / w)) : page;
            // A flick counts from the page where the drag began, not the nearest one, so a long
            // fast drag still moves one page. Leftward motion is negative and leads to the next
            // page. A cancelled drag settles on the nearest.
            if (!e.cancelled && std::abs(velocity) >= flickSpeed)
                target = dragStartPage + (velocity < 0 ? 1 : -1);
            GoToPage(target, true);
            break;
        }
        default:
            break;
    }
}
