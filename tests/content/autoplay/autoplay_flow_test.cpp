// Autoplay through the real interface of the main scene, on two stand-in levels that end when the
// test says: the level started on the HUD's press area, the results dialog claimed at the chosen
// zone and left, a failure tried again, the credited gems on the balance; and a run that cannot
// go on stops with a message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/screens/screens_fixture.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/autoplay/interface_flow.h"
#include "game/core/g_mgr.h"
#include "game/core/interface_hooks.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/hud.h"
#include "game/screens/level_completed_dialog.h"
#include "game/ui/dialog_mgr.h"
#include "platform/device/analytics.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/template.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/ui/ui_system.h"

namespace {

using testing::HasSubstr;

// The main scene with its interface on two stand-in levels, the first loaded and running.
class InterfaceAutoplay : public ScreensTest {
  protected:
    // The scene owns the runner through its "Autoplay" object, so the returned reference is good
    // until that object is destroyed. Runner and flow get the same input script, and the lines
    // land in the fixture's own list, which must outlive the runner. The default choices claim at
    // x5: 7 gems are credited as 35 below.
    AutoplayRunner& Runner(int levels, InterfaceFlow::Choices choices = {}) {
        return engine->Scenes()
            .Active()
            .CreateObject("Autoplay")
            .Attach<AutoplayRunner>(
                *script, levels, [this](const std::string& l) { lines.push_back(l); },
                std::make_unique<InterfaceFlow>(*script, choices));
    }
    /// Until the autoplay's finger has begun the level on the press area.
    bool Begun() {
        // Both are needed: the battle interface showing and the game marked as running. The tests
        // end a level by calling GMgr themselves, which makes sense after this point.
        return RunUntil(
            [] { return UIMgr::Instance->duringBattleUI->LiveSelf() && GMgr::Instance->GameRunning; }, 5);
    }
    std::string LevelName() const { return LevelMgr::Instance->CurrentLevel->Name(); }

    // One line per finished level, won or lost; a run that stops with a fault adds none for the
    // level it was in.
    std::vector<std::string> lines;
};

TEST_F(InterfaceAutoplay, AWinIsClaimedAtTheChosenZoneAndLeftForTheNextLevel) {
    struct Case {
        int claimAt;
        int levelTotal;  // wins before; the fifth win offers a helmet
    };
    // The cases share one scene, so whatever a case changes is set again at the top of the loop.
    // With 40 gems they credit 200, 80 and 120.
    for (const Case c : {Case{5, 0}, Case{2, 0}, Case{3, 4}}) {
        SCOPED_TRACE("claim at x" + std::to_string(c.claimAt) + " after " + std::to_string(c.levelTotal) +
                     " wins");
        Storage::LevelTotal.SetValue(c.levelTotal);
        Storage::SetCurrencyMain(100);
        lines.clear();
        AutoplayRunner& runner = Runner(1, {.claimAt = c.claimAt});
        EXPECT_EQ(InterfaceHook<LevelDialogs>::Get(), UIMgr::Instance.Get())
            << "the real dialogs stay installed";
        // Cleared before the press, so the count below holds the start events of this case alone.
        Analytics::ResetForTest();
        ASSERT_TRUE(Begun());
        int starts = 0;
        for (const std::string& line : Analytics::RecentLines())
            starts += line.find("\"Start\"") != std::string::npos ? 1 : 0;
        EXPECT_EQ(starts, 1) << "the press on the start area begins the level once";
        // The handle turns false once its object is destroyed, which is how the change of level is
        // seen further down.
        const Ref<SceneObject> played = LevelMgr::Instance->CurrentLevel;

        GMgr::Instance->CollectedGems(40);
        GMgr::Instance->OnWin(0, false);
        // -1 means no helmet was offered. The dialog has closed by the time the runner is done, so
        // the id is picked up frame by frame while it is open.
        int gift = -1;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (const auto* d =
                        dynamic_cast<LevelCompletedDialog_Full*>(DialogMgr::Instance->currentDialog()))
                    if (d->SkinUnlocked && d->UnlockedSkinResult) gift = d->UnlockedSkinResult->id;
                return runner.Done();
            },
            30));
        // Done is also true for a run that gave up, so being stuck is ruled out separately.
        EXPECT_FALSE(runner.Stuck()) << runner.Fault();
        ASSERT_EQ(lines.size(), 1u);
        // The space after the number keeps a longer one, such as 400, from matching.
        EXPECT_THAT(lines[0], HasSubstr("level " + std::to_string(c.levelTotal + 1) + " won gems=40 "));
        EXPECT_THAT(lines[0], HasSubstr(" credited=" + std::to_string(40 * c.claimAt)));
        EXPECT_EQ(Storage::CurrencyMain(), 100 + 40 * c.claimAt) << "what the line says is on the balance";
        EXPECT_FALSE(played) << "continue loaded the next level";
        // The win adds one to the counter and the two levels alternate: from 0 or 4 wins the next
        // is Level2.
        EXPECT_EQ(LevelName(), c.levelTotal % 2 == 0 ? "Level2" : "Level1");
        EXPECT_FALSE(DialogMgr::Instance->AreThereActiveDialogs());
        EXPECT_TRUE(UIMgr::Instance->beforeBattleUI->LiveSelf());
        if (c.levelTotal == 4) {
            ASSERT_GE(gift, 0) << "the fifth win offers a helmet";
            EXPECT_TRUE(Storage::SkinHelmet.Unlocked.Value(gift)) << "and the autoplay collected it";
        }
        // Destroyed at once, so that the next case's runner does not share the script with this
        // one.
        engine->Scenes().Active().DestroyNow(runner.Object());
    }
}

TEST_F(InterfaceAutoplay, TheThirdKeyOpensTheChestsAndEveryChestOfGemsIsCredited) {
    // Two stored keys and the one collected below make the three that open the chests.
    Storage::SetKeys(2);
    AutoplayRunner& runner = Runner(1);
    ASSERT_TRUE(Begun());
    GMgr::Instance->CollectedGems(10);
    GMgr::Instance->KeyCollectedOnThisLevel(true);
    GMgr::Instance->OnWin(0, false);
    // Kept apart from the current dialog, so the chests can still be read if another dialog comes
    // on top; once they are destroyed the last counts stand.
    Ref<ChestsDialog> chests;
    int opened = 0;
    int64_t chestGems = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (auto* d = dynamic_cast<ChestsDialog*>(DialogMgr::Instance->currentDialog())) chests = d;
            if (const ChestsDialog* d = chests.Get()) {
                // Counted afresh every frame, otherwise a chest that stays open would be added
                // again and again.
                opened = 0;
                chestGems = 0;
                for (const Ref<ChestButton>& c : d->chestButtons) {
                    opened += c->Activated ? 1 : 0;
                    // A chest holding a skin pays no gems, so it is left out of the sum.
                    chestGems += c->Activated && !c->HasSkin ? c->GemsCount : 0;
                }
            }
            return runner.Done();
        },
        60));
    EXPECT_FALSE(runner.Stuck()) << runner.Fault();
    EXPECT_EQ(opened, 6) << "three keys, then the three extra ones";
    EXPECT_GT(chestGems, 0);
    ASSERT_EQ(lines.size(), 1u);
    // The 10 gems of the level claimed at x5 give the 50; the chests come on top.
    EXPECT_THAT(lines[0], HasSubstr(" credited=" + std::to_string(50 + chestGems)));
    EXPECT_EQ(Storage::CurrencyMain(), 50 + chestGems);
    EXPECT_EQ(Storage::Keys(), 0);
    EXPECT_FALSE(DialogMgr::Instance->AreThereActiveDialogs())
        << "the line comes once the chests have closed";
}

TEST_F(InterfaceAutoplay, AFailureIsTriedAgainOnTheSameLevelAndThenWon) {
    // Two finished levels, and the loss counts as one of them.
    AutoplayRunner& runner = Runner(2);
    ASSERT_TRUE(Begun());
    GMgr::Instance->CollectedGems(12);
    GMgr::Instance->OnFail(0);
    // Waits for the first line, not for Done, as the runner still has a level to play.
    ASSERT_TRUE(RunUntil([&] { return lines.size() == 1; }, 30));
    EXPECT_EQ(lines[0].rfind("level 1 lost gems=12 ", 0), 0u) << lines[0];
    EXPECT_THAT(lines[0], HasSubstr(" credited=0"));
    EXPECT_EQ(LevelName(), "Level1");
    EXPECT_EQ(Storage::CurrencyMain(), 0);

    // The level tried again has to be started by a new press.
    ASSERT_TRUE(Begun());
    GMgr::Instance->CollectedGems(7);
    GMgr::Instance->OnWin(0, false);
    ASSERT_TRUE(RunUntil([&] { return runner.Done(); }, 30));
    ASSERT_EQ(lines.size(), 2u);
    // Still level 1, because a failure leaves the counter where it was.
    EXPECT_THAT(lines[1], HasSubstr("level 1 won gems=7 "));
    EXPECT_THAT(lines[1], HasSubstr(" credited=35"));
    EXPECT_EQ(Storage::CurrencyMain(), 35);
    // The run is complete, but one of its two levels was lost.
    EXPECT_FALSE(runner.AllWon());
}

TEST_F(InterfaceAutoplay, ALevelThatNeverEndsStopsTheRunWithAMessage) {
    AutoplayRunner& runner = Runner(1);
    ASSERT_TRUE(Begun());
    // The two waits bracket the limit: still running 5 short of it, stopped before 5 past it.
    EXPECT_FALSE(RunUntil([&] { return runner.Done(); }, AutoplayRunner::STUCK_AFTER - 5));
    ASSERT_TRUE(RunUntil([&] { return runner.Done(); }, 10));
    EXPECT_TRUE(runner.Stuck());
    EXPECT_THAT(runner.Fault(), HasSubstr("no level has ended in 300 s of game time (level 1, playing)"));
    EXPECT_TRUE(lines.empty());
}

TEST_F(InterfaceAutoplay, AnInterfaceThatTakesNoTouchesIsAFaultAtOnce) {
    // Taken away before the runner exists, so it meets the missing interface on its first frames;
    // two are enough, with no wait for the stuck limit.
    ui.reset();
    AutoplayRunner& runner = Runner(1);
    engine->RunFrames(2);
    EXPECT_TRUE(runner.Done());
    EXPECT_THAT(runner.Fault(), HasSubstr("the interface takes no touches"));
}

}  // namespace
