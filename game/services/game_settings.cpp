#include "game/services/game_settings.h"

#include "game/data/storage.h"

void GameSettings::OnCreate() {
    SceneSingleton<GameSettings>::OnCreate();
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
