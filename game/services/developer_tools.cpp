/*
 * Ties the tools object to the engine's scene loads: creation keeps it across loads and subscribes
 * it, the load of the initial scene in developer mode destroys its own event dispatcher, and
 * destruction unsubscribes it.
 */
#include "game/services/developer_tools.h"

#include "game/services/startup_scripts.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/store/player_store.h"

bool DeveloperTools::Shortcut(Key key) {
    return DebugMode && Input::Current().KeyWentDown(key);
}

void DeveloperTools::OnCreate() {
    Component::OnCreate();
    if (Engine* engine = Engine::CurrentOrNull()) {
        engine->Scenes().KeepAcrossLoads(Object());
        // Removing first leaves one subscription even if this runs again for the same object.
        engine->Scenes().SceneLoaded.Remove(this, &DeveloperTools::OnSceneLoaded);
        engine->Scenes().SceneLoaded.Add(this, &DeveloperTools::OnSceneLoaded);
    }
}

void DeveloperTools::OnDestroy() {
    if (Engine* engine = Engine::CurrentOrNull())
        engine->Scenes().SceneLoaded.Remove(this, &DeveloperTools::OnSceneLoaded);
    Component::OnDestroy();
}

void DeveloperTools::OnSceneLoaded(const std::string& sceneName) {
    // From the initial scene on, the game's scenes dispatch the interface's events themselves.
    if (sceneName != InitialScript::SCENE_NAME || !DebugMode) return;
    if (SceneObject* dispatcher = eventSystem.Get()) dispatcher->GetScene().Destroy(*dispatcher);
}

void DeveloperTools::ToggleButtonsWrapper() {
    if (SceneObject* wrapper = buttonsWrapper.Get()) wrapper->SetLive(!wrapper->LiveSelf());
}

void DeveloperTools::Dev_DeleteSavedData() {
    DebugLog::Log("Dev_DeleteSavedData");
    // Values already read into memory stay: the audio manager's sound flag, for one, keeps its
    // state until it is read from the store again.
    PlayerStore::Get().EraseAll();
}
