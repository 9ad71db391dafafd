/*
 * Turns the level manager's events into one result line per finished level. OnLevelBegin notes the
 * time and gem balance, the end of the level fills the result and sets pending, and Report writes
 * it later, once the balance has settled.
 */
#include "game/autoplay/level_watch.h"

#include "game/core/g_mgr.h"
#include "game/data/storage.h"
#include "game/util/logs.h"
#include "game/util/saturating.h"
#include "platform/time/time.h"

void LevelWatch::OnCreate() {
    GMgr::OnLevelBegin.Add(this, &LevelWatch::OnLevelBegin);
    GMgr::OnLevelWin.Add(this, &LevelWatch::OnLevelWin);
    GMgr::OnLevelFail.Add(this, &LevelWatch::OnLevelFail);
    GMgr::OnBeforeLevelLoaded.Add(this, &LevelWatch::OnBeforeLevelLoaded);
}

void LevelWatch::OnDestroy() {
    // The run ends after a level: its line as it stands.
    if (pending) Report();
    GMgr::OnLevelBegin.RemoveOwner(this);
    GMgr::OnLevelWin.RemoveOwner(this);
    GMgr::OnLevelFail.RemoveOwner(this);
    GMgr::OnBeforeLevelLoaded.RemoveOwner(this);
}

void LevelWatch::OnLevelBegin() {
    // Must come before the reset: Report still needs the old result and the old starting balance.
    if (pending) Report();
    current = {};
    // One past the stored total, so a total of 0 gives level 1.
    current.level = SaturatingAdd(Storage::LevelTotal.Value(), 1);
    startedAt = Time::GameTimePrecise();
    balanceAtStart = Storage::CurrencyMain();
    playing = true;
}

void LevelWatch::OnLevelWin() {
    OnLevelEnded(true);
}

void LevelWatch::OnLevelFail() {
    OnLevelEnded(false);
}

void LevelWatch::OnLevelEnded(bool won) {
    // Ignores an end without a begin, and a second end of the same level.
    if (!playing) return;
    playing = false;
    ReadEndedLevel(current, won, startedAt);
    const GMgr* mgr = GMgr::Instance.Get();
    current.gems = mgr ? mgr->CollectedGems() : 0;
    pending = true;
}

void LevelWatch::OnBeforeLevelLoaded() {
    // A level left before it ended (a restart, the secret trigger's level) has no line.
    playing = false;
    if (pending) Report();
}

void LevelWatch::Report() {
    pending = false;
    // From 500 at the start to 620 now gives 120; spending can make it negative.
    current.credited = Storage::CurrencyMain() - balanceAtStart;
    Logs::I("Levels: " + current.Line());
    if (report) report(current.Line());
}
