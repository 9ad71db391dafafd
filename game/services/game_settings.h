#pragma once
// The run-time copies of the player's sound and vibration switches. The effects manager and the
// haptics facade read them before every request; the settings dialog writes the store and the
// copy together, so a switch takes effect at the next request.

#include "game/core/scene_singleton.h"

class GameSettings : public SceneSingleton<GameSettings> {
  public:
    /// Registers, then copies Storage.SoundEnabled and Storage.VibrationEnabled.
    void OnCreate() override;

    bool SoundEnabled() const { return soundEnabled; }
    /// Changes the copy only; the caller writes the store.
    void SetSoundEnabled(bool value) { soundEnabled = value; }
    bool VibrationEnabled() const { return vibrationEnabled; }
    /// Changes the copy only; the caller writes the store.
    void SetVibrationEnabled(bool value) { vibrationEnabled = value; }

    /// The switch as the game sees it: the registered instance's copy, or the stored value
    /// while no instance exists (before the main scene, or in a scene without one).
    static bool SoundOn();
    static bool VibrationOn();

    /// The HUD's settings button: a SettingsDialog through the dialog manager, initialised and
    /// requested to show (SettingsDialogOpener). Nothing without a manager or a template.
    void OpenSettingsDialog();

  private:
    bool soundEnabled = true;
    bool vibrationEnabled = true;
};
