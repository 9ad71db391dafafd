#pragma once
// A scene owns its objects and its routines; it runs the hooks of its components in the order
// the engine's frame loop asks for, and frees destroyed objects at the end of the frame.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vec.h"
#include "platform/routine/routine.h"
#include "platform/scene/internal/ordered_slots.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/template.h"

class Scene {
  public:
    /// An inert scene never runs hooks (templates' prototypes live in one).
    /// Routines of this scene's components run on the given scheduler (the engine's), or on
    /// one of the scene's own when none is given.
    explicit Scene(std::string name, bool inert = false, RoutineScheduler* scheduler = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    bool IsInert() const { return inert; }

    /// A new empty object, active, at the origin; under parent when given (local origin).
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Builds a template: hooks of the new tree run after the whole tree is built.
    SceneObject& Make(const Template& tmpl, Transform* parent = nullptr);
    SceneObject& Make(const Template& tmpl, Vec3 position, Quat rotation, Transform* parent = nullptr);

    /// Marks an object (and its subtree) for destruction at the end of the frame. Twice is harmless.
    void Destroy(SceneObject& obj);
    void Destroy(Component& c);
    /// Destroys now, running the destroy hooks (for teardown and tests). While the object's scene
    /// runs hooks that a free would pull out from under (a frame walk, OnReady, Each, and every
    /// run of OnCreate, OnEnable and OnDisable: an added component, a change of activation or of
    /// enabled, the end of a build, a component's own destruction) the object may be the one whose
    /// hook is running: it is marked as by Destroy instead and goes at the end of the frame (one
    /// log line). Destroy hooks of a destruction under way free a live object at once.
    void DestroyNow(SceneObject& obj);

    /// Holds hooks back until the outermost scope closes; templates build inside one.
    class BuildScope {
      public:
        explicit BuildScope(Scene& s);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        Scene& scene;
    };

    // Search. Inactive objects are found only with includeInactive; objects pending
    // destruction are never found.
    SceneObject* FindTagged(std::string_view tag) const;
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
    SceneObject* Find(std::string_view name) const;
    /// The first component of type T. A type with kinds of its own (ListedKind) is read from its
    /// kind list, in the order components were added (kept objects: in the order they were
    /// kept); a type that only inherits kinds, from its base's list; any other type by a scan of
    /// every object, in the order the objects were made.
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachOf<T>(includeInactive, [&](T& c) {
            found = &c;
            return false;
        });
        return found;
    }
    /// Every component of type T, in FindFirst's order.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachOf<T>(includeInactive, [&](T& c) {
            out.push_back(&c);
            return true;
        });
        return out;
    }
    /// Calls fn(T&) for every listed component of kind T (T declares its kinds, see
    /// ComponentKinds) on an object that is not pending destruction and, unless includeInactive,
    /// active in the hierarchy; enabled or not (the caller decides). A frame walk: components
    /// added meanwhile are met next time, those destroyed meanwhile are skipped, and DestroyNow
    /// waits for the end of the frame.
    template <ListedKind T, class F>
    void Each(F&& fn, bool includeInactive = false) {
        HookScope walk(*this, true);
        const ComponentKind kind = KindOf<T>();
        if (kind >= kindLists.size()) return;
        for (size_t i = 0, n = kindLists[kind].Size(); i < n; ++i) {
            Component* c = kindLists[kind].At(i);
            if (c && Listed(*c, includeInactive)) fn(static_cast<T&>(*c));
        }
    }
    /// Root objects in creation order.
    std::vector<SceneObject*> RootObjects() const;
    size_t ObjectCount() const { return objects.Count(); }

    RoutineScheduler& Routines() { return *routines; }

    // Frame phases, called by the engine in its fixed order. A hook called from them may add,
    // destroy and move objects: the walk meets the components registered when it began, skips
    // those gone since, and the lists drop the gaps after the walk.
    void RunReadyHooks();
    /// Each walk of a hook across the scenes has its own pass number (the engine counts them);
    /// a component gets at most one call per pass.
    void RunStepHooks(uint64_t pass);
    void RunFrameHooks(uint64_t pass);
    void RunLateFrameHooks(uint64_t pass);
    /// Frees everything marked for destruction (repeats until nothing new is marked).
    void ProcessDestroyed();

    /// Moves a root object (with its subtree) to another scene; used to keep objects alive
    /// across scene loads.
    void MoveObjectTo(SceneObject& root, Scene& target);
    /// Destroys every object now, running destroy hooks (scene unload). While the scene runs hooks
    /// of its own (Busy), every object is marked instead and goes at the end of the frame.
    void DestroyAll();
    /// Running hooks of its own (a frame walk, the hooks of a finished build, destroy hooks) and
    /// reading its lists again when they return: the scene must not be freed now.
    bool Busy() const { return hookDepth > 0 || buildDepth > 0; }

  private:
    friend class SceneObject;
    /// Not destroyed, on an object not pending, active unless includeInactive.
    static bool Listed(const Component& c, bool includeInactive);
    // Calls fn(T&) for FindFirst's components until it returns false.
    template <class T, class F>
    void ForEachOf(bool includeInactive, F&& fn) const {
        if constexpr (requires { typename T::Kinds::Type; }) {
            const ComponentKind kind = KindOf<typename T::Kinds::Type>();
            if (kind >= kindLists.size()) return;
            const auto& list = kindLists[kind];
            for (size_t i = 0; i < list.Size(); ++i) {
                Component* c = list.At(i);
                if (!c || !Listed(*c, includeInactive)) continue;
                if constexpr (ListedKind<T>) {
                    if (!fn(static_cast<T&>(*c))) return;
                } else if (auto* t = ComponentAs<T>(c)) {
                    if (!fn(*t)) return;
                }
            }
        } else {
            for (size_t i = 0; i < objects.Size(); ++i) {
                SceneObject* o = objects.At(i).get();
                if (!o || o->destroyPending || (!includeInactive && !o->LiveInTree())) continue;
                for (T* c : o->FindAll<T>())
                    if (!fn(*c)) return;
            }
        }
    }
    friend class Component;
    friend class Transform;
    void Register(Component& c);
    void Unregister(Component& c);
    // Empty a slot of a list, noting that Tidy has something to squeeze once it is sparse.
    void Take(OrderedSlots<Component*>& list, uint64_t key);
    std::unique_ptr<SceneObject> TakeObject(SceneObject& o);
    /// Counts a run of hooks; with holdsDestroyNow (frame walks, creation, enable and disable
    /// hooks) DestroyNow inside it only marks. The lists are tidied when the outermost one ends.
    class HookScope {
      public:
        HookScope(Scene& s, bool holdsDestroyNow) : scene(s), holds(holdsDestroyNow) {
            ++scene.hookDepth;
            if (holds) ++scene.heldDepth;
        }
        ~HookScope() {
            if (holds) --scene.heldDepth;
            if (--scene.hookDepth == 0 && (scene.untidy || scene.deadStarts >= MIN_DEAD_STARTS)) scene.Tidy();
        }
        HookScope(const HookScope&) = delete;
        HookScope& operator=(const HookScope&) = delete;

      private:
        Scene& scene;
        bool holds;
    };
    void Tidy();
    bool HooksHeld() const { return inert || buildDepth > 0; }
    void Walk(uint64_t pass, OrderedSlots<Component*>& list, void (Component::*hook)());
    // RunCreateHooks and Deactivated take the caller's Ref of a live object: it tells them whether a
    // hook destroyed the object.
    void RunCreateHooks(const Ref<SceneObject>& obj);
    void RunComponentCreateHooks(Component& c);
    // OnCreate and OnEnable as RunComponentCreateHooks runs them; false when they destroyed c.
    bool RunActivationHooks(Component& c);
    void DisableComponent(Component& c);
    void Deactivated(const Ref<SceneObject>& obj);
    static void MarkSubtreePending(SceneObject& obj);
    /// Frees the requested objects with their subtrees, in time linear in what is freed.
    void FreeObjects(std::span<SceneObject* const> requested);
    void FreeComponent(Component& c);
    void FlushPendingCreates();
    void AddObject(std::unique_ptr<SceneObject> obj);

    std::string name;
    bool inert;
    int buildDepth = 0;
    int hookDepth = 0;  // runs of hooks under way (see Busy)
    int heldDepth = 0;  // runs of hooks under way that DestroyNow waits for (see HookScope)
    // Objects in the order they were made (or moved here); freeing one leaves a hole (see Tidy).
    OrderedSlots<std::unique_ptr<SceneObject>> objects;
    // The components of each frame walk (only those overriding its hook) and of each kind, in the
    // order they joined this scene.
    OrderedSlots<Component*> stepWalk, frameWalk, lateFrameWalk;
    std::vector<OrderedSlots<Component*>> kindLists;  // by ComponentKind
    bool untidy = false;                              // a list became sparse since the last Tidy
    std::vector<Ref<Component>> startQueue;
    size_t deadStarts = 0;  // components freed while queued to start (Tidy drops them)
    static constexpr size_t MIN_DEAD_STARTS = 32;
    std::vector<Ref<SceneObject>> pendingCreate;
    std::vector<Ref<SceneObject>> destroyQueue;
    std::vector<Ref<Component>> componentDestroyQueue;
    // Storage of the lists of a freeing, a build's end and the starts, kept between calls.
    std::vector<SceneObject*> spareRoots, spareOrder;
    std::vector<Transform*> spareStack;
    std::vector<std::pair<Transform*, bool>> spareWalk;
    std::vector<Ref<SceneObject>> spareCreate;
    std::vector<Ref<Component>> spareStarts;
    std::unique_ptr<RoutineScheduler> ownRoutines;
    RoutineScheduler* routines;
    // The last answers of SceneObject::FindAllBelow, each good while its subtree's
    // version stays; the oldest makes room once there are MAX_SEARCH_ANSWERS.
    struct SearchAnswer {
        int root;  // instance id
        const void* type;
        bool includeInactive;
        uint64_t version;
        std::vector<void*> found;
    };
    static constexpr size_t MAX_SEARCH_ANSWERS = 64;
    std::vector<SearchAnswer> searchAnswers;
    size_t nextSearchAnswer = 0;
};
