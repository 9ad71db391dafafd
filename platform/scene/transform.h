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
    /// by 0 maps to 0 (the same as InverseTransformPoint).
    const Mat4& WorldToLocalMatrix() const;
    /// Changes whenever the world placement may have changed: a local position, rotation or
    /// scale of this transform or an ancestor was set to a new value, or one of them was
    /// reparented or detached. Values never repeat, across all transforms, so a stored value
    /// cannot match a transform that replaced another. Reading it brings the cached world
    /// placement up to date (a later change is then seen as a new value).
    uint64_t Version() const { return World().version; }

    Vec3 TransformPoint(Vec3 local) const { return World().localToWorld.TransformPoint(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocalMatrix().TransformPoint(world); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    void Translate(Vec3 worldDelta) { SetPosition(Position() + worldDelta); }

    Transform* Parent() const { return parent; }
    /// Reparents; with worldPositionStays the world position, rotation and scale are kept.
    /// Refuses (and returns false) a parent that is this transform or one of its descendants,
    /// and any move while this object or the new parent has its destroy hooks running.
    bool SetParent(Transform* newParent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int i) const { return children.at(static_cast<size_t>(i)); }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;
    Transform& Root();

  private:
    friend class Scene;
    friend class SceneObject;
    void DetachFromParent();

    // The cached world placement; `version` is refreshed by each invalidation.
    struct WorldCache {
        Mat4 localToWorld;
        Mat4 worldToLocal;
        Quat rotation;
        Vec3 lossyScale{1, 1, 1};
        uint64_t version = 0;
        bool stale = true;          // localToWorld, rotation and lossyScale need recomputing
        bool subtreeStale = false;  // every descendant is known stale too: invalidation stops here
        bool inverseStale = true;   // worldToLocal needs recomputing
    };
    const WorldCache& World() const;
    // Refreshes this transform's world values from its parent's, which must be up to date.
    void RecomputeWorld() const;
    // Marks this transform and its subtree stale with one new version.
    void Invalidate();

    SceneObject* owner;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};
    mutable WorldCache world;
};
