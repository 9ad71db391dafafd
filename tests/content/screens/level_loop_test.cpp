// The loop around the levels in the real main scene, headless, through scripted touches on the
// real buttons: start a level from a fresh save, win, claim at a chosen arrow zone, continue to
// the next level; lose and try again.

#include "screens_fixture.h"

namespace {

using LevelLoop = ScreensTest;

TEST_F(LevelLoop, FromAFreshSaveWinClaimAtAChosenZoneAndGoOnToTheNextLevel) {
    struct Case {
        const char* zone;
        std::function<bool(float)> arrowAt;
        int multiplier;
    };
    const Case cases[] = {
        {"x5 in the middle", [](float x) { return x > -85 && x < -45; }, 5},
        {"x2 at the right end", [](float x) { return x > 320; }, 2},
    };
    int64_t balance = 0;
    int levelTotal = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(Storage::LevelTotal.Value(), levelTotal);
        EXPECT_EQ(LevelMgr::Instance->CurrentLevel->Name(), levelTotal % 2 == 0 ? "Level1" : "Level2");
        UIMgr& hud = *UIMgr::Instance;
        EXPECT_TRUE(hud.beforeBattleUI->LiveSelf());
        EXPECT_FALSE(hud.duringBattleUI->LiveSelf());
        EXPECT_EQ(Find(Hud(), "LevelNumber")->Find<Text>()->GetText(),
                  "Level " + std::to_string(levelTotal + 1));
        EXPECT_EQ(Find(*Find(Hud(), "CurrencyMainPanel"), "Value")->Find<Text>()->GetText(),
                  std::to_string(balance));

        Tap(Hud(), "DragToMove");
        EXPECT_FALSE(hud.beforeBattleUI->LiveSelf()) << "the press area began the level";
        EXPECT_TRUE(hud.duringBattleUI->LiveSelf());
        EXPECT_EQ(hud.currencyDuringGameText->GetText(), std::to_string(balance));

        Win(40);
        EXPECT_EQ(hud.currencyDuringGameText->GetText(), std::to_string(balance + 40));
        LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
        EXPECT_TRUE(DialogMgr::Instance->AreThereActiveDialogs());
        const int m = ClaimAt(d, c.arrowAt);
        EXPECT_EQ(m, c.multiplier);
        balance += 40 * m;
        EXPECT_EQ(Storage::CurrencyMain(), balance) << "credited in the store at the claim";

        // Phase 2: the gift progress of the first and second win.
        ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
        RunSeconds(2.5);
        EXPECT_EQ(d.newSkinProgressValueText->GetText(), std::to_string(20 * (levelTotal + 1)) + "%");
        Tap(d.Object(), "ContinueButton");
        ++levelTotal;
        ASSERT_TRUE(RunUntil([&] { return !DialogMgr::Instance->AreThereActiveDialogs(); }));
        Loaded();
        EXPECT_EQ(Storage::CurrencyMain(), balance);
    }
    EXPECT_EQ(LevelMgr::Instance->CurrentLevel->Name(), "Level1") << "two wins later, the list comes round";
}

TEST_F(LevelLoop, AFailureAndTryAgainReloadsTheSameLevel) {
    Storage::LevelTotal.SetValue(1);
    LevelMgr::Instance->LoadLevel();
    RunSeconds(0.5);
    Loaded();
    ASSERT_EQ(LevelMgr::Instance->CurrentLevel->Name(), "Level2");
    Tap(Hud(), "DragToMove");
    GMgr::Instance->CollectedGems(12);
    GMgr::Instance->OnFail(1);
    RunSeconds(0.5);
    EXPECT_EQ(Shown<LevelFailedDialog>(), nullptr) << "after its delay";
    ASSERT_TRUE(RunUntil([&] { return Shown<LevelFailedDialog>() != nullptr; }));
    LevelFailedDialog& d = *Shown<LevelFailedDialog>();
    RunSeconds(0.3);
    const Ref<SceneObject> oldLevel = LevelMgr::Instance->CurrentLevel;
    Tap(d.Object(), "ContinueButton");
    Tap(d.Object(), "ContinueButton", false);  // a second tap while it leaves starts nothing more
    // The load overlay covers the screen while the level loads: the HUD cannot be pressed.
    SceneObject& overlay = *Find(*engine->Scenes().Active().Find("OverlayCanvas"), "LoadTransition");
    EXPECT_TRUE(overlay.LiveSelf());
    RunSeconds(0.3);
    Tap(*engine->Scenes().Active().Find("OverlayCanvas"), "LoadTransition");
    Loaded();
    EXPECT_FALSE(overlay.LiveSelf()) << "gone once the level has settled";
    EXPECT_TRUE(UIMgr::Instance->beforeBattleUI->LiveSelf()) << "the tap on the overlay began nothing";
    EXPECT_FALSE(oldLevel);
    EXPECT_EQ(LevelMgr::Instance->CurrentLevel->Name(), "Level2");
    EXPECT_EQ(Storage::LevelTotal.Value(), 1);
    EXPECT_EQ(Storage::CurrencyMain(), 0) << "a lost level's gems are discarded";
    EXPECT_EQ(engine->Scenes().Active().FindAll<LevelFailedDialog>(true).size(), 0u);
}

TEST_F(LevelLoop, TheWinStoresItsGemsAndKeyAtOnceAndDecliningAddsNothingMore) {
    Storage::SetKeys(1);
    Tap(Hud(), "DragToMove");
    Win(40, true);
    LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
    EXPECT_EQ(Storage::CurrencyMain(), 40) << "stored with the win, before any button";
    EXPECT_EQ(Storage::Keys(), 2);
    RunSeconds(1);
    Tap(d.Object(), "NoThanksButton");
    EXPECT_TRUE(d.noThanksButton->Object().LiveSelf()) << "the decline button waits 4 s";
    RunSeconds(3.5);
    Tap(d.Object(), "NoThanksButton");
    EXPECT_EQ(Storage::CurrencyMain(), 40);
    EXPECT_EQ(d.currencyMainUpperValue->GetText(), "0") << "the balance still counts up from before the win";
    RunSeconds(0.5);
    int flying = 0;
    for (const Ref<SceneObject>& coin : d.currencyMainAnimation->coins) flying += coin->LiveSelf() ? 1 : 0;
    EXPECT_EQ(flying, 10) << "a decline flies 10 coins";
    RunSeconds(1.5);
    EXPECT_EQ(d.currencyMainUpperValue->GetText(), "40");
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    Tap(d.Object(), "ContinueButton");
    EXPECT_EQ(Storage::Keys(), 2) << "leaving does not count the key twice";
    Loaded();
    EXPECT_EQ(Storage::CurrencyMain(), 40);
    EXPECT_EQ(UIMgr::Instance->duringBattleKeyPanel->Count, 2);
}

// A player who closes the game while the results dialog is up keeps the level, its gems and its
// key; the next claim adds only its own level's gems times its multiplier.
TEST_F(LevelLoop, AQuitWhileTheResultsDialogIsOpenKeepsTheWinItsGemsAndItsKey) {
    Storage::SetCurrencyMain(100);
    Tap(Hud(), "DragToMove");
    Win(40, true);
    RunSeconds(1.5);
    ASSERT_NE(Shown<LevelCompletedDialog_Full>(), nullptr);

    Restart();
    EXPECT_EQ(Storage::LevelTotal.Value(), 1);
    EXPECT_EQ(LevelMgr::Instance->CurrentLevel->Name(), "Level2");
    EXPECT_EQ(Find(*Find(Hud(), "CurrencyMainPanel"), "Value")->Find<Text>()->GetText(), "140");
    EXPECT_EQ(Storage::Keys(), 1);

    Tap(Hud(), "DragToMove");
    EXPECT_EQ(UIMgr::Instance->duringBattleKeyPanel->Count, 1) << "the level's panel shows the key";
    Win(10);
    LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
    EXPECT_EQ(ClaimAt(d, [](float x) { return x > 320; }), 2);
    EXPECT_EQ(Storage::CurrencyMain(), 160);
}

// The secret trigger wins without a results dialog. When that win was the one to complete the
// gift bar, the gift comes with the next results dialog: the bar goes on from where it stopped.
TEST_F(LevelLoop, ASecretEntryOnTheGiftsTurnKeepsTheGiftForTheNextResultsDialog) {
    Storage::LevelTotal.SetValue(4);
    LevelMgr::Instance->LoadLevel();
    RunSeconds(0.5);
    Loaded();
    Tap(Hud(), "DragToMove");
    GMgr::Instance->OnWin(2, true);  // as the secret trigger does, then the next load
    RunSeconds(2.5);
    EXPECT_EQ(Shown<LevelCompletedDialog_Full>(), nullptr);
    LevelMgr::Instance->LoadNextLevel();
    RunSeconds(0.5);
    Loaded();
    EXPECT_EQ(Storage::LevelTotal.Value(), 5);

    Tap(Hud(), "DragToMove");
    Win(10);
    LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
    EXPECT_EQ(d.newSkinProgressValueText->GetText(), "80%");
    EXPECT_TRUE(d.SkinUnlocked);
    ASSERT_TRUE(d.UnlockedSkinResult);
    const int id = d.UnlockedSkinResult->id;
    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    EXPECT_TRUE(d.skinUnlockedWrapper1->LiveSelf());
    Tap(d.Object(), "ContinueButton");
    RunSeconds(0.5);
    Tap(d.Object(), "CollectGiftButton");
    EXPECT_TRUE(Storage::SkinHelmet.Unlocked.Value(id));
    Loaded();

    // The bar starts again from nothing with the next win.
    Tap(Hud(), "DragToMove");
    Win(10);
    EXPECT_EQ(Shown<LevelCompletedDialog_Full>()->newSkinProgressValueText->GetText(), "0%");
    EXPECT_FALSE(Shown<LevelCompletedDialog_Full>()->SkinUnlocked);
}

// A game closed while the results dialog offers a gift keeps the offer: the next results dialog
// makes it again, and once taken it is settled.
TEST_F(LevelLoop, AGiftOfferedWhenTheGameClosedIsOfferedAgainAtTheNextWin) {
    ASSERT_TRUE(WinTheLevelAfter(4).SkinUnlocked);
    Restart();
    EXPECT_TRUE(Storage::GiftDue.Value());
    Tap(Hud(), "DragToMove");
    Win(10);
    LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
    EXPECT_EQ(d.newSkinProgressValueText->GetText(), "80%");
    ASSERT_TRUE(d.SkinUnlocked);
    ASSERT_TRUE(d.UnlockedSkinResult);
    const int id = d.UnlockedSkinResult->id;
    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    Tap(d.Object(), "ContinueButton");
    RunSeconds(0.5);
    Tap(d.Object(), "CollectGiftButton");
    EXPECT_TRUE(Storage::SkinHelmet.Unlocked.Value(id));
    EXPECT_FALSE(Storage::GiftDue.Value());
}

TEST_F(LevelLoop, TheFifthWinOffersAHelmetAndCollectingItUnlocksAndWearsIt) {
    LevelCompletedDialog_Full& d = WinTheLevelAfter(4);
    ASSERT_TRUE(d.SkinUnlocked);
    ASSERT_TRUE(d.UnlockedSkinResult);
    const int id = d.UnlockedSkinResult->id;
    EXPECT_FALSE(Storage::SkinHelmet.Unlocked.Value(id));
    EXPECT_EQ(d.newSkinProgressValueText->GetText(), "80%");
    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    EXPECT_TRUE(d.skinUnlockedWrapper1->LiveSelf());
    Tap(d.Object(), "ContinueButton");
    EXPECT_TRUE(d.giftUnlockedWrapper->LiveSelf());
    RunSeconds(0.5);
    Tap(d.Object(), "CollectGiftButton");
    EXPECT_TRUE(Storage::SkinHelmet.Unlocked.Value(id));
    EXPECT_EQ(Storage::SkinHelmet.Selected(), id) << "worn at once: the toggle is on by default";
    Loaded();
    EXPECT_EQ(Storage::LevelTotal.Value(), 5);
}

}  // namespace
