#include "game/services/object_pool.h"

#include <string>

#include "platform/device/debug_log.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

PoolObject::PoolObject(int uniqueID, SceneObject& gob) : uniqueID(uniqueID), gob(&gob), gobName(gob.Name()) {}

void ObjectPool::LoadTemplates(Component& ownerComponent) {
    owner = &ownerComponent;
    const std::string logName(policy.logName);
    DebugLog::Log("Loading " + logName + " templates from content folder " + std::string(policy.targetDir));

    // Only templates that carry a pooled component count as loaded, and their positions among
    // those give the uniqueIDs.
    std::vector<const Template*> loaded;
    for (const Template* tmpl : Resources::LoadAllTemplates(policy.targetDir))
        if (tmpl->Prototype().Find<PoolableObject>() != nullptr) loaded.push_back(tmpl);

    for (size_t k = 0; k < loaded.size(); ++k) {
        const Template& tmpl = *loaded[k];
        const PoolableObject& authored = *tmpl.Prototype().Find<PoolableObject>();
        PoolEntry entry;
        entry.tmpl = &tmpl;
        entry.templateName = tmpl.Name();
        entry.preloadCount = authored.poolCount;
        entry.uniqueID = static_cast<int>(k) + 1;
        entry.deactivation = policy.deactivationFromTemplate ? authored.poolDeactivation : true;
        if (entry.preloadCount < 1 && !policy.registerEmptyTemplates) continue;
        const PoolEntry& registered = ENTRIES.insert_or_assign(entry.templateName, entry).first->second;
        for (int i = 0; i < registered.preloadCount; ++i) MakeCopy(registered);
    }
    DebugLog::Log("Loaded " + logName + ": " + std::to_string(loaded.size()));
}

PoolObject& ObjectPool::MakeCopy(const PoolEntry& entry) {
    SceneObject& gob = owner->GetScene().Make(*entry.tmpl, Vec3{}, Quat::Identity());
    gob.SetName(entry.templateName);
    PoolObject copy(entry.uniqueID, gob);
    copy.deactivation = entry.deactivation;
    copy.poolableObject = gob.Find<PoolableObject>();
    if (!copy.poolableObject) DebugLog::Error("The class doesnt extend PoolableObject! " + gob.Name());
    std::deque<PoolObject>& copies = POOL[entry.uniqueID];
    copies.push_back(std::move(copy));
    INSTANCE_IDS[gob.InstanceId()] = entry.uniqueID;
    // Parked once it is in the list, so that an OnDespawned that asks the pool already finds it.
    PoolObject& made = copies.back();
    Park(made);
    return made;
}

void ObjectPool::Park(PoolObject& copy) {
    // By Ref: the hooks run here may destroy the copy at once. The copy's own Ref (its place in
    // the deque stays put while hooks make more copies).
    const Ref<SceneObject>& gob = copy.gob;
    if (!gob) return;
    if (!gob->LiveInTree()) gob->SetLive(true);
    if (!gob) return;
    if (PoolableObject* pooled = copy.poolableObject.Get()) pooled->OnDespawned();
    if (!gob) return;
    if (policy.waitUnderPool) {
        gob->GetTransform().Reparent(&owner->GetTransform(), true);
        gob->SetLive(false);
    } else if (copy.deactivation) {
        gob->SetLive(false);
    } else {
        gob->GetTransform().SetPosition(PARKING_POSITION);
    }
    copy.ready = true;
}

bool ObjectPool::Activate(PoolObject& copy) {
    // By Ref: an enable hook may destroy the copy, at once or at the end of the frame; either way
    // it is not handed out, and hears no OnSpawned.
    const Ref<SceneObject>& gob = copy.gob;
    auto gone = [&] { return !gob || gob->DestroyPending(); };
    if (gone()) return false;
    // Taken before the hooks run, so that a hook asking for the same template gets another copy.
    copy.ready = false;
    if (policy.waitUnderPool) {
        gob->SetLive(true);
        if (gone()) return false;
        gob->GetTransform().Reparent(nullptr, true);
    } else if (copy.deactivation) {
        gob->SetLive(true);
    }
    if (gone()) return false;
    if (PoolableObject* pooled = copy.poolableObject.Get()) pooled->OnSpawned();
    return true;
}

Ref<SceneObject> ObjectPool::Spawn(std::string_view name) {
    auto entryIt = ENTRIES.find(name);
    if (entryIt == ENTRIES.end()) return nullptr;
    auto poolIt = POOL.find(entryIt->second.uniqueID);
    if (poolIt == POOL.end()) return nullptr;
    std::deque<PoolObject>& copies = poolIt->second;
    // Hooks run while a copy is handed out may make more copies, which ends the deque's
    // iterators (not its elements): after a hand-out that fails the scan goes on from its index.
    // Stepping an iterator is what keeps a scan past many copies in use cheap.
    size_t i = 0;
    for (auto it = copies.begin(); it != copies.end(); ++it, ++i) {
        PoolObject& copy = *it;
        // A copy destroyed from outside (its parent went with a screen, say) never comes back,
        // also while its destruction waits for the end of the frame: it would vanish then.
        if (!copy.ready || !copy.gob || copy.gob->DestroyPending()) continue;
        if (Activate(copy)) return copy.gob;
        it = copies.begin() + static_cast<std::ptrdiff_t>(i);
    }
    if (!expandIfNeeded || owner == nullptr) return nullptr;
    PoolObject& made = MakeCopy(entryIt->second);
    Ref<SceneObject> gob = made.gob;
    if (!Activate(made)) return nullptr;
    return gob;
}

Ref<SceneObject> ObjectPool::Spawn(const Template& tmpl) {
    return Spawn(tmpl.Name());
}

Ref<SceneObject> ObjectPool::SpawnEnemy(std::string_view name) {
    return Spawn(name);
}

Ref<SceneObject> ObjectPool::Spawn(std::string_view name, Vec3 position, Vec3 rotation) {
    Ref<SceneObject> gob = Spawn(name);
    if (!gob) return nullptr;
    gob->GetTransform().SetPosition(position);
    gob->GetTransform().SetEulerAngles(rotation);
    return gob;
}

Ref<SceneObject> ObjectPool::Spawn(std::string_view name, Vec3 position, Vec3 rotation, Transform* parent) {
    Ref<SceneObject> gob = Spawn(name, position, rotation);
    if (gob && parent != nullptr) gob->GetTransform().Reparent(parent, true);
    return gob;
}

Ref<SceneObject> ObjectPool::Spawn(std::string_view name, Transform* parent) {
    Ref<SceneObject> gob = Spawn(name);
    if (gob && parent != nullptr) gob->GetTransform().Reparent(parent, true);
    return gob;
}

void ObjectPool::Despawn(SceneObject& obj) {
    auto idIt = INSTANCE_IDS.find(obj.InstanceId());
    if (idIt == INSTANCE_IDS.end()) return;
    auto poolIt = POOL.find(idIt->second);
    if (poolIt == POOL.end()) return;
    for (PoolObject& copy : poolIt->second) {
        if (copy.gob.Get() != &obj) continue;
        if (!copy.ready) Park(copy);
        return;
    }
}

void ObjectPool::Despawn(Transform& transform) {
    Despawn(transform.Object());
}

const PoolEntry* ObjectPool::Entry(std::string_view name) const {
    auto it = ENTRIES.find(name);
    return it == ENTRIES.end() ? nullptr : &it->second;
}

const std::deque<PoolObject>& ObjectPool::Copies(std::string_view name) const {
    static const std::deque<PoolObject> NONE;
    const PoolEntry* entry = Entry(name);
    if (entry == nullptr) return NONE;
    auto it = POOL.find(entry->uniqueID);
    return it == POOL.end() ? NONE : it->second;
}
