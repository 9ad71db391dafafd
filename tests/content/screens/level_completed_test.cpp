// The level completed dialog's rules: the arrow's zones, the gift progress across wins, the
// credit and its flying coins, the gift (tried on by the preview character) and the gift when no
// locked skin is left.

#include "game/screens/shop_dialog.h"
#include "game/ui/overlays.h"
#include "game/util/math_utils.h"
#include "platform/ui/camera_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "screens_fixture.h"

namespace {

using LevelCompleted = ScreensTest;

// The helmet the preview character shows: its one active child's index, -1 for none or several.
int PreviewHelmet() {
    const Transform& helmets = PlayerShopPreviewPlatform::Instance->skinPreviewActiveInactive->GetTransform();
    int shown = -1;
    for (int i = 0; i < helmets.ChildCount(); ++i) {
        if (!helmets.GetChild(i)->Object().LiveSelf()) continue;
        if (shown >= 0) return -1;
        shown = i;
    }
    return shown;
}

TEST(LevelCompletedDialog, ArrowZonesAndTheirEdges) {
    const struct {
        float x;
        // The zones mirror each other around 0, and an edge belongs to the outer, lower zone: 90
        // gives 4 while 89.9 still gives 5, and -280 gives 2 while -279.9 gives 3.
        int m;
    } cases[] = {{-360, 2}, {-280, 2},  {-279.9f, 3}, {-185, 3}, {-184.9f, 4}, {-90, 4}, {-89.9f, 5},
                 {0, 5},    {89.9f, 5}, {90, 4},      {185, 3},  {280, 2},     {360, 2}};
    for (const auto& c : cases) EXPECT_EQ(LevelCompletedDialog_Full::MultiplierAt(c.x), c.m) << c.x;
}

TEST_F(LevelCompleted, GiftProgressAcrossWins) {
    struct Case {
        int levelTotal;      // after the win
        int withoutResults;  // of them, wins that showed no results dialog (secret entries)
        int before, per;
        bool gift;
    };
    // A store without the secret entries' count reads as none: the bar is where it always was.
    const Case cases[] = {{1, 0, 0, 20, false},  {5, 0, 80, 20, true},  {6, 0, 0, 20, false},
                          {10, 0, 80, 20, true}, {11, 0, 0, 10, false}, {20, 0, 90, 10, true},
                          {6, 1, 80, 20, true},  {11, 1, 80, 20, true}, {21, 1, 90, 10, true},
                          {12, 1, 0, 10, false}, {3, 7, 0, 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levelTotal) + " " + std::to_string(c.withoutResults));
        Storage::LevelTotal.SetValue(c.levelTotal);
        Storage::WinsWithoutResults.SetValue(c.withoutResults);
        Storage::GiftDue.SetValue(false);  // each dialog here is dropped without being left
        auto* d = DialogMgr::Instance->Create<LevelCompletedDialog_Full>();
        ASSERT_NE(d, nullptr);
        d->Initialize(40, false, 0);
        EXPECT_EQ(d->CompletedLevelNumber, c.levelTotal - 1);
        EXPECT_EQ(d->PROGRESS_PER_LEVEL, c.per);
        EXPECT_EQ(d->newSkinProgressValueText->GetText(), std::to_string(c.before) + "%");
        EXPECT_FLOAT_EQ(d->newSkinProgressSlider->Value(), std::max(0.1f, c.before / 100.0f));
        EXPECT_EQ(d->SkinUnlocked, c.gift);
        engine->Scenes().Active().Destroy(d->Object());
        engine->RunFrames(1);
    }
}

TEST_F(LevelCompleted, TheFirstWinCountsTheBarFromTenthToTwentyEightHundredths) {
    Tap(Hud(), "DragToMove");
    Win(40);
    LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
    EXPECT_FLOAT_EQ(d.newSkinProgressSlider->Value(), 0.1f);
    RunSeconds(4.5);
    Tap(d.Object(), "NoThanksButton");
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    std::vector<std::string> ticks;
    RunUntil(
        [&] {
            const std::string t = d.newSkinProgressValueText->GetText();
            if (ticks.empty() || ticks.back() != t) ticks.push_back(t);
            return false;
        },
        2.5);
    EXPECT_EQ(ticks, (std::vector<std::string>{"0%", "2%", "4%", "6%", "8%", "10%", "12%", "14%", "16%",
                                               "18%", "20%"}));
    EXPECT_NEAR(d.newSkinProgressSlider->Value(), 0.28f, 1e-4f);
    EXPECT_FALSE(d.skinUnlockedWrapper1->LiveSelf());
}

TEST_F(LevelCompleted, AClaimAtFiveCreditsFiveTimesFliesFiftyCoinsAndCountsTheEarnedText) {
    Storage::SetCurrencyMain(1000);
    Tap(Hud(), "DragToMove");
    Win(40);
    LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
    RunSeconds(1.5);  // the earned text has counted up to 40
    EXPECT_EQ(d.currencyMainEarnedText->GetText(), "+40");
    ASSERT_EQ(ClaimAt(d, [](float x) { return x > -85 && x < -45; }), 5);
    EXPECT_EQ(Storage::CurrencyMain(), 1200);
    EXPECT_EQ(d.currencyMainUpperValue->GetText(), "1,000")
        << "the balance counter starts from the old balance";
    std::vector<std::string> earned;
    RunUntil(
        [&] {
            earned.push_back(d.currencyMainEarnedText->GetText());
            return false;
        },
        0.7);
    // Counting from 40 (the claim came a few frames ago) up to 200 in 0.6 s.
    EXPECT_LT(std::stoi(earned.front().substr(1)), 100);
    EXPECT_GT(std::stoi(earned.front().substr(1)), 40);
    EXPECT_EQ(earned.back(), "+200");
    int flying = 0;
    for (const Ref<SceneObject>& coin : d.currencyMainAnimation->coins) flying += coin->LiveSelf() ? 1 : 0;
    EXPECT_EQ(flying, 50);
    RunSeconds(1.5);
    EXPECT_EQ(d.currencyMainUpperValue->GetText(), "1,200");
    Tap(d.Object(), "ClaimButton", false);  // gone: nothing is credited twice
    EXPECT_EQ(Storage::CurrencyMain(), 1200);
}

TEST_F(LevelCompleted, TheDeclineLinksAppearWholeWhenTheirTimeComes) {
    // A decline is a plain text link: its body, if it shows at all, never shows before its words.
    struct Seen {
        float body, label;
    };
    const auto seen = [](SceneObject& button) {
        return Seen{Find(button, "Visual")->Find<Image>()->Color().a,
                    Find(button, "Label")->Find<Text>()->Color().a};
    };
    LevelCompletedDialog_Full& d = WinTheLevelAfter(4);
    SceneObject& decline = d.noThanksButton->Object();
    // Phase 1's decline: hidden for 4 s, then fading in over 0.8 s.
    for (const double wait : {0.5, 3.0}) {
        RunSeconds(wait);
        EXPECT_EQ(seen(decline).body, 0) << "no empty slab";
        EXPECT_EQ(seen(decline).label, 0);
    }
    ASSERT_TRUE(RunUntil([&] { return seen(decline).label > 0.3f; }, 1.5));
    RunSeconds(1);
    EXPECT_FLOAT_EQ(seen(decline).label, 0.7f);
    EXPECT_EQ(seen(decline).body, 0) << "a link has no body";

    // The gift's decline: hidden for 3 s of real time after continue.
    Tap(d.Object(), "ClaimButton");
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    Tap(d.Object(), "ContinueButton");
    SceneObject& giftDecline = d.giftCollectNoThanksButton->Object();
    ASSERT_TRUE(giftDecline.LiveInTree());
    RunSeconds(2.5);
    EXPECT_EQ(seen(giftDecline).label, 0);
    RunSeconds(1.5);
    EXPECT_FLOAT_EQ(seen(giftDecline).label, 0.7f);
    EXPECT_EQ(seen(giftDecline).body, 0);
}

TEST_F(LevelCompleted, ACreditToABalanceAtTheTopHoldsItThere) {
    const int64_t top = std::numeric_limits<int64_t>::max();
    Storage::SetCurrencyMain(top - 30);
    Tap(Hud(), "DragToMove");
    Win(40);
    LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
    RunSeconds(1.5);
    ASSERT_EQ(ClaimAt(d, [](float x) { return x > -85 && x < -45; }), 5);
    EXPECT_EQ(Storage::CurrencyMain(), top);
    EXPECT_EQ(d.currencyMainUpperValue->GetText(), MathUtils::FormatNumber(top - 30));
    RunSeconds(2.5);
    EXPECT_EQ(d.currencyMainUpperValue->GetText(), MathUtils::FormatNumber(top));
}

TEST_F(LevelCompleted, NoLockedSkinLeftMeansNoGiftAndContinueLeavesAtOnce) {
    for (int id = 0; id < Skin::ITEM_COUNT; ++id) Storage::SkinHelmet.Unlocked.SetValue(id, true);
    LevelCompletedDialog_Full& d = WinTheLevelAfter(4);
    EXPECT_FALSE(d.SkinUnlocked);
    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    EXPECT_FALSE(d.skinUnlockedWrapper1->LiveSelf());
    Tap(d.Object(), "ContinueButton");
    EXPECT_FALSE(d.giftUnlockedWrapper->LiveSelf());
    Loaded();
    EXPECT_EQ(Storage::LevelTotal.Value(), 5);
}

TEST_F(LevelCompleted, CollectingTheGiftWithTheToggleOffUnlocksWithoutWearing) {
    Storage::SkinHelmet.SetSelected(0);
    LevelCompletedDialog_Full& d = WinTheLevelAfter(4);
    const int id = d.UnlockedSkinResult->id;
    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    Tap(d.Object(), "ContinueButton");
    RunSeconds(0.8);
    Tap(d.Object(), "AutoEquip");
    EXPECT_FALSE(d.autoEquipToggle->IsOn());
    EXPECT_FALSE(Storage::AutoEquipSkins.Value()) << "the toggle's state is stored";
    // The gift's decline shows only after 3 s of real time; collecting is there at once.
    Tap(d.Object(), "CollectGiftButton");
    EXPECT_TRUE(Storage::SkinHelmet.Unlocked.Value(id));
    EXPECT_EQ(Storage::SkinHelmet.Selected(), 0);
}

TEST_F(LevelCompleted, DecliningTheGiftKeepsTheSkinLocked) {
    LevelCompletedDialog_Full& d = WinTheLevelAfter(4);
    const int id = d.UnlockedSkinResult->id;
    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    PlayerShopPreviewPlatform& preview = *PlayerShopPreviewPlatform::Instance;
    EXPECT_TRUE(preview.cam->LiveSelf()) << "the preview camera is on for the dialog";
    EXPECT_EQ(PreviewHelmet(), Storage::SkinHelmet.Selected());
    Tap(d.Object(), "ContinueButton");
    // The gift view: the preview character tries the offer on, seen through the dialog's window.
    EXPECT_EQ(PreviewHelmet(), id);
    EXPECT_EQ(d.previewWindow->ShownCamera(), preview.PreviewCamera());
    EXPECT_NE(d.previewWindow->ShownCamera(), nullptr);
    Tap(d.Object(), "GiftNoThanksButton");
    EXPECT_TRUE(d.giftUnlockedWrapper->LiveSelf()) << "the decline waits 3 s of real time";
    RunSeconds(3.2);
    Tap(d.Object(), "GiftNoThanksButton");
    EXPECT_FALSE(Storage::SkinHelmet.Unlocked.Value(id));
    Loaded();
    EXPECT_EQ(Storage::LevelTotal.Value(), 5);
    EXPECT_FALSE(preview.cam->LiveSelf()) << "off with the dialog";
    // The declined helmet does not stay on the preview: the shop shows the selection.
    Tap(Hud(), "ShopButton");
    ASSERT_TRUE(RunUntil([&] { return Shown<ShopDialog>() != nullptr; }));
    EXPECT_EQ(PreviewHelmet(), Storage::SkinHelmet.Selected());
}

}  // namespace
