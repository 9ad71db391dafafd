#pragma once
// The root of a tree of interface elements, in screen space. Its rect (the object's
// RectTransform, made by the canvas when it is created) covers the whole screen in canvas
// units: a reference resolution (portrait 1080 x 1920) scaled to the screen by one scale
// factor, so layout authored for the reference resolution keeps its proportions on any screen.
//
// A canvas inside another canvas's tree lays out as a plain element of its parent and draws
// and takes touches in its root's order; only root canvases have a sort order of their own.

#include <cstdint>

#include "platform/core/vec.h"
#include "platform/scene/component.h"
#include "platform/ui/rect_transform.h"

/// How the reference resolution is fitted to the screen.
enum class CanvasFit : uint8_t {
    /// The whole reference area shows: the scale is the smaller of width and height ratios, so
    /// the canvas is as large as the reference resolution or larger along one axis.
    Inside,
    /// The reference area covers the screen: the larger ratio; the canvas is as large or smaller.
    Cover,
    /// A geometric blend of the width ratio (0) and the height ratio (1), see SetBlend.
    Blend,
};

class Canvas : public Component {
  public:
    using Kinds = ComponentKinds<Canvas>;

    Canvas();

    Vec2 ReferenceResolution() const { return reference; }
    /// Sizes below 1 are refused with a warning.
    void SetReferenceResolution(Vec2 size);
    CanvasFit Fit() const { return fit; }
    void SetFit(CanvasFit value);
    /// For CanvasFit::Blend: 0 matches the width, 1 the height; clamped to 0..1.
    float BlendWeight() const { return blend; }
    void SetBlend(float widthToHeight);

    /// Screen pixels per canvas unit for the screen's present size (platform/device/screen).
    float ScaleFactor() const;
    /// The canvas's size in canvas units: the screen's size divided by the scale factor.
    Vec2 Size() const;

    /// Root canvases with a higher sort order draw later and take touches first; equal orders
    /// go by creation, the later one on top.
    int SortOrder() const { return sortOrder; }
    void SetSortOrder(int order) { sortOrder = order; }
    /// Unique and increasing with creation, for the tie above.
    uint64_t Serial() const { return serial; }

    /// Canvas units (origin bottom left, y up) to screen pixels (origin top left, y down).
    Vec2 CanvasToScreen(Vec2 canvasPoint) const;
    Vec2 ScreenToCanvas(Vec2 screenPoint) const;
    UiRect CanvasToScreen(const UiRect& canvasRect) const;

    /// The canvas's own rect, null before OnCreate.
    RectTransform* Rect() const { return rect; }
    /// Changes whenever the scale factor or size changed (read on demand from the screen).
    uint64_t Version() const;

    void OnCreate() override;
    void OnDestroy() override;

  private:
    void Refresh() const;

    Vec2 reference{1080, 1920};
    CanvasFit fit = CanvasFit::Inside;
    float blend = 0;
    int sortOrder = 0;
    uint64_t serial;
    RectTransform* rect = nullptr;
    uint64_t edits = 1;
    mutable uint64_t seenEdits = 0;
    mutable int seenWidth = 0, seenHeight = 0;
    mutable float scale = 1;
    mutable Vec2 size{1080, 1920};
    mutable uint64_t version = 0;
};
