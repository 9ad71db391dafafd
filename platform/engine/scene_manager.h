#pragma once
// The loaded scene, the scene of objects that survive loads, and scene loading by name.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/event/event.h"
#include "platform/scene/scene.h"

class SceneManager {
  public:
    using SceneBuilder = std::function<void(Scene&)>;

    SceneManager();
    ~SceneManager();

    /// Registers how a scene is built; OpenScene(name) runs the builder into a fresh scene.
    void Register(const std::string& name, SceneBuilder builder);
    bool IsRegistered(const std::string& name) const;

    /// Requests a load; it happens at the end of the current frame (all the old scene's
    /// objects are destroyed first). An unknown name logs one line and changes nothing.
    /// Returns false for an unknown name.
    bool OpenScene(const std::string& name);
    /// Loads at once (start-up and tests). Called while the loaded scene runs its hooks (a frame
    /// hook, a destroy hook, the hooks of its build) it acts as OpenScene, with one log line.
    bool OpenSceneNow(const std::string& name);

    Scene& Active() { return *active; }
    /// Objects moved here survive scene loads.
    Scene& Persistent() { return *persistent; }
    /// Moves the root of obj's tree to the persistent scene.
    void KeepAcrossLoads(SceneObject& obj);

    /// Raised after a scene was built, with its name.
    Event<SceneManager, const std::string&> SceneLoaded;

    /// Calls fn for the active scene, then the persistent one.
    template <class F>
    void ForEachScene(F&& fn) {
        fn(*active);
        fn(*persistent);
    }
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        if (T* t = active->FindFirst<T>(includeInactive)) return t;
        return persistent->FindFirst<T>(includeInactive);
    }

    /// Frame step 10 work: a requested load happens here.
    void ProcessPendingLoad();

    /// The routines of every scene's components.
    RoutineScheduler& Routines() { return routines; }

  private:
    RoutineScheduler routines;  // declared first: scenes stop their routines as they go
    std::map<std::string, SceneBuilder> builders;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::string pendingLoad;
};
