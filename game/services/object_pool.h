#pragma once
// The algorithm both pools share: load every template of a resource folder at start-up, make
// copies of each, hand copies out by template name and take them back. The two pools differ only
// in the PoolPolicy they pass.

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/core/scene_singleton.h"
#include "game/services/poolable_object.h"
#include "platform/core/vec.h"
#include "platform/scene/template.h"

/// One registered template.
struct PoolEntry {
    /// The template loaded from the resource folder; the resource registry owns it.
    const Template* tmpl = nullptr;
    /// The key for Spawn.
    std::string templateName;
    /// Copies made at start: the template's poolCount.
    int preloadCount = 0;
    /// The template's 1-based position in the loaded list.
    int uniqueID = 0;
    bool deactivation = true;
};

/// One copy.
struct PoolObject {
    PoolObject(int uniqueID, SceneObject& gob);

    /// The copy's pooled component; none when the copy has none (it is pooled without hooks).
    Ref<PoolableObject> poolableObject;
    int uniqueID;
    /// The copy; none once something else destroyed it.
    Ref<SceneObject> gob;
    /// True while the copy waits in the pool.
    bool ready = true;
    /// The copy's name when it was made.
    std::string gobName;
    bool deactivation = true;
};

/// Where the pools differ.
struct PoolPolicy {
    /// The resource folder of the templates.
    std::string_view targetDir;
    /// The pool's name in its start-up log lines ("GamePoolPrefabs").
    std::string_view logName;
    /// Whether a template with poolCount < 1 is registered (with no copies) or skipped.
    bool registerEmptyTemplates;
    /// Whether an entry's deactivation comes from the template's poolDeactivation (else true).
    bool deactivationFromTemplate;
    /// Whether a waiting copy is an inactive child of the pool's object and is handed out at the
    /// scene root (else it keeps its parent and is deactivated or parked far away).
    bool waitUnderPool;
};

class ObjectPool {
  public:
    /// Where a game-pool copy that is not deactivated waits.
    static constexpr Vec3 PARKING_POSITION{10000, 10000, 0};

    /// Authored: make a new copy when every copy of a template is in use.
    bool expandIfNeeded = true;

    /// Hands out a copy of the named template: the earliest-made waiting one that is not being
    /// destroyed (a copy its own enable hooks destroy is passed over), or a new one when none is
    /// left and expandIfNeeded (none when its hooks destroy it). None for an unknown name, a
    /// template without copies, or when all are in use and the pool may not grow. The copy lives
    /// until it is destroyed (with the scene, or by whoever holds it); the Ref then reads none.
    Ref<SceneObject> Spawn(std::string_view name);
    Ref<SceneObject> Spawn(const Template& tmpl);
    Ref<SceneObject> SpawnEnemy(std::string_view name);
    /// Spawn(name), then the world position and the world rotation from Euler angles (degrees).
    Ref<SceneObject> Spawn(std::string_view name, Vec3 position, Vec3 rotation);
    /// As above, then under parent (world position kept) when parent is not null.
    Ref<SceneObject> Spawn(std::string_view name, Vec3 position, Vec3 rotation, Transform* parent);
    /// Spawn(name), then under parent (world position kept) when parent is not null.
    Ref<SceneObject> Spawn(std::string_view name, Transform* parent);

    /// Takes a copy back. A copy already waiting, and an object this pool did not make, are left
    /// alone.
    void Despawn(SceneObject& obj);
    void Despawn(Transform& transform);

    /// The registered template of that name, or null.
    const PoolEntry* Entry(std::string_view name) const;
    /// The copies of the named template in the order made (empty for an unknown name). A copy
    /// destroyed from outside stays listed with a dead gob (pending until the end of the frame)
    /// and is never handed out again.
    const std::deque<PoolObject>& Copies(std::string_view name) const;

  protected:
    explicit ObjectPool(const PoolPolicy& policy) : policy(policy) {}
    ~ObjectPool() = default;

    /// Start-up: loads the templates of the policy's folder and makes their copies in the scene
    /// of owner (the pool's own component).
    void LoadTemplates(Component& owner);

    /// The copies of each template, by uniqueID, in the order made. A deque: hooks that run while
    /// a copy is parked or handed out may make more copies without moving the ones held.
    std::map<int, std::deque<PoolObject>> POOL;
    /// A copy's instance id to its template's uniqueID.
    std::unordered_map<int, int> INSTANCE_IDS;
    /// The registered templates by name.
    std::map<std::string, PoolEntry, std::less<>> ENTRIES;

  private:
    PoolObject& MakeCopy(const PoolEntry& entry);
    void Park(PoolObject& copy);
    /// Hands the copy out; false when its hooks destroyed it (it is then not handed out).
    bool Activate(PoolObject& copy);

    const PoolPolicy& policy;
    Component* owner = nullptr;
};

/// A pool that is the single instance of its class T in the scene. T provides
/// `static constexpr PoolPolicy POLICY`.
template <class T>
class PoolSingleton : public SceneSingleton<T>, public ObjectPool {
  public:
    PoolSingleton() : ObjectPool(T::POLICY) {}

    void OnCreate() override {
        SceneSingleton<T>::OnCreate();
        if (!this->IsRegisteredInstance()) return;
        LoadTemplates(*this);
    }
};
