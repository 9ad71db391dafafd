#pragma once
// Bases of the game's single instances.

#include <memory>

#include "platform/core/asset.h"
#include "platform/core/run_state.h"
#include "platform/scene/scene.h"

/// Base of every manager that lives on a scene object. The first instance to be created
/// registers as T::Instance; a later one destroys its own scene object (with all its
/// components) while the registered one is alive. Instance reads as none once the registered
/// instance's object is destroyed, so the next scene's manager registers. Subclasses that
/// override OnCreate call this one first and stop unless IsRegisteredInstance().
template <class T>
class SceneSingleton : public Component {
    static inline Ref<T> instance;

  public:
    /// The registered instance, or none.
    static inline const Ref<T>& Instance = instance;

    void OnCreate() override {
        if (instance && instance.Get() != this) {
            GetScene().Destroy(Object());
            return;
        }
        instance = static_cast<T*>(this);
    }

  protected:
    bool IsRegisteredInstance() const { return instance.Get() == this; }
};

/// Base of configuration assets: Instance finds the first loaded asset of class T and caches
/// it; while none is loaded every access searches again and yields nullptr. The cache is
/// forgotten when an engine starts or ends.
template <class T>
class SingletonAsset : public Asset {
    static inline std::weak_ptr<T> cached;
    static inline const bool cacheReset = RunState::AtReset([] { cached.reset(); });

  public:
    static T* Instance() {
        (void)cacheReset;  // named here so that every class that is used registers its reset
        if (auto strong = cached.lock()) return strong.get();
        auto found = LoadedAssets::FindFirst<T>();
        cached = found;
        return found.get();
    }
};
