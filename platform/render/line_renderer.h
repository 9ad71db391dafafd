#pragma once
// A straight line between two points, with a width and a colour. Data only for now; the render
// back end draws it.

#include <array>

#include "platform/core/vec.h"
#include "platform/scene/component.h"

class LineRenderer : public Component {
  public:
    using Kinds = ComponentKinds<LineRenderer>;
    /// The ends, in world space or (SetUseWorldSpace(false)) in the object's local space.
    void SetPositions(Vec3 start, Vec3 end) { points = {start, end}; }
    /// index 0 is the start, 1 the end; other indices are clamped to them.
    void SetPosition(int index, Vec3 p) { points[Slot(index)] = p; }
    Vec3 GetPosition(int index) const { return points[Slot(index)]; }
    /// An end in world space, whichever space the points are kept in.
    Vec3 WorldPosition(int index) const;

    bool UseWorldSpace() const { return worldSpace; }
    void SetUseWorldSpace(bool world) { worldSpace = world; }

    /// World units; negative or not finite counts as 0.
    float Width() const { return width; }
    void SetWidth(float w) { width = w > 0 && w <= 3.4e38f ? w : 0.0f; }
    Rgba Color() const { return color; }
    void SetColor(Rgba c) { color = c; }

  private:
    static size_t Slot(int index) { return index <= 0 ? 0 : 1; }
    std::array<Vec3, 2> points{};
    bool worldSpace = true;
    float width = 0.1f;
    Rgba color{1, 1, 1, 1};
};
