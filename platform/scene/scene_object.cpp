#include "platform/scene/scene_object.h"

#include <algorithm>

#include "platform/scene/scene.h"

namespace {
int nextInstanceId = 1;
}

SceneObject::SceneObject(Scene& s, std::string n)
    : scene(&s),
      name(std::move(n)),
      instanceId(nextInstanceId++),
      transform(std::make_unique<Transform>(*this)) {}

SceneObject::~SceneObject() {
    // Components first: their destructors may still look at the transform.
    components.clear();
}

void SceneObject::Attach(std::unique_ptr<Component> c, uint8_t hooks, uint8_t activationHooks,
                         std::span<const ComponentKind> kinds) {
    Component& ref = *c;
    ref.owner = this;
    ref.hooks = hooks;
    ref.activationHooks = activationHooks;
    ref.kinds = kinds;
    components.push_back(std::move(c));
    scene->Register(ref);
    if (scene->IsInert()) return;
    if (scene->HooksHeld())
        scene->pendingAwake.emplace_back(this);
    else if (activeInHierarchy && !destroyPending)
        scene->AwakenComponent(ref);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf == active) return;
    activeSelf = active;
    HierarchyActivationChanged();
}

void SceneObject::RecomputeActive(std::vector<ActivationChange>& changes) {
    Transform* p = transform->Parent();
    bool now = activeSelf && (p == nullptr || p->Object().activeInHierarchy);
    if (now == activeInHierarchy) return;  // nothing below can change either
    activeInHierarchy = now;
    // Held by Ref: a hook may move an object of the list to another scene and destroy it there.
    changes.push_back({Ref<SceneObject>(this), now});
    for (Transform* child : transform->Children()) child->Object().RecomputeActive(changes);
}

void SceneObject::HierarchyActivationChanged() {
    // One list for the calls on this thread, nested ones included (a hook may change activation
    // again): each call works above the size it found and leaves it as it found it, so switching
    // an object on or off allocates nothing once the list has grown.
    thread_local std::vector<ActivationChange> changes;
    const size_t base = changes.size();
    RecomputeActive(changes);
    const size_t end = changes.size();
    if (end == base) return;
    if (!scene->IsInert()) {
        Scene::HookScope hooks(*scene, true);
        // Hooks may change activation again; each call re-checks the object's current state. By
        // index, each Ref moved out before its hooks run: nested calls grow the list.
        for (size_t i = base; i < end; ++i) {
            if (changes[i].entered) continue;
            const Ref<SceneObject> o = std::move(changes[i].object);
            if (o && !o->activeInHierarchy) o->scene->Deactivated(o);
        }
        for (size_t i = base; i < end; ++i) {
            if (!changes[i].entered) continue;
            const Ref<SceneObject> o = std::move(changes[i].object);
            if (o && o->activeInHierarchy) o->scene->Awaken(o);
        }
    }
    changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(base), changes.end());
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    Transform& old = *transform;
    t->localPosition = old.localPosition;
    t->localRotation = old.localRotation;
    t->localScale = old.localScale;
    t->parent = old.parent;
    t->siblingSlot = old.siblingSlot;
    if (old.parent) old.parent->children[old.siblingSlot] = t.get();
    t->children = std::move(old.children);
    t->childHoles = old.childHoles;
    t->leadingHoles = old.leadingHoles;
    for (Transform* child : t->children)
        if (child) child->parent = t.get();
    transform = std::move(t);
}
