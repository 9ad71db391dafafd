#pragma once
// Base of every behaviour on a scene object. The scene calls the hooks in the order of the
// frame loop; see Engine::RunFrame.

#include <cstdint>
#include <memory>

#include "platform/core/lifetime.h"
#include "platform/routine/routine.h"

class SceneObject;
class Transform;
class Scene;
class Collider;
struct Collision;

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
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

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
    SceneObject* owner = nullptr;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool startQueued = false;
    bool enabledHookRan = false;  // OnEnable ran without a matching OnDisable
    bool destroyQueued = false;
    uint64_t slotKey = 0;   // its place in the scene's lists (see OrderedSlots)
    uint64_t lastPass = 0;  // the last frame walk that called a hook of this component
};
