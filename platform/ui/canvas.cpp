/*
 * Scales a reference resolution to the screen and converts points and rectangles between canvas
 * and screen coordinates. Setters only count edits; the readers call Refresh, which recomputes
 * scale and size when the screen or the edit count has changed. A new layout version is taken only
 * if the result differs, so users of the version can skip needless work.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/internal/layout_counter.h"

namespace {
uint64_t canvasSerials = 0;
}  // namespace

Canvas::Canvas() : serial(++canvasSerials) {}

void Canvas::SetReferenceResolution(Vec2 value) {
    // Written as a negated test so that NaN is refused too; Refresh divides by both sides.
    if (!(value.x >= 1 && value.y >= 1)) {
        DebugLog::Warning("Canvas: reference resolution " + std::to_string(value.x) + "x" +
                          std::to_string(value.y) + " ignored");
        return;
    }
    reference = value;
    ++edits;
}

void Canvas::SetFit(CanvasFit value) {
    fit = value;
    ++edits;
}

void Canvas::SetBlend(float widthToHeight) {
    blend = std::isfinite(widthToHeight) ? Clamp01(widthToHeight) : 0;
    ++edits;
}

void Canvas::Refresh() const {
    const int w = Screen::Width(), h = Screen::Height();
    if (w == seenWidth && h == seenHeight && edits == seenEdits) return;
    seenWidth = w;
    seenHeight = h;
    seenEdits = edits;
    // A 1000x500 reference on a 2000x2000 screen gives 2 and 4: Inside picks 2, Cover picks 4.
    const float byWidth = static_cast<float>(w) / reference.x;
    const float byHeight = static_cast<float>(h) / reference.y;
    float s = 1;
    switch (fit) {
        case CanvasFit::Inside:
            s = std::min(byWidth, byHeight);
            break;
        case CanvasFit::Cover:
            s = std::max(byWidth, byHeight);
            break;
        case CanvasFit::Blend:
            // Geometric, so a screen twice as wide and half as tall keeps the scale at 1 for 0.5.
            s = std::exp(Lerp(std::log(byWidth), std::log(byHeight), blend));
            break;
    }
    const Vec2 newSize{static_cast<float>(w) / s, static_cast<float>(h) / s};
    if (s != scale || newSize != size || version == 0) {
        scale = s;
        size = newSize;
        version = NextLayoutVersion();
    }
}

float Canvas::ScaleFactor() const {
    Refresh();
    return scale;
}

Vec2 Canvas::Size() const {
    Refresh();
    return size;
}

uint64_t Canvas::Version() const {
    Refresh();
    return version;
}

Vec2 Canvas::CanvasToScreen(Vec2 p) const {
    Refresh();
    // The y axis flips: at scale 2 and screen height 1000, canvas (10, 20) becomes (20, 960).
    return {p.x * scale, static_cast<float>(seenHeight) - p.y * scale};
}

Vec2 Canvas::ScreenToCanvas(Vec2 p) const {
    Refresh();
    return {p.x / scale, (static_cast<float>(seenHeight) - p.y) / scale};
}

UiRect Canvas::CanvasToScreen(const UiRect& r) const {
    Refresh();
    // Because of the flip, the rectangle's maximum y becomes its minimum on screen.
    return {{r.min.x * scale, static_cast<float>(seenHeight) - r.Max().y * scale}, r.size * scale};
}

void Canvas::OnCreate() {
    rect = &Object().UseTransform<RectTransform>();
    rect->canvas = this;
    ++rect->edits;
}

void Canvas::OnDestroy() {
    // Clears the back pointer only if it still names this canvas.
    if (rect && rect->canvas == this) {
        rect->canvas = nullptr;
        ++rect->edits;
    }
    rect = nullptr;
}
