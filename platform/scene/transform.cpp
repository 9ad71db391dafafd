#include "platform/scene/transform.h"

#include <algorithm>
#include <atomic>

#include "platform/device/debug_log.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace {
// One counter for every transform, so versions never repeat (a transform replaced by another
// kind at the same place must not look unchanged to a reader holding the old value).
std::atomic<uint64_t> versionCounter{0};

uint64_t NextVersion() {
    return versionCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

Transform::Transform(SceneObject& owner) : owner(&owner) {
    world.version = NextVersion();
}

void Transform::RecomputeWorld() const {
    Mat4 local = Mat4::TRS(localPosition, localRotation, localScale);
    if (parent) {
        const WorldCache& p = parent->world;
        world.localToWorld = p.localToWorld * local;
        world.rotation = (p.rotation * localRotation).Normalized();
        world.lossyScale = p.lossyScale.Scaled(localScale);
    } else {
        world.localToWorld = local;
        world.rotation = localRotation;
        world.lossyScale = localScale;
    }
    world.stale = false;
    world.subtreeStale = false;
}

const Transform::WorldCache& Transform::World() const {
    if (!world.stale) return world;
    if (parent == nullptr || !parent->world.stale) {
        RecomputeWorld();
        return world;
    }
    // Stale ancestors are brought up to date first, from the topmost down; a loop rather than
    // recursion keeps deep chains off the call stack.
    thread_local std::vector<const Transform*> chain;
    size_t base = chain.size();
    for (const Transform* t = this; t != nullptr && t->world.stale; t = t->parent) chain.push_back(t);
    for (size_t i = chain.size(); i-- > base;) chain[i]->RecomputeWorld();
    chain.resize(base);
    return world;
}

const Mat4& Transform::WorldToLocalMatrix() const {
    World();
    if (!world.inverseStale) return world.worldToLocal;
    thread_local std::vector<const Transform*> chain;
    size_t base = chain.size();
    for (const Transform* t = this; t != nullptr && t->world.inverseStale; t = t->parent) chain.push_back(t);
    for (size_t i = chain.size(); i-- > base;) {
        const Transform* t = chain[i];
        Mat4 local = Mat4::InverseTRS(t->localPosition, t->localRotation, t->localScale);
        t->world.worldToLocal = t->parent ? local * t->parent->world.worldToLocal : local;
        t->world.inverseStale = false;
    }
    chain.resize(base);
    return world.worldToLocal;
}

void Transform::Invalidate() {
    // A stale transform's version has not been read since it went stale (reading refreshes
    // it), so it keeps that version; a fresh one marks the change for its readers.
    uint64_t version = NextVersion();
    thread_local std::vector<Transform*> stack;
    size_t base = stack.size();
    stack.push_back(this);
    while (stack.size() > base) {
        Transform* t = stack.back();
        stack.pop_back();
        WorldCache& w = t->world;
        w.inverseStale = true;
        if (w.subtreeStale) continue;
        if (!w.stale) {
            w.stale = true;
            w.version = version;
        }
        w.subtreeStale = true;
        if (t->childHoles == 0) {
            stack.insert(stack.end(), t->children.begin(), t->children.end());
        } else {
            for (Transform* child : t->children)
                if (child) stack.push_back(child);
        }
    }
}

void Transform::SetLocalPosition(Vec3 p) {
    if (p == localPosition) return;
    localPosition = p;
    Invalidate();
}

void Transform::SetLocalRotation(Quat q) {
    q = q.Normalized();
    if (q == localRotation) return;
    localRotation = q;
    Invalidate();
}

void Transform::SetLocalScale(Vec3 s) {
    if (s == localScale) return;
    localScale = s;
    Invalidate();
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(parent ? parent->PointToLocal(world) : world);
}

void Transform::SetRotation(Quat world) {
    world = world.Normalized();
    SetLocalRotation(parent ? (parent->Rotation().Inverse() * world).Normalized() : world);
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

void Transform::SqueezeChildren() const {
    if (childHoles == 0) return;
    std::erase(children, nullptr);
    for (size_t i = 0; i < children.size(); ++i) children[i]->siblingSlot = static_cast<uint32_t>(i);
    childHoles = leadingHoles = 0;
}

void Transform::AddChild(Transform& child) {
    if (size_t{childHoles} * 2 > children.size()) SqueezeChildren();
    child.siblingSlot = static_cast<uint32_t>(children.size());
    children.push_back(&child);
    owner->SubtreeChanged();
}

void Transform::LeaveParent() {
    if (!parent) return;
    parent->owner->SubtreeChanged();
    auto& siblings = parent->children;
    siblings[siblingSlot] = nullptr;
    ++parent->childHoles;
    uint32_t& front = parent->leadingHoles;
    while (front < siblings.size() && siblings[front] == nullptr) ++front;
    parent = nullptr;
}

void Transform::DetachFromParent() {
    if (!parent) return;
    LeaveParent();
    Invalidate();
}

Transform* Transform::GetChild(int i) const {
    if (childHoles != leadingHoles) SqueezeChildren();
    return children.at(i < 0 ? children.size() : leadingHoles + static_cast<size_t>(i));
}

bool Transform::Reparent(Transform* newParent, bool keepWorldPose) {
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
    if (parent) parent->AddChild(*this);
    Invalidate();
    if (keepWorldPose) {
        SetPosition(pos);
        SetRotation(rot);
        Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
        auto div = [](float v, float s) { return s != 0 ? v / s : v; };
        SetLocalScale({div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)});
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
    if (parent->childHoles != parent->leadingHoles) parent->SqueezeChildren();
    return static_cast<int>(siblingSlot - parent->leadingHoles);
}

void Transform::SetSiblingIndex(int index) {
    if (!parent) return;
    parent->SqueezeChildren();
    auto& s = parent->children;
    s.erase(s.begin() + static_cast<std::ptrdiff_t>(siblingSlot));
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
    for (size_t i = 0; i < s.size(); ++i) s[i]->siblingSlot = static_cast<uint32_t>(i);
    parent->owner->SubtreeChanged();
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(parent ? parent->ChildCount() : 0);
}
