/*
 * Replaces the level on screen within one routine that spreads the work over several frames. Both
 * load methods only start that routine and differ in the secret flag they pass.
 * Storage::LevelTotal picks the ordinary level and decides on the key; it is read here and not
 * advanced, so loading again at the same count gives the same level.
 */
#include "game/core/level_mgr.h"

#include <string>

#include "game/core/g_mgr.h"
#include "game/core/interface_hooks.h"
#include "game/data/storage.h"
#include "game/util/logs.h"
#include "platform/core/run_state.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/template.h"
#include "platform/time/time.h"

Event<LevelMgr> LevelMgr::OnReplacingLevel;
const bool LevelMgr::eventsReset = RunState::AtReset([] { OnReplacingLevel.Clear(); });

void LevelMgr::LoadLevel() {
    StartRoutine(LoadLevelCr(false));
}

void LevelMgr::LoadNextLevel() {
    // Copied and cleared before the routine starts, so one request serves one load.
    const bool secret = SecretEnabled;
    SecretEnabled = false;
    StartRoutine(LoadLevelCr(secret));
}

// With a frequency of 3, totals 2, 5 and 8 show the key. The lower bound also keeps out -1, whose
// sum 0 would pass the remainder test.
bool LevelMgr::ShowsKey(int levelTotal) {
    // Widened: the counter + 1 must not overflow at the top of the range.
    return levelTotal >= 1 && (static_cast<int64_t>(levelTotal) + 1) % Storage::KEYS_LEVEL_FREQUENCY == 0;
}

Routine LevelMgr::LoadLevelCr(bool secret) {
    if (secret ? SecretLevel == nullptr : Levels.empty()) {
        Logs::I(secret ? "LevelMgr: no secret level is authored; nothing is loaded"
                       : "LevelMgr: Levels is empty; nothing is loaded");
        co_return;
    }

    if (LoadTransition* overlay = InterfaceHook<LoadTransition>::Get()) overlay->Show();
    co_await WaitSeconds(FADE_IN_WAIT);
    co_await WaitEndOfFrame();

    if (!OnReplacingLevel.Empty()) OnReplacingLevel.Raise();
    if (SceneObject* previous = CurrentLevel.Get()) previous->GetScene().Destroy(*previous);
    const Template* tmpl = SecretLevel;
    if (!secret) {
        const int levelTotal = Storage::LevelTotal.Value();
        const auto count = static_cast<int64_t>(Levels.size());
        // A counter below zero (a damaged store) still selects a level of the list.
        int64_t index = static_cast<int64_t>(levelTotal) % count;
        // The remainder takes the sign of the counter: with 5 levels, -1 gives -1 and becomes 4,
        // the last level.
        if (index < 0) index += count;
        tmpl = Levels[static_cast<size_t>(index)];
    }
    SceneObject* parent = levelParent.Get();
    SceneObject& level = GetScene().Make(*tmpl, parent ? &parent->GetTransform() : nullptr);
    CurrentLevel = &level;

    if (LevelKey* key = level.FindBelow<LevelKey>()) {
        const int levelTotal = Storage::LevelTotal.Value();
        Logs::I("LevelTotal " + std::to_string(levelTotal));
        const bool show = ShowsKey(levelTotal);
        if (!show) key->Object().SetLive(false);
        Logs::I(std::string("ShowKey ") + (show ? "True" : "False"));
    }
    co_await WaitEndOfFrame();

    GMgr::RaiseLevelLoadEvents();
    Time::SetTimeScale(SETTLE_TIME_SCALE);
    co_await WaitEndOfFrame();

    // At ten times the speed these 2 game seconds pass in about 0.2 real seconds.
    co_await WaitSeconds(SETTLE_TIME);

    Time::SetTimeScale(NORMAL_TIME_SCALE);
    co_await WaitEndOfFrame();

    // Fetched again, since the overlay found before the waits may be gone by now.
    if (LoadTransition* overlay = InterfaceHook<LoadTransition>::Get()) overlay->Hide();
}
