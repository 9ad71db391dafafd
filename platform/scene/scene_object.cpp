#include "platform/scene/scene_object.h"

#include <algorithm>

#include "platform/scene/scene.h"

namespace {
int nextInstanceId = 1;
uint64_t lastSubtreeVersion = 0;
}  // namespace

SceneObject::SceneObject(Scene& s, std::string n)
    : scene(&s),
      name(std::move(n)),
      instanceId(nextInstanceId++),
      subtreeVersion(++lastSubtreeVersion),
      transform(std::make_unique<Transform>(*this)) {}

void SceneObject::SubtreeChanged() {
    const uint64_t version = ++lastSubtreeVersion;
    for (SceneObject* o = this; o != nullptr;) {
        o->subtreeVersion = version;
        Transform* p = o->transform->Parent();
        o = p ? &p->Object() : nullptr;
    }
}

const std::vector<void*>* SceneObject::KeptSearch(const void* type, bool includeInactive) const {
    for (const Scene::SearchAnswer& a : scene->searchAnswers)
        if (a.root == instanceId && a.type == type && a.includeInactive == includeInactive)
            return a.version == subtreeVersion ? &a.found : nullptr;
    return nullptr;
}

void SceneObject::KeepSearch(const void* type, bool includeInactive, std::vector<void*> found) const {
    auto& answers = scene->searchAnswers;
    Scene::SearchAnswer answer{instanceId, type, includeInactive, subtreeVersion, std::move(found)};
    for (Scene::SearchAnswer& a : answers)
        if (a.root == instanceId && a.type == type && a.includeInactive == includeInactive) {
            a = std::move(answer);
            return;
        }
    if (answers.size() < Scene::MAX_SEARCH_ANSWERS) {
        answers.push_back(std::move(answer));
        return;
    }
    answers[scene->nextSearchAnswer] = std::move(answer);
    scene->nextSearchAnswer = (scene->nextSearchAnswer + 1) % Scene::MAX_SEARCH_ANSWERS;
}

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
    SubtreeChanged();
    scene->Register(ref);
    if (scene->IsInert()) return;
    if (scene->HooksHeld())
        scene->pendingCreate.emplace_back(this);
    else if (liveInTree && !destroyPending)
        scene->RunComponentCreateHooks(ref);
}

void SceneObject::SetLive(bool active) {
    if (liveSelf == active) return;
    liveSelf = active;
    HierarchyActivationChanged();
}

void SceneObject::RecomputeActive(std::vector<ActivationChange>& changes) {
    Transform* p = transform->Parent();
    bool now = liveSelf && (p == nullptr || p->Object().liveInTree);
    if (now == liveInTree) return;  // nothing below can change either
    liveInTree = now;
    SubtreeChanged();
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
            if (o && !o->liveInTree) o->scene->Deactivated(o);
        }
        for (size_t i = base; i < end; ++i) {
            if (!changes[i].entered) continue;
            const Ref<SceneObject> o = std::move(changes[i].object);
            if (o && o->liveInTree) o->scene->RunCreateHooks(o);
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
