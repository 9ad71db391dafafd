/*
 * Plays level attempts on a running engine and checks what a load, a win or a failure does to the
 * stored counters, the gems, the key and the dialogs. The fixture's manager raises its events into
 * the same journal that the dialogs write to, so one list proves the order of both. A test adds
 * the interface if it wants one, prepares the storage, runs a frame, calls LevelLoaded and only
 * then begins or ends the attempt. Dialog delays are stepped in game seconds, just short of the
 * limit and then just past it.
 */
#include "game/core/g_mgr.h"

#include <gtest/gtest.h>

#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "platform/scene/template.h"
#include "support/game_scenario.h"

namespace {

class GMgrTest : public GameScenario {
  protected:
    GMgrTest() {
        mgr = &Active().CreateObject("GMgr").Attach<GMgr>();
        // The events are statics of GMgr, so comparing addresses is enough to pick the name that
        // each listener captures.
        for (Event<GMgr>* e :
             {&GMgr::OnLevelBegin, &GMgr::OnLevelEnd, &GMgr::OnLevelWin, &GMgr::OnLevelFail}) {
            const char* name = e == &GMgr::OnLevelBegin ? "begin"
                               : e == &GMgr::OnLevelEnd ? "end"
                               : e == &GMgr::OnLevelWin ? "win"
                                                        : "fail";
            e->Add([this, name] {
                // Storage and the running flag are read at the moment of the event. A win on level
                // 7 that journals "end level 8 running no" therefore shows that both had changed
                // before the end event was raised.
                journal.push_back(std::string(name) + " level " +
                                  std::to_string(Storage::LevelTotal.Value()) + " running " +
                                  (mgr->GameRunning ? "yes" : "no"));
            });
        }
    }
    /// A whole load of a one-level list through the level loader, then a clean journal.
    void LevelLoaded() {
        // The loader is given a pointer to the template, so the template has to outlive it; as a
        // static it also serves later calls.
        static const Template level("Level",
                                    [](Scene& s) -> SceneObject& { return s.CreateObject("Level"); });
        LevelMgr* loader = LevelMgr::Instance.Get();
        // A second call in the same test finds the loader of the first through Instance and reuses
        // it.
        if (loader == nullptr) {
            loader = &Active().CreateObject("LevelMgr").Attach<LevelMgr>();
            loader->SetLevels({&level});
        }
        bool loaded = false;
        auto c = GMgr::OnLevelLoaded.Add([&] { loaded = true; });
        loader->LoadLevel();
        ASSERT_TRUE(engine->RunUntil([&] { return loaded; }, 1000));
        // The listener writes to a local of this method, so it must be gone before the method
        // returns.
        GMgr::OnLevelLoaded.Remove(c);
        // The level settles at a raised time scale after the loaded event. Waiting for scale 1
        // keeps that stretch out of the delays a test measures.
        ASSERT_TRUE(engine->RunUntil([] { return Time::TimeScale() == 1; }, 1000));
        engine->RunFrames(2);
        journal.clear();
    }

    GMgr* mgr = nullptr;
};

TEST_F(GMgrTest, ALoadResetsTheAttemptAndTheCounterStartsFromTheStoredBalance) {
    AddInterface();
    Storage::SetCurrencyMain(250);
    engine->RunFrames(1);
    // Leftovers of an earlier attempt, set so that the checks after the load can see them being
    // reset.
    mgr->KeyCollectedOnThisLevel(true);
    mgr->GlassTriggeredThisRound(true);
    mgr->CollectedGems(40);

    LevelLoaded();
    EXPECT_TRUE(mgr->GameRunning);
    EXPECT_FALSE(mgr->KeyCollectedOnThisLevel());
    EXPECT_FALSE(mgr->GlassTriggeredThisRound());
    EXPECT_EQ(mgr->CollectedGems(), 0);
    EXPECT_EQ(mgr->BeforeBattleCollectedGems(), 250);
    EXPECT_EQ(gemCounter->text, "250");

    // The counter shows the balance from before the level plus the level's gems: 250 + 3 = 253,
    // then 3 * 5 = 15 gems give 265.
    for (int i = 0; i < 3; ++i) mgr->CollectedGems(mgr->CollectedGems() + 1);
    EXPECT_EQ(gemCounter->text, "253");
    mgr->CollectedGems(mgr->CollectedGems() * 5);  // the finish multiplies
    EXPECT_EQ(gemCounter->text, "265");
    EXPECT_EQ(Storage::CurrencyMain(), 250);  // nothing reaches the balance during the level
}

TEST_F(GMgrTest, AWinCountsTheLevelBeforeTheEndEventsAndShowsTheDialogWithTheGemsAsTheyStandThen) {
    AddInterface();
    Storage::LevelTotal.SetValue(7);
    engine->RunFrames(1);
    LevelLoaded();
    mgr->BeginLevel();
    mgr->CollectedGems(12);

    // Even with a delay of 0 the dialog does not open inside this call but in the next frame,
    // which leaves room for the gems to change below.
    mgr->OnWin(0, false);
    EXPECT_FALSE(mgr->GameRunning);
    EXPECT_EQ(Storage::LevelTotal.Value(), 8);
    EXPECT_EQ(Storage::LevelAttempts.Value(), 1);
    EXPECT_EQ(HeavyImpacts(), 1u);
    mgr->CollectedGems(36);  // a late multiplier still counts: the dialog reads the gems when it opens
    EXPECT_EQ(journal,
              (Journal{"begin level 7 running yes", "end level 8 running no", "win level 8 running no"}));

    engine->RunFrames(1);
    EXPECT_EQ(journal.back(), "completed 36 false 0");
    // The complete event carries the number of the start event.
    EXPECT_EQ(Progression(), (std::vector<std::string>{"Start 7", "Complete 7"}));
}

TEST_F(GMgrTest, CountersAtTheirLastValueStayThere) {
    AddInterface();
    // 40 gems on top of a balance 5 short of the largest value would overflow, so the counter has
    // to stop at the maximum.
    Storage::SetCurrencyMain(std::numeric_limits<int64_t>::max() - 5);
    Storage::LevelTotal.SetValue(std::numeric_limits<int>::max());
    Storage::LevelAttempts.SetValue(std::numeric_limits<int>::max());
    engine->RunFrames(1);
    LevelLoaded();
    mgr->BeginLevel();
    mgr->CollectedGems(40);
    EXPECT_EQ(gemCounter->text, "9223372036854775807");
    mgr->OnWin(0, false);
    EXPECT_EQ(Storage::LevelTotal.Value(), std::numeric_limits<int>::max());
    EXPECT_EQ(Storage::LevelAttempts.Value(), std::numeric_limits<int>::max());
    // A failure adds an attempt just as a win does, so it has to respect the same upper bound.
    mgr->OnFail(0);
    EXPECT_EQ(Storage::LevelAttempts.Value(), std::numeric_limits<int>::max());
}

TEST_F(GMgrTest, TheWinDialogWaitsForItsDelayOnGameTimeAndASecretWinShowsNone) {
    AddInterface();
    engine->RunFrames(1);
    LevelLoaded();
    mgr->OnWin(2, false);
    RunGameSeconds(1.9);
    EXPECT_NE(journal.back(), "completed 0 false 0");
    RunGameSeconds(0.2);
    EXPECT_EQ(journal.back(), "completed 0 false 0");

    LevelLoaded();
    journal.clear();
    mgr->OnWin(2, true);
    RunGameSeconds(3);
    // No begin line, because BeginLevel was not called. Two wins from a fresh store make it level
    // 2: a secret win counts the level and the attempt like an ordinary one.
    EXPECT_EQ(journal, (Journal{"end level 2 running no", "win level 2 running no"}));
    EXPECT_EQ(Storage::LevelTotal.Value(), 2);
    EXPECT_EQ(Storage::LevelAttempts.Value(), 2);
}

// The win is stored with what it earned, and until its dialog opens (a prize room's 2 s) the gems
// still drawn to the character and a key still reached are stored as they come; the dialog is
// told all of it is there. A secret entry stores the level only, and counts as a win without a
// results dialog.
TEST_F(GMgrTest, AWinStoresItsGemsAndKeyAtOnceAndWhatItEarnsUntilItsDialogOpens) {
    AddInterface();
    Storage::SetCurrencyMain(100);
    Storage::SetKeys(1);
    engine->RunFrames(1);
    LevelLoaded();
    mgr->BeginLevel();
    mgr->CollectedGems(12);
    mgr->KeyCollectedOnThisLevel(true);
    EXPECT_EQ(Storage::CurrencyMain(), 100) << "nothing is stored during the level";
    EXPECT_EQ(Storage::Keys(), 1);

    mgr->OnWin(2, false);
    EXPECT_EQ(Storage::LevelTotal.Value(), 1);
    // 100 + 12 gems, and the key takes the stored keys from 1 to 2.
    EXPECT_EQ(Storage::CurrencyMain(), 112);
    EXPECT_EQ(Storage::Keys(), 2);
    RunGameSeconds(1);
    // Only the difference is stored: 12 gems become 15, so the balance grows by 3 to 115, not by
    // 15.
    mgr->CollectedGems(mgr->CollectedGems() + 3);
    mgr->KeyCollectedOnThisLevel(true);  // the same key again stores nothing more
    EXPECT_EQ(Storage::CurrencyMain(), 115);
    EXPECT_EQ(Storage::Keys(), 2);
    // 2.1 s in all since the win, just past its 2 s delay.
    RunGameSeconds(1.1);
    ASSERT_EQ(journal.back(), "completed 15 false 0");
    EXPECT_EQ(fakeDialogs->stored.gems, 15);
    EXPECT_TRUE(fakeDialogs->stored.key);
    // If gems were still credited here, the rise from 15 to 40 would add 25 to the balance.
    mgr->CollectedGems(40);
    EXPECT_EQ(Storage::CurrencyMain(), 115) << "once the dialog is open, it does the crediting";
    EXPECT_EQ(Storage::WinsWithoutResults.Value(), 0);

    LevelLoaded();
    mgr->CollectedGems(9);
    mgr->KeyCollectedOnThisLevel(true);
    mgr->OnWin(2, true);
    RunGameSeconds(1);
    // Raised while the 2 s delay is still running, the window in which an ordinary win would store
    // the extra gem.
    mgr->CollectedGems(10);
    RunGameSeconds(1.5);
    EXPECT_EQ(Storage::LevelTotal.Value(), 2);
    EXPECT_EQ(Storage::WinsWithoutResults.Value(), 1);
    EXPECT_EQ(Storage::CurrencyMain(), 115) << "a secret entry credits nothing";
    EXPECT_EQ(Storage::Keys(), 2);
}

TEST_F(GMgrTest, AFailureKeepsTheLevelCountsTheAttemptAndShowsTheFailedDialogAfterItsDelay) {
    AddInterface();
    Storage::LevelTotal.SetValue(4);
    engine->RunFrames(1);
    LevelLoaded();
    mgr->BeginLevel();
    mgr->OnFail(1);
    EXPECT_EQ(Storage::LevelTotal.Value(), 4);
    EXPECT_EQ(Storage::LevelAttempts.Value(), 1);
    EXPECT_EQ(HeavyImpacts(), 1u);
    EXPECT_EQ(journal,
              (Journal{"begin level 4 running yes", "end level 4 running no", "fail level 4 running no"}));
    RunGameSeconds(0.9);
    // Still the three event lines: at 0.9 s of a 1 s delay the dialog has not opened.
    EXPECT_EQ(journal.size(), 3u);
    RunGameSeconds(0.2);
    EXPECT_EQ(journal.back(), "failed");
    EXPECT_EQ(Progression(), (std::vector<std::string>{"Start 4", "Fail 4"}));
}

TEST_F(GMgrTest, WithoutTheInterfaceTheDialogsAndTheCounterAreSkipped) {
    engine->RunFrames(1);
    LevelLoaded();
    mgr->CollectedGems(3);
    mgr->OnWin(0, false);
    engine->RunFrames(2);
    LevelLoaded();
    mgr->OnFail(0);
    engine->RunFrames(2);
    EXPECT_EQ(Storage::LevelAttempts.Value(), 2);
}

TEST_F(GMgrTest, DeveloperKeysOpenTheDialogsOnlyInDeveloperModeAndLeaveTheAttemptAlone) {
    AddInterface();
    engine->RunFrames(1);
    LevelLoaded();
    mgr->CollectedGems(5);
    journal.clear();

    script->Tap(Key::Q).WaitFrames(1).Tap(Key::W);
    engine->RunFrames(3);
    EXPECT_TRUE(journal.empty());  // a player's keyboard does nothing

    DeveloperTools::DebugMode = true;
    script->Tap(Key::Q).WaitFrames(1).Tap(Key::W);
    engine->RunFrames(3);
    // The completed dialog gets 100 gems from the key itself, not the 5 of the running level,
    // which stay untouched.
    EXPECT_EQ(journal, (Journal{"failed", "completed 100 false 0"}));
    EXPECT_TRUE(mgr->GameRunning);
    EXPECT_EQ(mgr->CollectedGems(), 5);
    EXPECT_EQ(Storage::LevelAttempts.Value(), 0);
}

TEST_F(GMgrTest, InsideTheAuthoringToolTheDeveloperLogIsOn) {
    EXPECT_FALSE(Logs::DEBUG);
    PlatformInfo::SetForTest(PlatformKind::MacOs, true);
    Active().CreateObject("Other").Attach<GMgr>();  // a second manager does nothing
    EXPECT_FALSE(Logs::DEBUG);
    // The fixture's manager has to go first, since a second one beside it has no effect, as shown
    // above.
    Active().Destroy(mgr->Object());
    engine->RunFrames(1);
    Active().CreateObject("Editor").Attach<GMgr>();
    EXPECT_TRUE(Logs::DEBUG);
}

}  // namespace
