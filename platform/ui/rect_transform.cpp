/*
 * Places UI rects in canvas space and caches each result, pulling changes on read instead of
 * pushing them down the tree. Reads of the layout go through Fresh, which first refreshes the
 * parent chain, then compares versions and inputs with those of the last computation and calls
 * Compute when one differs. Compute trusts the parent's cache, so it relies on Fresh having run
 * there first. The caches are mutable and the counters are unlocked globals, so even const reads
 * write shared state and belong on one thread.
 */
#include "platform/ui/rect_transform.h"

#include "platform/ui/canvas.h"
#include "platform/ui/internal/layout_counter.h"

namespace {
// Shared by all rects, so two different layouts never carry the same number. The first one handed
// out is 1, which leaves 0 free to mean "not computed yet".
uint64_t layoutVersions = 0;
uint64_t computeCount = 0;
}  // namespace

uint64_t NextLayoutVersion() {
    return ++layoutVersions;
}

uint64_t RectTransform::ComputeCount() {
    return computeCount;
}

RectTransform::Layout RectTransform::Compute(const RectTransform* parentRect) const {
    ++computeCount;
    const Vec3 s3 = LocalScale();
    const Vec2 scale{s3.x, s3.y};
    Layout out;
    if (parentRect == nullptr && canvas != nullptr) {
        // The canvas's own rect is the screen: no anchors, no offsets, no scale of its own.
        out.size = canvas->Size();
        out.pivotOffset = {-out.size.x * pivot.x, -out.size.y * pivot.y};
        out.canvasMin = {0, 0};
        out.canvasScale = {1, 1};
        return out;
    }
    // Without a parent rect the anchors span nothing, so the size is sizeDelta alone and the pivot
    // sits at anchoredPosition.
    Vec2 parentSize{}, parentMin{}, parentScale{1, 1};
    if (parentRect != nullptr) {
        const Layout& p = parentRect->layout;
        parentSize = p.size;
        parentMin = p.canvasMin;
        parentScale = p.canvasScale;
    }
    // Anchors and the pivot in the parent's own units, from its bottom-left corner.
    const Vec2 lo{parentSize.x * anchorMin.x, parentSize.y * anchorMin.y};
    const Vec2 hi{parentSize.x * anchorMax.x, parentSize.y * anchorMax.y};
    const Vec2 span = hi - lo;
    // Parent 1000 wide, anchors x 0 and 1, sizeDelta -40, pivot 0.5: size is 960, the pivot lands
    // at 500 and the left edge at 500 - 480 = 20. With a scale of 0.5 the edge moves to 500 - 240
    // = 260, while size stays 960 for the children.
    out.size = span + sizeDelta;
    const Vec2 pivotAt = lo + Vec2{span.x * pivot.x, span.y * pivot.y} + anchoredPosition;
    out.pivotOffset = {-out.size.x * pivot.x, -out.size.y * pivot.y};
    // The own scale shrinks or grows the rect about its pivot.
    const Vec2 minInParent = pivotAt + Vec2{out.pivotOffset.x * scale.x, out.pivotOffset.y * scale.y};
    out.canvasMin = parentMin + Vec2{minInParent.x * parentScale.x, minInParent.y * parentScale.y};
    out.canvasScale = {parentScale.x * scale.x, parentScale.y * scale.y};
    return out;
}

const RectTransform::Layout& RectTransform::Fresh() const {
    const Transform* parentNow = Parent();
    if (parentNow != seenParent || version == 0) {
        seenParent = parentNow;
        seenParentRect = dynamic_cast<const RectTransform*>(parentNow);
        seenParentVersion = 0;
    }
    const RectTransform* parentRect = seenParentRect;
    // Parents first (a chain is a few levels deep), so their versions are current.
    const uint64_t parentVersion = parentRect ? (parentRect->Fresh(), parentRect->version) : 0;
    // Only a rect that takes its size from the canvas watches it directly; rects further down
    // notice a resize through the parent's version.
    const uint64_t canvasVersion = (parentRect == nullptr && canvas != nullptr) ? canvas->Version() : 0;
    const Vec3 s3 = LocalScale();
    const Vec2 scale{s3.x, s3.y};
    if (version != 0 && edits == seenEdits && parentVersion == seenParentVersion &&
        canvasVersion == seenCanvasVersion && scale == seenScale)
        return layout;
    seenEdits = edits;
    seenParentVersion = parentVersion;
    seenCanvasVersion = canvasVersion;
    seenScale = scale;
    Layout next = Compute(parentRect);
    // The version moves only when the result differs, so an edit without effect, such as new
    // anchors on the canvas's own rect, does not make the children compute again.
    if (version == 0 || !(next == layout)) {
        layout = next;
        version = NextLayoutVersion();
    }
    return layout;
}

UiRect RectTransform::LocalRect() const {
    const Layout& l = Fresh();
    return {l.pivotOffset, l.size};
}

UiRect RectTransform::CanvasRect() const {
    const Layout& l = Fresh();
    // With canvasMin.x 300, width 100 and scale -1 the width comes out as -100, which is turned
    // into min 200, width 100 below.
    UiRect r{l.canvasMin, {l.size.x * l.canvasScale.x, l.size.y * l.canvasScale.y}};
    // A mirroring scale (or a negative size) still covers a rectangle: read it the right way up.
    if (r.size.x < 0) r = {{r.min.x + r.size.x, r.min.y}, {-r.size.x, r.size.y}};
    if (r.size.y < 0) r = {{r.min.x, r.min.y + r.size.y}, {r.size.x, -r.size.y}};
    return r;
}

Vec2 RectTransform::CanvasScale() const {
    return Fresh().canvasScale;
}

Canvas* RectTransform::RootCanvas() const {
    // seenParentRect is filled in by Fresh, hence the call at each step. The climb ends at the
    // topmost rect, so a canvas held by a rect further down is passed over.
    const RectTransform* r = this;
    while (r->Fresh(), r->seenParentRect != nullptr) r = r->seenParentRect;
    return r->canvas;
}

UiRect RectTransform::ScreenRect() const {
    UiRect r = CanvasRect();
    if (Canvas* c = RootCanvas()) return c->CanvasToScreen(r);
    return r;
}

uint64_t RectTransform::LayoutVersion() const {
    Fresh();
    return version;
}
