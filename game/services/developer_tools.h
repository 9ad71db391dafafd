#pragma once
// The developer tools: the developer-mode switch, and the tools object of the resolution scene
// that stays with the game across scene loads (its buttons: delete the saved data, show or hide
// the other buttons). DebugMode is fixed for the whole run by start-up (the resolution scene, or
// the executable's --dev flag); every developer shortcut acts only while it is true, so a
// player's keyboard never ends a level or opens a dialog.

#include <string>

#include "platform/core/lifetime.h"
#include "platform/input/input_event.h"
#include "platform/scene/component.h"

class DeveloperTools : public Component {
  public:
    /// Developer mode: false until start-up says otherwise.
    static inline bool DebugMode = false;

    /// Whether the developer shortcut key went down this frame in developer mode (always false
    /// outside it).
    static bool Shortcut(Key key);

    /// Authored: the object holding the developer buttons.
    Ref<SceneObject> buttonsWrapper;
    /// Authored: the tools' own interface event dispatcher, needed only until the game's scenes
    /// bring their own.
    Ref<SceneObject> eventSystem;

    /// Flips the active state of buttonsWrapper.
    void ToggleButtonsWrapper();
    /// Deletes every key of the player's store: every saved value returns to its default.
    void Dev_DeleteSavedData();

    void OnCreate() override;
    void OnDestroy() override;

  private:
    void OnSceneLoaded(const std::string& sceneName);
};
