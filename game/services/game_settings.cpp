#include "game/services/game_settings.h"

#include "game/core/interface_seam.h"
#include "game/data/storage.h"

void GameSettings::OnCreate() {
    SceneSingleton<GameSettings>::OnCreate();
    // A duplicate that did not register keeps its default switches.
    if (!IsRegisteredInstance()) return;
    soundEnabled = Storage::SoundEnabled.Value();
    vibrationEnabled = Storage::VibrationEnabled.Value();
}

bool GameSettings::SoundOn() {
    if (GameSettings* settings = Instance.Get()) return settings->SoundEnabled();
    return Storage::SoundEnabled.Value();
}

bool GameSettings::VibrationOn() {
    if (GameSettings* settings = Instance.Get()) return settings->VibrationEnabled();
    return Storage::VibrationEnabled.Value();
}

// The dialog sits on a higher floor than the switches; its own code set the opener.
void GameSettings::OpenSettingsDialog() {
    if (SettingsDialogOpener::open) SettingsDialogOpener::open();
}
