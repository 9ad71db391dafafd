#pragma once
// The game manager of the main scene: the state of the current attempt at a level, the begin,
// win and failure of a level with their analytics events and dialogs, and the seven game-wide
// level events.
//
// A win counts the level before any end event, so OnLevelEnd/OnLevelWin handlers see the new
// counter, and is stored in one transaction with what it earned (Storage::StoreWin), so a player
// who quits while the results dialog is up keeps it; the dialog is told what is stored
// (StoredWinnings). A secret-level entry (no dialog) stores the level alone and counts it in
// WinsWithoutResults. The dialogs follow on game time from a routine on the manager's object;
// begin, win and failure each send one analytics progression event. The level events lose their
// subscribers when an engine starts or ends.

#include <cstdint>

#include "game/core/interface_seam.h"
#include "game/core/scene_singleton.h"
#include "platform/device/analytics.h"
#include "platform/event/event.h"
#include "platform/routine/routine.h"

class LevelMgr;

class GMgr : public SceneSingleton<GMgr> {
  public:
    /// True from the moment a level has loaded until it ends in a win or a failure; gameplay
    /// triggers act only while it is true. Written only by GMgr.
    bool GameRunning = false;

    /// Gems collected in this attempt. The setter also shows the stored balance at load plus the
    /// value on the in-level gem counter; from a win until its results dialog opens it also
    /// puts the change on the stored balance (gems still drawn to the character count).
    int64_t CollectedGems() const { return collectedGems; }
    void CollectedGems(int64_t value);
    bool KeyCollectedOnThisLevel() const { return keyCollectedOnThisLevel; }
    /// From a win until its results dialog opens, a key found stores it at once.
    void KeyCollectedOnThisLevel(bool value);
    bool GlassTriggeredThisRound() const { return glassTriggeredThisRound; }
    void GlassTriggeredThisRound(bool value) { glassTriggeredThisRound = value; }
    /// Storage.CurrencyMain as it was when the level loaded.
    int64_t BeforeBattleCollectedGems() const { return beforeBattleCollectedGems; }

    /// The level events, raised in subscription order; subscribers are dropped when an engine
    /// starts or ends. The three load events are raised by the level loader.
    static Event<GMgr> OnBeforeLevelLoaded;
    static Event<GMgr> OnLevelLoaded;
    static Event<GMgr> AfterLevelLoad;
    static Event<GMgr> OnLevelBegin;
    static Event<GMgr> OnLevelEnd;
    static Event<GMgr> OnLevelWin;
    static Event<GMgr> OnLevelFail;

    /// Registers the instance; inside the authoring tool turns the developer log on; subscribes
    /// OnLevelLoad to OnLevelLoaded.
    void OnCreate() override;
    /// Asks the level loader for the current level.
    void OnReady() override;
    /// Developer keys (developer mode only): Q shows the level failed dialog, W the level
    /// completed dialog with 100 gems. Neither touches the attempt.
    void OnFrame() override;
    void OnDestroy() override;

    /// The player starts the level: the start event, then OnLevelBegin.
    void BeginLevel();
    /// The level is won: the complete event; LevelTotal + 1 stored together with the gems and
    /// the key earned (Storage::StoreWin; a win with disableDialog stores neither); a heavy
    /// haptic; the win routine (after delay seconds of game time the level completed dialog
    /// with the gems as they stand then, told they are stored, unless disableDialog);
    /// OnLevelEnded; OnLevelWin. Callers check GameRunning first.
    void OnWin(float delay, bool disableDialog);
    /// The level is lost: the fail event, a heavy haptic, the fail routine (after delay seconds
    /// the level failed dialog), OnLevelEnded, OnLevelFail. Callers check GameRunning first.
    void OnFail(float delay);
    /// Ends the attempt: GameRunning false, LevelAttempts + 1, OnLevelEnd.
    void OnLevelEnded();

  private:
    friend class LevelMgr;

    /// The three load events in order, each only when it has subscribers.
    static void RaiseLevelLoadEvents();
    /// Drops every subscriber of the level events when an engine starts or ends.
    static const bool eventsReset;

    /// The OnLevelLoaded handler: resets the attempt and sets GameRunning.
    void OnLevelLoad();
    Routine WinRoutine(float delay, bool disableDialog);
    Routine FailRoutine(float delay);
    /// One progression event: "world1", "stage1" and Storage.LevelTotal as it is now.
    static void SendProgression(ProgressionStatus status);

    int64_t beforeBattleCollectedGems = 0;
    int64_t collectedGems = 0;
    bool keyCollectedOnThisLevel = false;
    bool glassTriggeredThisRound = false;
    // From a win until its results dialog opens, what it earns goes to the store as it comes;
    // stored is what is there so far.
    bool storingWinnings = false;
    StoredWinnings stored;
};
