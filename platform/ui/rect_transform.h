#pragma once
// The transform of a user-interface element: a rectangle placed inside its parent's rectangle
// by anchors, a pivot, a size delta and an anchored position, all in canvas units (a canvas is
// 1080 units wide at its reference resolution; see Canvas).
//
// Canvas space has its origin at the canvas's bottom-left corner, x right, y up. A rect whose
// parent is no RectTransform and which holds a Canvas is that canvas's whole area; one that
// holds no canvas either is placed in an empty parent at the origin.
//
// The computed rect is cached. It is recomputed when read after something it depends on
// changed: its own anchors, pivot, size delta, anchored position or local scale, its parent
// (another one, or the parent's rect), or the canvas's size. Rotation and the local position
// do not take part in layout.

#include <cstdint>

#include "platform/core/vec.h"
#include "platform/scene/transform.h"

class Canvas;

/// An axis-aligned rectangle: its corner with the smallest coordinates and its size.
struct UiRect {
    Vec2 min{};
    Vec2 size{};
    constexpr Vec2 Max() const { return min + size; }
    constexpr Vec2 Center() const { return min + size * 0.5f; }
    /// Edges included, so two rects that touch both contain their shared edge.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
    constexpr bool operator==(const UiRect&) const = default;
};

class RectTransform : public Transform {
  public:
    explicit RectTransform(SceneObject& owner) : Transform(owner) {}

    /// Anchor corners as fractions of the parent rectangle (0,0 bottom-left, 1,1 top-right).
    Vec2 AnchorMin() const { return anchorMin; }
    void SetAnchorMin(Vec2 v) { Edit(anchorMin, v); }
    Vec2 AnchorMax() const { return anchorMax; }
    void SetAnchorMax(Vec2 v) { Edit(anchorMax, v); }
    /// The point the rectangle is placed and scaled by, as a fraction of its own size.
    Vec2 Pivot() const { return pivot; }
    void SetPivot(Vec2 v) { Edit(pivot, v); }
    /// Size in canvas units beyond the distance between the anchors.
    Vec2 SizeDelta() const { return sizeDelta; }
    void SetSizeDelta(Vec2 v) { Edit(sizeDelta, v); }
    /// Pivot position relative to the anchors' reference point (the point between the anchors
    /// that the pivot names), in the parent's units.
    Vec2 AnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(Vec2 v) { Edit(anchoredPosition, v); }
    /// Sets both anchors at once (a stretch or a corner).
    void SetAnchors(Vec2 min, Vec2 max) {
        SetAnchorMin(min);
        SetAnchorMax(max);
    }

    /// The rect in its own units before its scale: size and the pivot's offset, as the parent
    /// lays it out (min is relative to the pivot, so a centred 100 x 50 rect reads -50,-25).
    UiRect LocalRect() const;
    /// The rect in canvas units, the local scales of the rect and its ancestors applied.
    UiRect CanvasRect() const;
    /// Canvas units per unit of this rect's own space (the product of the local scales, x, y).
    Vec2 CanvasScale() const;
    /// The rect in screen pixels, origin top left and y down (the convention of Input),
    /// through the root canvas's scale factor; the canvas rect when under no canvas.
    UiRect ScreenRect() const;
    /// The canvas at the root of this rect's chain, or null.
    Canvas* RootCanvas() const;

    /// Changes whenever the computed rect changed; never repeats across rects.
    uint64_t LayoutVersion() const;
    /// Rect computations across every RectTransform so far (to check that unchanged layout is
    /// not computed again).
    static uint64_t ComputeCount();

  private:
    friend class Canvas;
    template <class T>
    void Edit(T& field, T value) {
        if (field == value) return;
        field = value;
        ++edits;
    }
    struct Layout {
        Vec2 size{};         // own units, before scale
        Vec2 pivotOffset{};  // min corner relative to the pivot, own units
        Vec2 canvasMin{};
        Vec2 canvasScale{1, 1};
        bool operator==(const Layout&) const = default;
    };
    const Layout& Fresh() const;
    Layout Compute(const RectTransform* parentRect) const;

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 sizeDelta{100, 100};
    Vec2 anchoredPosition{0, 0};
    uint64_t edits = 1;
    Canvas* canvas = nullptr;  // the canvas on this object, set by the canvas

    // What the cached layout was computed from.
    mutable Layout layout;
    mutable uint64_t version = 0;
    mutable uint64_t seenEdits = 0;
    mutable uint64_t seenParentVersion = 0;
    mutable uint64_t seenCanvasVersion = 0;
    mutable const Transform* seenParent = nullptr;
    mutable const RectTransform* seenParentRect = nullptr;
    mutable Vec2 seenScale{1, 1};
};
