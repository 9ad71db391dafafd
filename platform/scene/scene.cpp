#include "platform/scene/scene.h"

#include <algorithm>

#include "platform/device/debug_log.h"

namespace {
// Lends the storage of a list the scene keeps to one call, and takes the storage back when the
// call ends. A nested call (a hook that frees or builds again) finds none and makes its own.
// Making and dropping these lists was a good part of the cost of one object's life.
template <class T>
class Borrowed {
  public:
    explicit Borrowed(std::vector<T>& kept) : kept(kept), list(std::move(kept)) { list.clear(); }
    ~Borrowed() {
        list.clear();
        if (list.capacity() > kept.capacity()) kept = std::move(list);
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    std::vector<T>& operator*() { return list; }
    std::vector<T>* operator->() { return &list; }

  private:
    std::vector<T>& kept;
    std::vector<T> list;
};
}  // namespace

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
    if (parent) obj.GetTransform().Reparent(parent, false);
    return obj;
}

Scene::BuildScope::BuildScope(Scene& s) : scene(s) {
    ++scene.buildDepth;
}

Scene::BuildScope::~BuildScope() {
    if (--scene.buildDepth == 0) scene.FlushPendingCreates();
}

SceneObject& Scene::Make(const Template& tmpl, Transform* parent) {
    BuildScope scope(*this);
    SceneObject& obj = tmpl.Build(*this);
    obj.SetName(tmpl.Name());
    if (parent) obj.GetTransform().Reparent(parent, false);
    return obj;
}

SceneObject& Scene::Make(const Template& tmpl, Vec3 position, Quat rotation, Transform* parent) {
    BuildScope scope(*this);
    SceneObject& obj = tmpl.Build(*this);
    obj.SetName(tmpl.Name());
    Transform& t = obj.GetTransform();
    if (parent) t.Reparent(parent, false);
    t.SetPosition(position);
    t.SetRotation(rotation);
    return obj;
}

void Scene::FlushPendingCreates() {
    HookScope hooks(*this, true);
    Borrowed<Ref<SceneObject>> batch(spareCreate);
    while (!pendingCreate.empty()) {
        batch->clear();
        batch->swap(pendingCreate);
        for (const Ref<SceneObject>& o : *batch)
            if (o && o->LiveInTree()) RunCreateHooks(o);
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

void Scene::Take(OrderedSlots<Component*>& list, uint64_t key) {
    list.Take(key);
    if (list.Sparse()) untidy = true;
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
    if (c.hooks & kStepHook) Take(stepWalk, c.slotKey);
    if (c.hooks & kFrameHook) Take(frameWalk, c.slotKey);
    if (c.hooks & kLateFrameHook) Take(lateFrameWalk, c.slotKey);
    for (ComponentKind k : c.kinds) Take(kindLists[k], c.slotKey);
}

std::unique_ptr<SceneObject> Scene::TakeObject(SceneObject& o) {
    std::unique_ptr<SceneObject> owned = objects.Take(o.slotKey);
    if (objects.Sparse()) untidy = true;
    return owned;
}

bool Scene::Listed(const Component& c, bool includeInactive) {
    const SceneObject& o = *c.owner;
    return !c.destroyQueued && !o.destroyPending && (includeInactive || o.liveInTree);
}

// Only between walks: a walk indexes the lists.
void Scene::Tidy() {
    // Components freed before their first frame leave their places in the start queue; once they
    // are half of it (and a few) the queue drops them, so making and freeing objects between
    // frames (a level being built, DestroyNow in a loop) does not keep every lifetime it made.
    if (deadStarts >= MIN_DEAD_STARTS && deadStarts * 2 >= startQueue.size()) {
        std::erase_if(startQueue, [](const Ref<Component>& r) { return !r; });
        deadStarts = 0;
    }
    if (!untidy) return;
    untidy = false;
    stepWalk.CompactIfSparse();
    frameWalk.CompactIfSparse();
    lateFrameWalk.CompactIfSparse();
    for (auto& list : kindLists) list.CompactIfSparse();
    objects.CompactIfSparse();
}

void Scene::RunCreateHooks(const Ref<SceneObject>& alive) {
    SceneObject& obj = *alive;
    if (inert) return;
    if (buildDepth > 0) {
        pendingCreate.push_back(alive);
        return;
    }
    HookScope hooks(*this, true);
    // Index loop: an OnCreate may add components (which awaken themselves as they attach). A
    // hook that moved the object to another scene and destroyed it there was not held back.
    for (size_t i = 0; alive && i < obj.components.size(); ++i) RunComponentCreateHooks(*obj.components[i]);
}

void Scene::RunComponentCreateHooks(Component& c) {
    SceneObject& o = *c.owner;
    if (c.destroyQueued || o.destroyPending || !o.liveInTree) return;
    if (c.activationHooks & (kCreateHook | kEnableHook)) {
        if (!RunActivationHooks(c)) return;
    } else {
        // No hook of its own to run, so nothing can change under it.
        c.awoken = true;
        if (c.enabled) c.enabledHookRan = true;
    }
    if (c.enabledHookRan && !c.started && !c.startQueued) {
        c.startQueued = true;
        // The owner's scene, not this one: a hook may just have moved the object elsewhere
        // (KeepAcrossLoads in OnCreate), and this scene may be unloaded before its next frame.
        o.scene->startQueue.emplace_back(&c);
    }
}

bool Scene::RunActivationHooks(Component& c) {
    SceneObject& o = *c.owner;
    HookScope hooks(*this, true);
    const Ref<Component> alive(c);  // see RunCreateHooks
    if (!c.awoken) {
        c.awoken = true;
        c.OnCreate();
        if (!alive) return false;
    }
    if (c.enabled && !c.enabledHookRan && !c.destroyQueued && !o.destroyPending && o.liveInTree) {
        c.enabledHookRan = true;
        c.OnEnable();
        if (!alive) return false;
    }
    return true;
}

void Scene::DisableComponent(Component& c) {
    if (!c.enabledHookRan) return;
    c.enabledHookRan = false;
    c.OnDisable();
}

void Scene::Deactivated(const Ref<SceneObject>& alive) {
    SceneObject& obj = *alive;
    HookScope hooks(*this, true);
    for (size_t i = 0; alive && i < obj.components.size(); ++i) {
        // An OnDisable may have turned the object back on: the rest stay enabled and running.
        if (obj.liveInTree) break;
        Component& c = *obj.components[i];
        if (c.enabledHookRan && (c.activationHooks & kDisableHook)) {
            const Ref<Component> component(c);
            DisableComponent(c);
            if (!component) continue;
        } else {
            c.enabledHookRan = false;  // no hook of its own to run
        }
        // Leaving the active hierarchy ends the routines of every component on the object.
        routines->StopOwner(&c);
    }
}

void Scene::MarkSubtreePending(SceneObject& root) {
    root.destroyPending = true;
    if (root.transform->ChildCount() == 0) return;  // the common case: no list to make
    std::vector<Transform*> stack(root.transform->children.begin(), root.transform->children.end());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (!t) continue;  // a hole (see Transform)
        t->Object().destroyPending = true;
        stack.insert(stack.end(), t->children.begin(), t->children.end());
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
    c.owner->SubtreeChanged();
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
    SceneObject* const one[] = {&obj};
    FreeObjects(one);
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

void Scene::FreeObjects(std::span<SceneObject* const> requested) {
    HookScope hooks(*this, false);
    const uint64_t mark = ++lastFreeMark;
    // Each object is visited once: a requested object met inside another's subtree is nested
    // (it goes with that subtree); one met again was visited before as a root of its own, and is
    // nested now. Objects already being freed by a destruction further up the stack (a destroy
    // hook freeing their parent) are left to it, cut loose from the parent freed here.
    Borrowed<SceneObject*> roots(spareRoots);
    Borrowed<Transform*> stack(spareStack);
    for (SceneObject* r : requested) {
        if (r->visitMark == mark || r->freeing) continue;
        r->visitMark = mark;
        roots->push_back(r);
        stack->assign(r->transform->children.begin(), r->transform->children.end());
        while (!stack->empty()) {
            Transform* t = stack->back();
            stack->pop_back();
            if (!t) continue;  // a hole (see Transform)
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
            stack->insert(stack->end(), t->children.begin(), t->children.end());
        }
    }
    std::erase_if(*roots, [&](SceneObject* r) { return r->nestedMark == mark; });
    // Children before parents. The list's storage is kept for the next freeing: growing and
    // dropping a list as long as a level's objects is most of what the allocator spends on a big
    // freeing.
    Borrowed<SceneObject*> order(spareOrder);
    Borrowed<std::pair<Transform*, bool>> walk(spareWalk);
    for (SceneObject* r : *roots) {
        walk->assign(1, {r->transform.get(), false});
        while (!walk->empty()) {
            auto [t, expanded] = walk->back();
            walk->pop_back();
            if (expanded) {
                order->push_back(&t->Object());
                continue;
            }
            walk->push_back({t, true});
            for (auto it = t->children.rbegin(); it != t->children.rend(); ++it)
                if (*it) walk->push_back({*it, false});
        }
    }
    // Objects that joined a marked subtree after the mark go with it, and are pending like it.
    for (SceneObject* o : *order) o->freeing = o->destroyPending = true;
    RoutineScheduler::StopBatch stopping(*routines);
    if (!inert) {
        for (SceneObject* o : *order) {
            for (size_t i = 0; i < o->components.size(); ++i) {
                Component& c = *o->components[i];
                DisableComponent(c);
                if (c.awoken) c.OnDestroy();
                routines->StopOwner(&c);
            }
        }
    }
    // Roots leave their parents, each in constant time (it empties its slot, see Transform). A
    // parent is never freed here (its root would be nested).
    for (SceneObject* r : *roots) r->transform->LeaveParent();
    // Children before parents, each freed as soon as it leaves the lists: one more visit of each
    // object, not two.
    for (SceneObject* o : *order) {
        for (auto& c : o->components) {
            Unregister(*c);
            if (c->startQueued) ++deadStarts;
            c->destroyQueued = true;
            c->EndLifetime();
        }
        o->EndLifetime();
        TakeObject(*o).reset();
    }
}

void Scene::FreeComponent(Component& c) {
    if (!inert) {
        HookScope hooks(*this, true);
        const Ref<Component> alive(c);  // see RunCreateHooks
        DisableComponent(c);
        if (alive && c.awoken) c.OnDestroy();
        if (!alive) return;
        routines->StopOwner(&c);
    }
    c.EndLifetime();
    // The owner's scene: the object may have moved (KeepAcrossLoads) since this was queued.
    Scene& home = *c.owner->scene;
    home.Unregister(c);
    if (c.startQueued) ++home.deadStarts;
    auto& list = c.owner->components;
    std::erase_if(list, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void Scene::RunReadyHooks() {
    HookScope walk(*this, true);
    Borrowed<Ref<Component>> batch(spareStarts);
    while (!startQueue.empty()) {
        batch->clear();
        batch->swap(startQueue);
        deadStarts = 0;  // the batch is read to its end
        for (auto& ref : *batch) {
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
    return c && c->Enabled() && c->Object().LiveInTree() && !c->Object().DestroyPending();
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

void Scene::RunStepHooks(uint64_t pass) {
    Walk(pass, stepWalk, &Component::OnStep);
}
void Scene::RunFrameHooks(uint64_t pass) {
    Walk(pass, frameWalk, &Component::OnFrame);
}
void Scene::RunLateFrameHooks(uint64_t pass) {
    Walk(pass, lateFrameWalk, &Component::OnLateFrame);
}

SceneObject* Scene::FindTagged(std::string_view tag) const {
    for (size_t i = 0; i < objects.Size(); ++i)
        if (auto& o = objects.At(i); o && !o->destroyPending && o->LiveInTree() && o->Tag() == tag)
            return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (size_t i = 0; i < objects.Size(); ++i)
        if (auto& o = objects.At(i); o && !o->destroyPending && o->LiveInTree() && o->Tag() == tag)
            out.push_back(o.get());
    return out;
}

SceneObject* Scene::Find(std::string_view objName) const {
    for (size_t i = 0; i < objects.Size(); ++i)
        if (auto& o = objects.At(i);
            o && !o->destroyPending && o->LiveInTree() && o->Name() == objName)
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
        std::unique_ptr<SceneObject> owned = TakeObject(*o);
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
    searchAnswers.clear();
    nextSearchAnswer = 0;
    deadStarts = 0;
    untidy = false;
}
