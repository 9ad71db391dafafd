#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/device/debug_log.h"

Scene::Scene(std::string n, bool inertScene, RoutineScheduler* scheduler)
    : name(std::move(n)), inert(inertScene) {
    if (scheduler) {
        routines = scheduler;
    } else {
        ownRoutines = std::make_unique<RoutineScheduler>();
        routines = ownRoutines.get();
    }
}

Scene::~Scene() {
    DestroyAll();
}

SceneObject& Scene::CreateObject(std::string objName, Transform* parent) {
    auto made = std::make_unique<SceneObject>(*this, std::move(objName));
    SceneObject& obj = *made;
    AddObject(std::move(made));
    if (parent) obj.GetTransform().SetParent(parent, false);
    return obj;
}

Scene::BuildScope::BuildScope(Scene& s) : scene(s) {
    ++scene.buildDepth;
}

Scene::BuildScope::~BuildScope() {
    if (--scene.buildDepth == 0) scene.FlushPendingAwakes();
}

SceneObject& Scene::Instantiate(const Template& tmpl, Transform* parent) {
    BuildScope scope(*this);
    SceneObject& obj = tmpl.Build(*this);
    obj.SetName(tmpl.Name());
    if (parent) obj.GetTransform().SetParent(parent, false);
    return obj;
}

SceneObject& Scene::Instantiate(const Template& tmpl, Vec3 position, Quat rotation, Transform* parent) {
    BuildScope scope(*this);
    SceneObject& obj = tmpl.Build(*this);
    obj.SetName(tmpl.Name());
    Transform& t = obj.GetTransform();
    if (parent) t.SetParent(parent, false);
    t.SetPosition(position);
    t.SetRotation(rotation);
    return obj;
}

void Scene::FlushPendingAwakes() {
    HookScope hooks(*this, true);
    while (!pendingAwake.empty()) {
        auto batch = std::move(pendingAwake);
        pendingAwake.clear();
        for (auto& ref : batch)
            if (SceneObject* o = ref.Get(); o && o->ActiveInHierarchy()) Awaken(*o);
    }
}

namespace {
// Keys for the scenes' ordered lists: increasing over the whole run, so whatever joins a list
// (newly added, or moved in from another scene) sorts after everything already there.
uint64_t lastSlotKey = 0;
}  // namespace

void Scene::AddObject(std::unique_ptr<SceneObject> obj) {
    obj->scene = this;
    obj->slotKey = ++lastSlotKey;
    const uint64_t key = obj->slotKey;
    objects.Append(key, std::move(obj));
}

void Scene::Register(Component& c) {
    c.slotKey = ++lastSlotKey;
    if (c.hooks & kStepHook) stepWalk.Append(c.slotKey, &c);
    if (c.hooks & kFrameHook) frameWalk.Append(c.slotKey, &c);
    if (c.hooks & kLateFrameHook) lateFrameWalk.Append(c.slotKey, &c);
    for (ComponentKind k : c.kinds) {
        if (k >= kindLists.size()) kindLists.resize(k + 1);
        kindLists[k].Append(c.slotKey, &c);
    }
}

void Scene::Unregister(Component& c) {
    if (c.hooks & kStepHook) stepWalk.Take(c.slotKey);
    if (c.hooks & kFrameHook) frameWalk.Take(c.slotKey);
    if (c.hooks & kLateFrameHook) lateFrameWalk.Take(c.slotKey);
    for (ComponentKind k : c.kinds) kindLists[k].Take(c.slotKey);
}

bool Scene::Listed(const Component& c, bool includeInactive) {
    const SceneObject& o = *c.owner;
    return !c.destroyQueued && !o.destroyPending && (includeInactive || o.activeInHierarchy);
}

Scene::HookScope::HookScope(Scene& s, bool holdsDestroyNow) : scene(s), holds(holdsDestroyNow) {
    ++scene.hookDepth;
    if (holds) ++scene.heldDepth;
}

Scene::HookScope::~HookScope() {
    if (holds) --scene.heldDepth;
    if (--scene.hookDepth == 0) scene.Tidy();
}

// Only between walks: a walk indexes the lists.
void Scene::Tidy() {
    stepWalk.CompactIfSparse();
    frameWalk.CompactIfSparse();
    lateFrameWalk.CompactIfSparse();
    for (auto& list : kindLists) list.CompactIfSparse();
    objects.CompactIfSparse();
}

void Scene::Awaken(SceneObject& obj) {
    if (inert) return;
    if (buildDepth > 0) {
        pendingAwake.emplace_back(&obj);
        return;
    }
    HookScope hooks(*this, true);
    // A hook that moved the object to another scene and destroyed it there was not held back.
    const Ref<SceneObject> alive(obj);
    // Index loop: an OnCreate may add components (which awaken themselves as they attach).
    for (size_t i = 0; alive && i < obj.components.size(); ++i) AwakenComponent(*obj.components[i]);
}

void Scene::AwakenComponent(Component& c) {
    SceneObject& o = *c.owner;
    if (c.destroyQueued || o.destroyPending || !o.activeInHierarchy) return;
    HookScope hooks(*this, true);
    const Ref<Component> alive(c);  // see Awaken
    if (!c.awoken) {
        c.awoken = true;
        c.OnCreate();
        if (!alive) return;
    }
    if (c.enabled && !c.enabledHookRan && !c.destroyQueued && !o.destroyPending && o.activeInHierarchy) {
        c.enabledHookRan = true;
        c.OnEnable();
        if (!alive) return;
    }
    if (c.enabledHookRan && !c.started && !c.startQueued) {
        c.startQueued = true;
        // The owner's scene, not this one: a hook may just have moved the object elsewhere
        // (KeepAcrossLoads in OnCreate), and this scene may be unloaded before its next frame.
        o.scene->startQueue.emplace_back(&c);
    }
}

void Scene::DisableComponent(Component& c) {
    if (!c.enabledHookRan) return;
    c.enabledHookRan = false;
    c.OnDisable();
}

void Scene::Deactivated(SceneObject& obj) {
    HookScope hooks(*this, true);
    const Ref<SceneObject> alive(obj);  // see Awaken
    for (size_t i = 0; alive && i < obj.components.size(); ++i) {
        // An OnDisable may have turned the object back on: the rest stay enabled and running.
        if (obj.activeInHierarchy) break;
        Component& c = *obj.components[i];
        const Ref<Component> component(c);
        DisableComponent(c);
        // Leaving the active hierarchy ends the routines of every component on the object.
        if (component) routines->StopOwner(&c);
    }
}

void Scene::MarkSubtreePending(SceneObject& root) {
    std::vector<Transform*> stack{&root.GetTransform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->Object().destroyPending = true;
        for (Transform* child : t->Children()) stack.push_back(child);
    }
}

void Scene::Destroy(SceneObject& obj) {
    if (obj.destroyPending) return;
    MarkSubtreePending(obj);
    destroyQueue.emplace_back(&obj);
}

void Scene::Destroy(Component& c) {
    if (c.destroyQueued) return;
    c.destroyQueued = true;
    componentDestroyQueue.emplace_back(&c);
}

void Scene::DestroyNow(SceneObject& obj) {
    Scene& home = *obj.scene;
    if (&home != this) return home.DestroyNow(obj);
    if (obj.freeing) return;  // already going, from a destroy hook of its own subtree
    if (heldDepth > 0) {
        if (!obj.destroyPending)
            DebugLog::Warning("DestroyNow of '" + obj.Name() + "' while scene '" + name +
                              "' runs its hooks: it is destroyed at the end of the frame instead");
        Destroy(obj);
        return;
    }
    MarkSubtreePending(obj);
    FreeObjects({&obj});
}

void Scene::ProcessDestroyed() {
    HookScope hooks(*this, false);
    while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
        auto comps = std::move(componentDestroyQueue);
        componentDestroyQueue.clear();
        for (auto& ref : comps)
            if (Component* c = ref.Get()) FreeComponent(*c);
        auto objs = std::move(destroyQueue);
        destroyQueue.clear();
        std::vector<SceneObject*> roots;
        for (auto& ref : objs) {
            SceneObject* o = ref.Get();
            if (!o) continue;
            if (o->scene == this)
                roots.push_back(o);
            else  // kept across loads after it was marked: its new scene frees it
                o->scene->destroyQueue.emplace_back(o);
        }
        if (!roots.empty()) FreeObjects(roots);
    }
}

namespace {
uint64_t lastFreeMark = 0;
}  // namespace

void Scene::FreeObjects(const std::vector<SceneObject*>& requested) {
    HookScope hooks(*this, false);
    const uint64_t mark = ++lastFreeMark;
    // Each object is visited once: a requested object met inside another's subtree is nested
    // (it goes with that subtree); one met again was visited before as a root of its own, and is
    // nested now. Objects already being freed by a destruction further up the stack (a destroy
    // hook freeing their parent) are left to it, cut loose from the parent freed here.
    std::vector<SceneObject*> roots;
    std::vector<Transform*> stack;
    for (SceneObject* r : requested) {
        if (r->visitMark == mark || r->freeing) continue;
        r->visitMark = mark;
        roots.push_back(r);
        stack.assign(r->transform->children.begin(), r->transform->children.end());
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            SceneObject& o = t->Object();
            if (o.freeing) {
                t->DetachFromParent();
                continue;
            }
            if (o.visitMark == mark) {
                o.nestedMark = mark;
                continue;
            }
            o.visitMark = mark;
            stack.insert(stack.end(), t->children.begin(), t->children.end());
        }
    }
    std::erase_if(roots, [&](SceneObject* r) { return r->nestedMark == mark; });
    // Children before parents. The list's storage is kept for the next freeing (a nested one
    // makes its own): growing and dropping a list as long as a level's objects is most of what
    // the allocator spends on a big freeing.
    std::vector<SceneObject*> order = std::move(spareOrder);
    order.clear();
    for (SceneObject* r : roots) {
        std::vector<std::pair<Transform*, bool>> walk{{r->transform.get(), false}};
        while (!walk.empty()) {
            auto [t, expanded] = walk.back();
            walk.pop_back();
            if (expanded) {
                order.push_back(&t->Object());
                continue;
            }
            walk.push_back({t, true});
            for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) walk.push_back({*it, false});
        }
    }
    // Objects that joined a marked subtree after the mark go with it, and are pending like it.
    for (SceneObject* o : order) o->freeing = o->destroyPending = true;
    RoutineScheduler::StopBatch stopping(*routines);
    if (!inert) {
        for (SceneObject* o : order) {
            for (size_t i = 0; i < o->components.size(); ++i) {
                Component& c = *o->components[i];
                DisableComponent(c);
                if (c.awoken) c.OnDestroy();
                routines->StopOwner(&c);
            }
        }
    }
    // Roots leave their parents, one pass over each parent's children however many leave it. A
    // parent is never freed here (its root would be nested), so its mark is free to say "done".
    const uint64_t detachMark = ++lastFreeMark;
    for (SceneObject* r : roots) {
        Transform* p = r->transform->parent;
        if (!p || p->Object().visitMark == detachMark) continue;
        p->Object().visitMark = detachMark;
        std::erase_if(p->children, [&](Transform* c) {
            const bool leaves = c->Object().freeing && c->Object().visitMark == mark;
            if (leaves) c->parent = nullptr;
            return leaves;
        });
    }
    // Children before parents, each freed as soon as it leaves the lists: one more visit of each
    // object, not two.
    for (SceneObject* o : order) {
        for (auto& c : o->components) {
            Unregister(*c);
            c->destroyQueued = true;
            c->EndLifetime();
        }
        o->EndLifetime();
        objects.Take(o->slotKey).reset();
    }
    spareOrder = std::move(order);
}

void Scene::FreeComponent(Component& c) {
    if (!inert) {
        HookScope hooks(*this, true);
        const Ref<Component> alive(c);  // see Awaken
        DisableComponent(c);
        if (alive && c.awoken) c.OnDestroy();
        if (!alive) return;
        routines->StopOwner(&c);
    }
    c.EndLifetime();
    // The owner's scene: the object may have moved (KeepAcrossLoads) since this was queued.
    c.owner->scene->Unregister(c);
    auto& list = c.owner->components;
    std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void Scene::RunStarts() {
    HookScope walk(*this, true);
    while (!startQueue.empty()) {
        auto batch = std::move(startQueue);
        startQueue.clear();
        for (auto& ref : batch) {
            Component* c = ref.Get();
            if (!c) continue;
            c->startQueued = false;
            if (c->started || !c->enabledHookRan || c->destroyQueued || c->owner->destroyPending) continue;
            c->started = true;
            c->OnReady();
        }
    }
}

namespace {
inline bool Runs(const Component* c) {
    return c && c->Enabled() && c->Object().ActiveInHierarchy() && !c->Object().DestroyPending();
}
}  // namespace

// The three frame walks visit the components registered when the walk began; components
// added meanwhile start next frame (their Start runs first).
void Scene::Walk(uint64_t pass, OrderedSlots<Component*>& list, void (Component::*hook)()) {
    HookScope walk(*this, true);
    // By index up to the size seen now: the list only grows or gets holes while walks run.
    for (size_t i = 0, n = list.Size(); i < n; ++i) {
        Component* c = list.At(i);
        if (!Runs(c) || !c->started || c->destroyQueued || c->lastPass == pass) continue;
        // A component moved to another scene during this pass is met again in that scene's
        // list; the pass number keeps it to one call.
        c->lastPass = pass;
        (c->*hook)();
    }
}

void Scene::RunFixedUpdates(uint64_t pass) {
    Walk(pass, stepWalk, &Component::OnStep);
}
void Scene::RunUpdates(uint64_t pass) {
    Walk(pass, frameWalk, &Component::OnFrame);
}
void Scene::RunLateUpdates(uint64_t pass) {
    Walk(pass, lateFrameWalk, &Component::OnLateFrame);
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    for (size_t i = 0; i < objects.Size(); ++i)
        if (auto& o = objects.At(i); o && !o->destroyPending && o->ActiveInHierarchy() && o->Tag() == tag)
            return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (size_t i = 0; i < objects.Size(); ++i)
        if (auto& o = objects.At(i); o && !o->destroyPending && o->ActiveInHierarchy() && o->Tag() == tag)
            out.push_back(o.get());
    return out;
}

SceneObject* Scene::Find(std::string_view objName) const {
    for (size_t i = 0; i < objects.Size(); ++i)
        if (auto& o = objects.At(i);
            o && !o->destroyPending && o->ActiveInHierarchy() && o->Name() == objName)
            return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::RootObjects() const {
    std::vector<SceneObject*> out;
    for (size_t i = 0; i < objects.Size(); ++i)
        if (auto& o = objects.At(i); o && !o->destroyPending && o->GetTransform().Parent() == nullptr)
            out.push_back(o.get());
    return out;
}

void Scene::MoveObjectTo(SceneObject& root, Scene& target) {
    if (&target == this) return;
    root.GetTransform().DetachFromParent();
    std::vector<SceneObject*> subtree;
    std::vector<Transform*> stack{&root.GetTransform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        subtree.push_back(&t->Object());
        for (Transform* child : t->Children()) stack.push_back(child);
    }
    HookScope moving(*this, false);  // no hooks, but the lists are tidied once it is done
    for (SceneObject* o : subtree) {
        std::unique_ptr<SceneObject> owned = objects.Take(o->slotKey);
        if (!owned) continue;
        target.AddObject(std::move(owned));
        for (auto& c : o->components) {
            // Leaves a hole rather than erasing: a frame walk may be under way.
            Unregister(*c);
            target.Register(*c);
            if (c->startQueued) target.startQueue.emplace_back(c.get());
        }
    }
}

void Scene::DestroyAll() {
    if (Busy()) {
        DebugLog::Warning("scene '" + name +
                          "' cleared while it runs its own hooks: its objects are destroyed "
                          "at the end of the frame instead");
        for (SceneObject* r : RootObjects()) Destroy(*r);
        return;
    }
    for (;;) {
        ProcessDestroyed();
        auto roots = RootObjects();
        if (roots.empty()) break;
        for (SceneObject* r : roots) Destroy(*r);
    }
    // Objects pending destruction that were not roots have been freed with their roots.
    objects.Clear();
    stepWalk.Clear();
    frameWalk.Clear();
    lateFrameWalk.Clear();
    kindLists.clear();
    startQueue.clear();
}
