#pragma once
// Base of every behaviour on a scene object. The scene calls the hooks in the order of the
// frame loop; see Engine::RunFrame.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/core/lifetime.h"
#include "platform/routine/routine.h"

class SceneObject;
class Transform;
class Scene;
class Collider;
struct Collision;

/// A small number for a component type that the scene lists by kind (see ComponentKinds).
using ComponentKind = uint32_t;
ComponentKind NextComponentKind();
template <class T>
ComponentKind KindOf() {
    static const ComponentKind kind = NextComponentKind();
    return kind;
}

/// A small number for each type components are made of (Attach's T), from 1.
uint32_t NextComponentType();
template <class T>
uint32_t ComponentTypeOf() {
    static const uint32_t type = NextComponentType();
    return type;
}

/// Declared by a component type to be listed by kind, so Scene::Each, FindFirst and FindAll
/// visit only its components: `using Kinds = ComponentKinds<BoxCollider, Collider>;` lists a
/// BoxCollider under its own kind and under its base Collider (which declares its own Kinds).
/// A type that declares none inherits its base's: its components are listed under the base's
/// kinds, and searches for it read the base's list.
template <class Self, class... Bases>
struct ComponentKinds {
    using Type = Self;
    static std::span<const ComponentKind> Ids() {
        static_assert((std::is_base_of_v<Bases, Self> && ...),
                      "a component is listed only under its own bases");
        static const std::array<ComponentKind, 1 + sizeof...(Bases)> ids{KindOf<Self>(), KindOf<Bases>()...};
        return ids;
    }
};
/// T declares its own kind (not only inherits one).
template <class T>
constexpr bool DeclaresOwnKind() {
    if constexpr (requires { typename T::Kinds::Type; })
        return std::is_same_v<typename T::Kinds::Type, T>;
    else
        return false;
}
template <class T>
concept ListedKind = DeclaresOwnKind<T>();

/// Which frame hooks a component type overrides; the scene walks a component only for those.
enum FrameHooks : uint8_t { kStepHook = 1, kFrameHook = 2, kLateFrameHook = 4, kAllFrameHooks = 7 };
/// Which activation hooks a component type overrides. One it does not override does nothing, so
/// the scene neither calls it nor guards against what it might do.
enum ActivationHooks : uint8_t {
    kCreateHook = 1,
    kEnableHook = 2,
    kDisableHook = 4,
    kAllActivationHooks = 7
};

class Component;
template <class T>
T* ComponentAs(Component* c);

class Component : public Lifetime {
  public:
    Component() = default;
    ~Component() override = default;

    SceneObject& Object() const { return *owner; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    /// A disabled component gets no frame hooks; its routines keep running.
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    /// Enabled and its object active in the hierarchy.
    bool IsLiveAndEnabled() const;

    template <class T>
    T* Find() const;

    /// Starts a routine owned by this component: it runs at once up to its first wait, and
    /// stops (its frame destroyed) when this component or its object is destroyed or the
    /// object deactivated. Starting on an inactive object logs and does nothing.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Hooks, in the order a component meets them.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnReady() {}
    virtual void OnStep() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnVolumeEnter(Collider&) {}
    virtual void OnVolumeExit(Collider&) {}
    virtual void OnHit(const Collision&) {}

  private:
    friend class SceneObject;
    friend class Scene;
    template <class T>
    friend T* ComponentAs(Component* c);
    SceneObject* owner = nullptr;
    std::span<const ComponentKind> kinds;  // the kind lists it is in
    uint8_t hooks = kAllFrameHooks;        // the frame walks it is in
    uint8_t activationHooks = kAllActivationHooks;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool startQueued = false;
    bool enabledHookRan = false;  // OnEnable ran without a matching OnDisable
    bool destroyQueued = false;
    uint64_t slotKey = 0;   // its place in the scene's lists (see OrderedSlots)
    uint64_t lastPass = 0;  // the last frame walk that called a hook of this component
    uint32_t madeAs = 0;    // the type it was made as (ComponentTypeOf), 0 if not known
};

/// c as a T, or null: dynamic_cast<T*>(c), with the answer kept per type c was made as (a made
/// object's type decides it), so a search among many components tests each type once.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_same_v<T, Component> || std::is_same_v<T, const Component>) {
        return c;
    } else {
        const uint32_t type = c->madeAs;
        if (type == 0) return dynamic_cast<T*>(c);
        // By type: 0 not asked yet, 1 not a T, 2 a T.
        thread_local std::vector<uint8_t> known;
        if (type < known.size() && known[type] != 0) {
            if (known[type] == 1) return nullptr;
            // A base of T reached without a virtual step (the usual case) converts statically.
            if constexpr (requires(Component * p) { static_cast<T*>(p); })
                return static_cast<T*>(c);
            else
                return dynamic_cast<T*>(c);
        }
        T* t = dynamic_cast<T*>(c);
        if (type >= known.size()) known.resize(type + 1, 0);
        known[type] = t ? 2 : 1;
        return t;
    }
}

/// The frame hooks T overrides. A hook T does not override still has the type of Component's,
/// void (Component::*)(); one T overrides out of reach (private) cannot be named here and counts
/// as overridden.
template <class T>
constexpr uint8_t FrameHooksOf() {
    using Plain = void (Component::*)();
    uint8_t hooks = 0;
    if constexpr (requires { &T::OnStep; }) {
        if (!std::is_same_v<decltype(&T::OnStep), Plain>) hooks |= kStepHook;
    } else {
        hooks |= kStepHook;
    }
    if constexpr (requires { &T::OnFrame; }) {
        if (!std::is_same_v<decltype(&T::OnFrame), Plain>) hooks |= kFrameHook;
    } else {
        hooks |= kFrameHook;
    }
    if constexpr (requires { &T::OnLateFrame; }) {
        if (!std::is_same_v<decltype(&T::OnLateFrame), Plain>) hooks |= kLateFrameHook;
    } else {
        hooks |= kLateFrameHook;
    }
    return hooks;
}

/// The activation hooks T overrides, told apart as FrameHooksOf does.
template <class T>
constexpr uint8_t ActivationHooksOf() {
    using Plain = void (Component::*)();
    uint8_t hooks = 0;
    if constexpr (requires { &T::OnCreate; }) {
        if (!std::is_same_v<decltype(&T::OnCreate), Plain>) hooks |= kCreateHook;
    } else {
        hooks |= kCreateHook;
    }
    if constexpr (requires { &T::OnEnable; }) {
        if (!std::is_same_v<decltype(&T::OnEnable), Plain>) hooks |= kEnableHook;
    } else {
        hooks |= kEnableHook;
    }
    if constexpr (requires { &T::OnDisable; }) {
        if (!std::is_same_v<decltype(&T::OnDisable), Plain>) hooks |= kDisableHook;
    } else {
        hooks |= kDisableHook;
    }
    return hooks;
}
