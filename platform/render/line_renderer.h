#pragma once
// A straight line between two points, with a width and a colour, drawn as a band that faces the
// camera.
//
// An end may follow an object instead of holding a point: it is then the object's world position
// plus a world offset, taken when the end is read (GetPosition, WorldPosition, the renderer's
// draw list). A line tied to moving objects costs nothing in frames nobody draws or reads it
// (headless runs, frames with several physics steps), and is never a step behind what it is tied
// to.

#include <array>

#include "platform/core/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

class LineRenderer : public Component {
  public:
    using Kinds = ComponentKinds<LineRenderer>;
    /// The ends, in world space or (SetUseWorldSpace(false)) in the object's local space. Ends
    /// that followed objects stop following them.
    void SetPositions(Vec3 start, Vec3 end) {
        SetPosition(0, start);
        SetPosition(1, end);
    }
    /// index 0 is the start, 1 the end; other indices are clamped to them.
    void SetPosition(int index, Vec3 p) {
        ends[Slot(index)].follows.Reset();
        points[Slot(index)] = p;
    }
    /// The end follows object: it is the object's world position plus worldOffset whenever it is
    /// read. Once the object is dead the end stays where it was last read. Setting what the end
    /// already follows changes nothing; null stops the following and keeps the last point.
    void SetEnd(int index, const SceneObject* object, Vec3 worldOffset);
    /// The object end index follows, or null.
    const SceneObject* Follows(int index) const { return ends[Slot(index)].follows.Get(); }
    /// In the line's space (see SetPositions).
    Vec3 GetPosition(int index) const;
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
    struct End {
        Ref<const SceneObject> follows;
        Vec3 offset{};
    };
    std::array<End, 2> ends{};
    // The ends as set, or as last read from the objects they follow.
    mutable std::array<Vec3, 2> points{};
    bool worldSpace = true;
    float width = 0.1f;
    Rgba color{1, 1, 1, 1};
};
