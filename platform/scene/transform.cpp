#include "platform/scene/transform.h"

#include <algorithm>

#include "platform/device/debug_log.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

Vec3 Transform::Position() const {
    return parent ? parent->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
}

Quat Transform::Rotation() const {
    return parent ? (parent->Rotation() * localRotation).Normalized() : localRotation;
}

void Transform::SetRotation(Quat world) {
    world = world.Normalized();
    localRotation = parent ? (parent->Rotation().Inverse() * world).Normalized() : world;
}

Vec3 Transform::LossyScale() const {
    return parent ? parent->LossyScale().Scaled(localScale) : localScale;
}

Vec3 Transform::TransformPoint(Vec3 p) const {
    Vec3 local = localPosition + localRotation * p.Scaled(localScale);
    return parent ? parent->TransformPoint(local) : local;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    Vec3 unrotated = localRotation.Inverse() * (inParent - localPosition);
    auto div = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {div(unrotated.x, localScale.x), div(unrotated.y, localScale.y), div(unrotated.z, localScale.z)};
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent)
        if (t == &ancestor) return true;
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent) t = t->parent;
    return *t;
}

void Transform::DetachFromParent() {
    if (!parent) return;
    auto& siblings = parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent = nullptr;
}

bool Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent) return true;
    if (newParent && newParent->IsChildOf(*this)) return false;  // would make a cycle
    if (newParent && &newParent->Object().GetScene() != &Object().GetScene()) return false;
    // The subtree being freed was fixed when its destroy hooks began: an object joining it would
    // keep a freed parent, one leaving it would stay in a live parent's children once freed.
    if (owner->freeing || (newParent && newParent->Object().freeing)) {
        DebugLog::Warning("'" + owner->Name() + "' not reparented: an object involved is being destroyed");
        return false;
    }
    Vec3 pos = Position();
    Quat rot = Rotation();
    Vec3 scale = LossyScale();
    DetachFromParent();
    parent = newParent;
    if (parent) parent->children.push_back(this);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
        auto div = [](float v, float s) { return s != 0 ? v / s : v; };
        localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
    }
    // Marked with an ancestor and moved out from under it: the end of the frame would no longer
    // reach it through that ancestor, so it is queued as a root of its own.
    if (owner->destroyPending && !(parent && parent->Object().destroyPending))
        owner->GetScene().destroyQueue.emplace_back(owner);
    owner->HierarchyActivationChanged();
    return true;
}

int Transform::SiblingIndex() const {
    if (!parent) return 0;
    auto& s = parent->children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent) return;
    auto& s = parent->children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(parent ? parent->ChildCount() : 0);
}
