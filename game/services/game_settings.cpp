/*
 * Seeds the in-memory switches from the store when the registered instance is created, and answers
 * the static queries from that copy or, while Instance is empty, from the store itself. Opening
 * the dialog initialises it before asking for it to be shown.
 */
#include "game/services/game_settings.h"

#include "game/data/storage.h"
#include "game/screens/settings_dialog.h"
#include "game/ui/dialog_mgr.h"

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

void GameSettings::OpenSettingsDialog() {
    DialogMgr* mgr = DialogMgr::Instance.Get();
    if (mgr == nullptr) return;
    SettingsDialog* dialog = mgr->Create<SettingsDialog>();
    if (dialog == nullptr) return;
    dialog->Initialize();
    dialog->RequestShow();
}
