#pragma once
// An object in a scene: a name, a tag, activation, a transform and components.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/lifetime.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"

class Scene;

class SceneObject : public Lifetime {
  public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    const std::string& Name() const { return name; }
    void SetName(std::string n) { name = std::move(n); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string t) { tag = std::move(t); }
    bool HasTag(std::string_view t) const { return tag == t; }
    /// Unique for the whole run; never reused.
    int InstanceId() const { return instanceId; }
    Scene& GetScene() const { return *scene; }

    Transform& GetTransform() { return *transform; }
    const Transform& GetTransform() const { return *transform; }
    /// Swaps the plain transform for a derived kind (a UI rect), keeping its values, parent,
    /// children and sibling place. Call while building, before anything holds the old one.
    template <class T>
    T& UseTransform() {
        if (auto* t = dynamic_cast<T*>(transform.get())) return *t;
        auto t = std::make_unique<T>(*this);
        T& ref = *t;
        ReplaceTransform(std::move(t));
        return ref;
    }

    bool LiveSelf() const { return liveSelf; }
    bool LiveInTree() const { return liveInTree; }
    /// Activation runs OnCreate (first time) and OnEnable down the tree, deactivation OnDisable,
    /// and stops the routines of every component that leaves the active hierarchy.
    void SetLive(bool active);
    /// Marked for destruction at the end of the frame.
    bool DestroyPending() const { return destroyPending; }

    /// Adds a component; its OnCreate and OnEnable run at once when the object is active and no
    /// template build is under way, otherwise at activation / the end of the build. The scene
    /// walks it only for the frame hooks T overrides, and lists it under T's kinds if T has any.
    template <class T, class... A>
    T& Attach(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        std::span<const ComponentKind> kinds;
        if constexpr (requires { typename T::Kinds::Type; }) kinds = T::Kinds::Ids();
        static_cast<Component&>(ref).madeAs = ComponentTypeOf<T>();
        Attach(std::move(c), FrameHooksOf<T>(), ActivationHooksOf<T>(), kinds);
        return ref;
    }
    template <class T>
    T* Find() const {
        for (auto& c : components)
            if (!c->destroyQueued)
                if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (!c->destroyQueued)
                if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    /// Depth-first, this object first; inactive objects only when includeInactive.
    template <class T>
    T* FindBelow(bool includeInactive = false) const;
    /// Every T in FindBelow's order. The scene keeps the last answers per object
    /// and type for as long as the subtree's version stays (see SubtreeVersion): asking again
    /// about a subtree nothing changed in costs a copy of the answer, not a walk.
    template <class T>
    std::vector<T*> FindAllBelow(bool includeInactive = false) const;
    template <class T>
    T* FindAbove() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    /// Changes whenever what a search of this subtree finds may have changed: a component added
    /// to it or destroyed in it, an object of it (this one included) entering or leaving the
    /// active hierarchy, a child added to it, taken from it or moved among its siblings. Values
    /// never repeat, across all objects.
    uint64_t SubtreeVersion() const { return subtreeVersion; }

  private:
    friend class Scene;
    friend class Component;
    friend class Transform;
    void Attach(std::unique_ptr<Component> c, uint8_t hooks, uint8_t activationHooks,
                std::span<const ComponentKind> kinds);
    void ReplaceTransform(std::unique_ptr<Transform> t);
    /// Recomputes the cached hierarchy activation below this object and runs the hooks of
    /// whatever entered or left the active hierarchy.
    void HierarchyActivationChanged();
    struct ActivationChange {
        Ref<SceneObject> object;
        bool entered;  // else it left the active hierarchy
    };
    void RecomputeActive(std::vector<ActivationChange>& changes);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
    // A new version for this object and each of its ancestors.
    void SubtreeChanged();
    // The scene's kept answer of FindAllBelow for this subtree, type and flag, if the
    // subtree has not changed since; and keeping one.
    const std::vector<void*>* KeptSearch(const void* type, bool includeInactive) const;
    void KeepSearch(const void* type, bool includeInactive, std::vector<void*> found) const;
    template <class T>
    static const void* SearchKey() {
        static const char key = 0;
        return &key;
    }

    Scene* scene;
    std::string name;
    std::string tag;  // empty: no tag
    int instanceId;
    bool liveSelf = true;
    bool liveInTree = true;
    bool destroyPending = false;
    bool freeing = false;  // its destroy hooks are running or done: the hierarchy around it is fixed
    uint64_t slotKey = 0;  // its place in the scene's object list
    // Marks of the destruction that last looked at it (Scene::FreeObjects).
    uint64_t visitMark = 0;
    uint64_t nestedMark = 0;
    uint64_t subtreeVersion;
    std::unique_ptr<Transform> transform;
    std::vector<std::unique_ptr<Component>> components;
};

template <class T>
T* Component::Find() const {
    return owner->Find<T>();
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !LiveInTree()) return;
    for (auto& c : components) {
        if (c->destroyQueued) continue;
        if (auto* t = ComponentAs<T>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (Transform* child : transform->Children()) {
        child->Object().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T>
T* SceneObject::FindBelow(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> SceneObject::FindAllBelow(bool includeInactive) const {
    std::vector<T*> out;
    // Kept as void* made from T*, so read back as T* exactly.
    using Stored = std::conditional_t<std::is_const_v<T>, const void*, void*>;
    if (const std::vector<void*>* kept = KeptSearch(SearchKey<T>(), includeInactive)) {
        out.reserve(kept->size());
        for (void* p : *kept) out.push_back(static_cast<T*>(static_cast<Stored>(p)));
        return out;
    }
    CollectInChildren(out, includeInactive, false);
    std::vector<void*> found;
    found.reserve(out.size());
    for (T* t : out) found.push_back(const_cast<void*>(static_cast<const void*>(t)));
    KeepSearch(SearchKey<T>(), includeInactive, std::move(found));
    return out;
}

template <class T>
T* SceneObject::FindAbove() const {
    for (const Transform* t = transform.get(); t != nullptr; t = t->Parent())
        if (auto* c = t->Object().Find<T>()) return c;
    return nullptr;
}
