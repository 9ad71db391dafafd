/*
 * Swaps the active scene for one built by a registered builder, while a persistent scene stays
 * through the loads. OpenScene only stores a name; ProcessPendingLoad later passes it to
 * OpenSceneNow, which destroys the old scene, builds the new one and raises SceneLoaded. Both
 * scenes share one routine scheduler.
 */
#include "platform/engine/scene_manager.h"

#include "platform/device/debug_log.h"

SceneManager::SceneManager()
    : active(std::make_unique<Scene>("(empty)", false, &routines)),
      persistent(std::make_unique<Scene>("Kept", false, &routines)) {}

SceneManager::~SceneManager() {
    // Left to member order, the persistent scene would be freed first, as it is declared after the
    // active one.
    active.reset();
    persistent.reset();
}

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
    builders[name] = std::move(builder);
}

bool SceneManager::IsRegistered(const std::string& name) const {
    return builders.count(name) != 0;
}

bool SceneManager::OpenScene(const std::string& name) {
    if (!IsRegistered(name)) {
        DebugLog::Error("scene '" + name + "' is not registered; staying in '" + active->Name() + "'");
        return false;
    }
    pendingLoad = name;
    return true;
}

bool SceneManager::OpenSceneNow(const std::string& name) {
    auto it = builders.find(name);
    if (it == builders.end()) {
        DebugLog::Error("scene '" + name + "' is not registered; staying in '" + active->Name() + "'");
        return false;
    }
    if (active->Busy()) {
        // Its hooks are on the stack: freeing the scene now would pull it from under them.
        DebugLog::Warning("OpenSceneNow('" + name + "') while scene '" + active->Name() +
                          "' runs its hooks: it loads at the end of the frame instead");
        pendingLoad = name;
        return true;
    }
    // Cleared before the destroy hooks and the builder run, so a load they request stays pending.
    pendingLoad.clear();
    // The old scene goes completely (its destroy hooks run) before the new one is built.
    active->DestroyAll();
    active = std::make_unique<Scene>(name, false, &routines);
    {
        Scene::BuildScope scope(*active);
        it->second(*active);
    }
    SceneLoaded.Raise(name);
    return true;
}

void SceneManager::ProcessPendingLoad() {
    if (pendingLoad.empty()) return;
    // OpenSceneNow empties pendingLoad while still using its name argument, so it gets a local
    // string.
    std::string name = std::move(pendingLoad);
    pendingLoad.clear();
    OpenSceneNow(name);
}

void SceneManager::KeepAcrossLoads(SceneObject& obj) {
    SceneObject& root = obj.GetTransform().Root().Object();
    if (&root.GetScene() == persistent.get()) return;
    root.GetScene().MoveObjectTo(root, *persistent);
}
