#pragma once
// Position, rotation and scale of a scene object, local to its parent, with world accessors.
// The world placement is cached: a change marks the transform and its subtree stale (stopping
// where a subtree is already stale), and world values are recomputed on the next read, parents
// first. Version() tells readers whether the world placement changed since they last looked.

#include <cstdint>
#include <vector>

#include "platform/core/mat4.h"
#include "platform/core/vec.h"

class SceneObject;

class Transform {
  public:
    explicit Transform(SceneObject& owner);
    virtual ~Transform() = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *owner; }

    Vec3 LocalPosition() const { return localPosition; }
    /// Setting the value it already has changes nothing (the version included).
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return localRotation; }
    void SetLocalRotation(Quat q);
    Vec3 LocalScale() const { return localScale; }
    void SetLocalScale(Vec3 s);
    Vec3 LocalEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 deg) { SetLocalRotation(Quat::Euler(deg)); }

    Vec3 Position() const { return World().localToWorld.Translation(); }
    void SetPosition(Vec3 world);
    Quat Rotation() const { return World().rotation; }
    void SetRotation(Quat world);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
    /// Product of the scales up the hierarchy (exact without rotated non-uniform parents).
    Vec3 LossyScale() const { return World().lossyScale; }

    /// Local space to world space: the parents' placements applied to this one's.
    const Mat4& LocalToWorldMatrix() const { return World().localToWorld; }
    /// World space to local space, undoing each placement from the root down; an axis scaled
    /// by 0 maps to 0 (the same as PointToLocal).
    const Mat4& WorldToLocalMatrix() const;
    /// Changes whenever the world placement may have changed: a local position, rotation or
    /// scale of this transform or an ancestor was set to a new value, or one of them was
    /// reparented or detached. Values never repeat, across all transforms, so a stored value
    /// cannot match a transform that replaced another. Reading it brings the cached world
    /// placement up to date (a later change is then seen as a new value).
    uint64_t Version() const { return World().version; }

    Vec3 PointToWorld(Vec3 local) const { return World().localToWorld.PointToWorld(local); }
    Vec3 PointToLocal(Vec3 world) const { return WorldToLocalMatrix().PointToWorld(world); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }

    Transform* Parent() const { return parent; }
    /// Reparents; with keepWorldPose the world position, rotation and scale are kept.
    /// Refuses (and returns false) a parent that is this transform or one of its descendants,
    /// and any move while this object or the new parent has its destroy hooks running.
    bool Reparent(Transform* newParent, bool keepWorldPose = true);
    /// The children in sibling order. A child leaving the list while a loop reads it (destroyed,
    /// or moved to another parent) leaves an empty slot (null) for the loop instead of moving the
    /// others; the next read of the whole list squeezes the slots out.
    const std::vector<Transform*>& Children() const {
        if (childHoles > 0) SqueezeChildren();
        return children;
    }
    int ChildCount() const { return static_cast<int>(children.size() - childHoles); }
    /// Throws std::out_of_range for an index outside [0, ChildCount()).
    Transform* GetChild(int i) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;
    Transform& Root();

  private:
    friend class Scene;
    friend class SceneObject;
    void DetachFromParent();
    // Leaves the parent's list without touching the cached placement (the object is being freed).
    void LeaveParent();
    void AddChild(Transform& child);
    // Closes the empty slots of the children list.
    void SqueezeChildren() const;

    // The cached world placement; `version` is refreshed by each invalidation.
    // The version and the flags first and together: an invalidation touches only them, and the
    // flags fill what would otherwise be padding (a transform is read in the thousands per frame,
    // and its size shows in those reads).
    struct WorldCache {
        uint64_t version = 0;
        bool stale = true;          // localToWorld, rotation and lossyScale need recomputing
        bool subtreeStale = false;  // every descendant is known stale too: invalidation stops here
        bool inverseStale = true;   // worldToLocal needs recomputing
        Mat4 localToWorld;
        Mat4 worldToLocal;
        Quat rotation;
        Vec3 lossyScale{1, 1, 1};
    };
    const WorldCache& World() const;
    // Refreshes this transform's world values from its parent's, which must be up to date.
    void RecomputeWorld() const;
    // Marks this transform and its subtree stale with one new version.
    void Invalidate();

    SceneObject* owner;
    Transform* parent = nullptr;
    // A child that leaves empties its slot (a hole) instead of closing the gap, so that children
    // leave in constant time however many siblings they have (freeing the children of a big
    // parent one at a time was quadratic). Holes are squeezed out when the whole list is read,
    // when a hole other than those at the front is in the way of GetChild or SiblingIndex, and
    // when the list grows while half of it is holes. Walks of the scene and the transforms skip
    // them.
    mutable std::vector<Transform*> children;
    mutable uint32_t childHoles = 0;    // empty slots in children
    mutable uint32_t leadingHoles = 0;  // of those, the ones before the first child
    uint32_t siblingSlot = 0;           // this transform's slot in parent->children
    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};
    mutable WorldCache world;
};
