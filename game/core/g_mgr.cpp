/*
 * Runs one attempt at a level: a load resets its counters, a win or failure closes it, and a
 * delayed routine opens the matching dialog. OnReady asks the level loader for a level, and the
 * resulting OnLevelLoaded event comes back to OnLevelLoad through the manager's own subscription.
 * The gem and key setters, OnWin, WinRoutine and OnLevelLoad share storingWinnings and stored,
 * which decide whether a pickup is credited to Storage at once or left to the dialog.
 */
#include "game/core/g_mgr.h"

#include <string>

#include "game/core/interface_seam.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/services/developer_tools.h"
#include "game/services/vibration_mgr.h"
#include "game/util/logs.h"
#include "game/util/platform_utils.h"
#include "platform/core/run_state.h"
#include "platform/input/input.h"

Event<GMgr> GMgr::OnBeforeLevelLoaded;
Event<GMgr> GMgr::OnLevelLoaded;
Event<GMgr> GMgr::AfterLevelLoad;
Event<GMgr> GMgr::OnLevelBegin;
Event<GMgr> GMgr::OnLevelEnd;
Event<GMgr> GMgr::OnLevelWin;
Event<GMgr> GMgr::OnLevelFail;

const bool GMgr::eventsReset = RunState::AtReset([] {
    OnBeforeLevelLoaded.Clear();
    OnLevelLoaded.Clear();
    AfterLevelLoad.Clear();
    OnLevelBegin.Clear();
    OnLevelEnd.Clear();
    OnLevelWin.Clear();
    OnLevelFail.Clear();
});

void GMgr::OnCreate() {
    SceneSingleton<GMgr>::OnCreate();
    if (!IsRegisteredInstance()) return;
    if (PlatformUtils::IsEditorPlatform()) Logs::DEBUG = true;
    // Removing first keeps a single subscription if OnCreate runs again; two would reset the
    // attempt twice per load.
    OnLevelLoaded.Remove(this, &GMgr::OnLevelLoad);
    OnLevelLoaded.Add(this, &GMgr::OnLevelLoad);
}

void GMgr::OnReady() {
    if (!IsRegisteredInstance()) return;
    if (LevelMgr* loader = LevelMgr::Instance.Get()) {
        loader->LoadLevel();
    } else {
        Logs::I("GMgr: no LevelMgr in the scene, so no level is loaded");
    }
}

void GMgr::OnFrame() {
    if (!DeveloperTools::DebugMode) return;
    const Input& input = Input::Current();
    LevelDialogs* dialogs = InterfaceHook<LevelDialogs>::Get();
    if (dialogs == nullptr) return;
    if (input.KeyWentDown(Key::Q)) dialogs->ShowLevelFailed();
    if (input.KeyWentDown(Key::W)) dialogs->ShowLevelCompleted(100, false, 0, {});
}

void GMgr::OnDestroy() {
    OnLevelLoaded.Remove(this, &GMgr::OnLevelLoad);
}

// While winnings are being stored, only the difference is credited: with 10 gems stored at the win
// and a new value of 12, the balance rises by 2 and stored.gems becomes 12. The old value must
// therefore stay in collectedGems until the difference is taken.
void GMgr::CollectedGems(int64_t value) {
    if (storingWinnings && value != collectedGems) {
        Storage::SetCurrencyMain(Storage::CurrencyMain() + (value - collectedGems));
        stored.gems = value;
    }
    collectedGems = value;
    if (InLevelGemCounter* counter = InterfaceHook<InLevelGemCounter>::Get())
        counter->SetCurrencyDuringGame(std::to_string(SaturatingAdd(beforeBattleCollectedGems, value)));
}

// Only a change from false to true credits a key, so setting true again adds none.
void GMgr::KeyCollectedOnThisLevel(bool value) {
    if (storingWinnings && value && !keyCollectedOnThisLevel) {
        Storage::SetKeys(Storage::Keys() + 1);
        stored.key = true;
    }
    keyCollectedOnThisLevel = value;
}

void GMgr::SendProgression(ProgressionStatus status) {
    Analytics::ProgressionEvent(status, "world1", "stage1", Storage::LevelTotal.Value());
}

void GMgr::BeginLevel() {
    SendProgression(ProgressionStatus::Start);
    OnLevelBegin.Raise();
}

void GMgr::OnWin(float delay, bool disableDialog) {
    // Sent before StoreWin raises LevelTotal, so the event carries the number of the level just
    // won, not the next one.
    SendProgression(ProgressionStatus::Complete);
    // The win and what it earned are stored together now, so a player who quits while the
    // results dialog is up keeps them; the dialog's claim adds only what its multiplier adds.
    const bool withResults = !disableDialog;
    const bool kept = Storage::StoreWin(withResults, collectedGems, keyCollectedOnThisLevel);
    // A store that kept nothing leaves the crediting to the dialog, as if nothing were stored.
    storingWinnings = withResults && kept;
    stored = storingWinnings ? StoredWinnings{collectedGems, keyCollectedOnThisLevel} : StoredWinnings{};
    VibrationMgr::Vibrate(VibrationType::HeavyImpact);
    StartRoutine(WinRoutine(delay, disableDialog));
    OnLevelEnded();
    OnLevelWin.Raise();
}

void GMgr::OnFail(float delay) {
    SendProgression(ProgressionStatus::Fail);
    VibrationMgr::Vibrate(VibrationType::HeavyImpact);
    StartRoutine(FailRoutine(delay));
    OnLevelEnded();
    OnLevelFail.Raise();
}

void GMgr::OnLevelEnded() {
    // Cleared before the event, so OnLevelEnd handlers already see the attempt as over.
    GameRunning = false;
    Storage::LevelAttempts.Increase(1);
    OnLevelEnd.Raise();
}

Routine GMgr::WinRoutine(float delay, bool disableDialog) {
    co_await WaitSeconds(delay);
    // From here on the dialog credits: what reaches the character later is not the level's.
    storingWinnings = false;
    if (disableDialog) co_return;
    if (LevelDialogs* dialogs = InterfaceHook<LevelDialogs>::Get())
        dialogs->ShowLevelCompleted(collectedGems, false, 0, stored);
}

Routine GMgr::FailRoutine(float delay) {
    co_await WaitSeconds(delay);
    if (LevelDialogs* dialogs = InterfaceHook<LevelDialogs>::Get()) dialogs->ShowLevelFailed();
}

// The order matters: storingWinnings is cleared before CollectedGems(0), or a drop from 10 gems to
// 0 would take 10 off the balance. The starting balance is also read before that call, because the
// gem counter shows it plus the value.
void GMgr::OnLevelLoad() {
    storingWinnings = false;
    stored = {};
    keyCollectedOnThisLevel = false;
    glassTriggeredThisRound = false;
    beforeBattleCollectedGems = Storage::CurrencyMain();
    Logs::I("BeforeBattleCollectedGems " + std::to_string(beforeBattleCollectedGems));
    CollectedGems(0);
    GameRunning = true;
}

// OnLevelLoad runs during the second event, so AfterLevelLoad subscribers find the attempt reset
// and GameRunning true.
void GMgr::RaiseLevelLoadEvents() {
    // Each only when it has subscribers; raising an empty list does nothing anyway.
    if (!OnBeforeLevelLoaded.Empty()) OnBeforeLevelLoaded.Raise();
    if (!OnLevelLoaded.Empty()) OnLevelLoaded.Raise();
    if (!AfterLevelLoad.Empty()) AfterLevelLoad.Raise();
}
