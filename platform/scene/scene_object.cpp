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

void SceneObject::Attach(std::unique_ptr<Component> c, uint8_t hooks, std::span<const ComponentKind> kinds) {
    Component& ref = *c;
    ref.owner = this;
    ref.hooks = hooks;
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

void SceneObject::RecomputeActive(std::vector<SceneObject*>& entered, std::vector<SceneObject*>& left) {
    Transform* p = transform->Parent();
    bool now = activeSelf && (p == nullptr || p->Object().activeInHierarchy);
    if (now == activeInHierarchy) return;  // nothing below can change either
    activeInHierarchy = now;
    (now ? entered : left).push_back(this);
    for (Transform* child : transform->Children()) child->Object().RecomputeActive(entered, left);
}

void SceneObject::HierarchyActivationChanged() {
    std::vector<SceneObject*> entered, left;
    RecomputeActive(entered, left);
    if (scene->IsInert()) return;
    if (left.empty() && entered.empty()) return;
    Scene::HookScope hooks(*scene, true);
    // Held by Ref: a hook may move an object of the list to another scene and destroy it there.
    std::vector<Ref<SceneObject>> leaving(left.begin(), left.end()), entering(entered.begin(), entered.end());
    // Hooks may change activation again; each call re-checks the object's current state.
    for (const Ref<SceneObject>& o : leaving)
        if (o && !o->activeInHierarchy) o->scene->Deactivated(*o);
    for (const Ref<SceneObject>& o : entering)
        if (o && o->activeInHierarchy) o->scene->Awaken(*o);
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    Transform& old = *transform;
    t->localPosition = old.localPosition;
    t->localRotation = old.localRotation;
    t->localScale = old.localScale;
    t->parent = old.parent;
    if (old.parent) std::replace(old.parent->children.begin(), old.parent->children.end(), &old, t.get());
    t->children = std::move(old.children);
    for (Transform* child : t->children) child->parent = t.get();
    transform = std::move(t);
}
