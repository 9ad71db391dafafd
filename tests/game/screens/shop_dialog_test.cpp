// The shop through taps on its real buttons: the roll with one and with two locked skins, a
// quit during the roll, a purchase the balance cannot pay, selecting by a tap, the free gems.

#include <gmock/gmock.h>

#include <optional>
#include <vector>

#include "platform/store/sqlite_store.h"
#include "screens_fixture.h"
#include "support/temp_dir.h"

namespace {

constexpr float kRollEnd = 14 * ShopDialog::ROLL_STEP_TIME;  // the last step, 1.89 s

// The store is a member, so it exists before a test body makes its ScreensRun and is still there
// when that run is torn down. Tests fill the store before creating the run, so that the interface
// starts from the prepared balance and skins.
class ShopTest : public ::testing::Test {
  protected:
    // A fixed seed makes the skin drawn by a roll the same on each run of a test.
    void SetUp() override { Random::Seed(5); }
    /// Unlocks every skin of the first page except the ids given.
    static void LockOnly(std::initializer_list<int> locked) {
        // Writes both outcomes explicitly, so the result does not depend on which skins a fresh
        // store has unlocked.
        for (int id = 0; id < SHOP_PAGES[0].count; ++id)
            Storage::SkinHelmet.Unlocked.SetValue(
                id, std::find(locked.begin(), locked.end(), id) == locked.end());
    }
    // Uses the skin id as the position in the first page's button list, so the id must lie within
    // that page.
    ShopSkinButton& Tile(ShopDialog& shop, int id) {
        return *shop.shopPages[0]->buttons[static_cast<size_t>(id)];
    }
    // LiveInTree also counts an image as hidden when one of its parents is off; an unset reference
    // counts as not shown.
    static bool Shown(const Ref<Image>& i) { return i && i->Object().LiveInTree(); }
    /// The id whose roll frame is on, if one is.
    std::optional<int> RollFrameOn(ShopDialog& shop) {
        for (auto& b : shop.shopPages[0]->buttons)
            if (Shown(b->rollFrame)) return b->ButtonSkinIndex;
        return std::nullopt;
    }
    /// Runs until the reveal, returning the roll frame's ids, one per change.
    std::vector<int> WatchRoll(ScreensRun& run, ShopDialog& shop, float seconds) {
        // Steps one frame at a time and notes an id only when it differs from the last one noted.
        // Staying on one skin gives a single entry, and frames with no roll frame lit add nothing.
        // The end is set by the seconds passed in, not by the reveal itself.
        std::vector<int> seen;
        const double until = Time::GameTimePrecise() + seconds;
        while (Time::GameTimePrecise() < until) {
            run.engine.RunFrames(1);
            if (auto id = RollFrameOn(shop); id && (seen.empty() || seen.back() != *id)) seen.push_back(*id);
        }
        return seen;
    }

    ScopedPlayerStore store;
};

TEST_F(ShopTest, ARollOverOneLockedSkinShowsItAtEveryStepAndRevealsItAtTheEnd) {
    LockOnly({4});
    // The old selection, 1, differs from the skin to be won, 4, so the checks can tell the old
    // view from the new one.
    Storage::SkinHelmet.SetSelected(1);
    Storage::SetCurrencyMain(1000);
    ScreensRun run;
    ShopDialog& shop = run.Open<ShopDialog>();
    SceneObject& buy = *ScreensRun::Find(shop.Object(), "Buy");
    EXPECT_TRUE(buy.LiveSelf());
    EXPECT_TRUE(shop.unlockButtonColor->wrapperActive->LiveSelf())
        << "a balance equal to the price can pay";
    EXPECT_EQ(PreviewHelmet(*run.preview), 1);

    // The 0.25 s wait in Tap comes before the press, so the checks below run within the first few
    // frames of the roll.
    run.Tap(buy);
    // Paid, unlocked and selected in the store at once...
    EXPECT_EQ(Storage::CurrencyMain(), 0);
    EXPECT_TRUE(Storage::SkinHelmet.Unlocked.Value(4));
    EXPECT_EQ(Storage::SkinHelmet.Selected(), 4);
    // ...while the player sees the roll as before.
    EXPECT_TRUE(Shown(Tile(shop, 4).padlock));
    EXPECT_TRUE(Shown(Tile(shop, 1).selectedFrame));
    EXPECT_EQ(PreviewHelmet(*run.preview), 1);
    EXPECT_FALSE(shop.unlockButtonBase->IsButtonEnabled());
    EXPECT_EQ(shop.coinsText->GetText(), "1000") << "the shop's balance moves with the reveal";

    // 1.89 + 0.4 = 2.29 s falls between the button's return at 2.19 s and the reveal at 2.39 s;
    // the further 0.15 s below reaches about 2.44 s, past the reveal.
    const std::vector<int> frames = WatchRoll(run, shop, kRollEnd + 0.4f);
    EXPECT_EQ(frames, std::vector<int>{4});
    EXPECT_TRUE(shop.unlockButtonBase->IsButtonEnabled()) << "back at 2.19 s";
    EXPECT_TRUE(Shown(Tile(shop, 4).padlock)) << "not revealed before 2.39 s";
    run.RunSeconds(0.15);
    EXPECT_FALSE(Shown(Tile(shop, 4).padlock));
    EXPECT_TRUE(Shown(Tile(shop, 4).selectedFrame));
    EXPECT_FALSE(Shown(Tile(shop, 1).selectedFrame));
    EXPECT_FALSE(Shown(Tile(shop, 4).rollFrame));
    EXPECT_EQ(PreviewHelmet(*run.preview), 4);
    EXPECT_FALSE(buy.LiveSelf()) << "nothing left to win on the page";
    EXPECT_EQ(shop.coinsText->GetText(), "0");
    EXPECT_FALSE(shop.RollPending());
}

TEST_F(ShopTest, ARollOverTwoLockedSkinsAlternatesAndUnlocksOnlyTheOneItStopsAt) {
    LockOnly({2, 7});
    Storage::SetCurrencyMain(1500);
    ScreensRun run;
    ShopDialog& shop = run.Open<ShopDialog>();
    SceneObject& buy = *ScreensRun::Find(shop.Object(), "Buy");
    run.Tap(buy);
    // The winner is settled when the purchase is made, so it can be read from the store before the
    // roll has shown it.
    const int won = Storage::SkinHelmet.Selected();
    // 1.89 + 0.6 = 2.49 s ends after the reveal at 2.39 s, so the padlocks, preview and button are
    // checked in their final state.
    const std::vector<int> frames = WatchRoll(run, shop, kRollEnd + 0.6f);
    // One skin lit at the start plus 14 steps gives 15 entries; a step that stayed on the same
    // skin would be merged by WatchRoll and lower the number.
    ASSERT_EQ(frames.size(), 15u) << "every step moves to the other skin";
    EXPECT_THAT(frames, testing::Each(testing::AnyOf(2, 7)));
    EXPECT_EQ(frames.back(), won);
    const int other = won == 2 ? 7 : 2;
    EXPECT_TRUE(Storage::SkinHelmet.Unlocked.Value(won));
    EXPECT_FALSE(Storage::SkinHelmet.Unlocked.Value(other));
    EXPECT_TRUE(Shown(Tile(shop, other).padlock));
    EXPECT_EQ(PreviewHelmet(*run.preview), won);
    EXPECT_EQ(Storage::CurrencyMain(), 500);
    EXPECT_TRUE(buy.LiveSelf());
    EXPECT_FALSE(shop.unlockButtonColor->wrapperActive->LiveSelf()) << "500 cannot pay 1000";
}

TEST_F(ShopTest, APressBetweenTheButtonsReturnAndTheRevealCannotPayTwiceForTheSameSkin) {
    LockOnly({4});
    // 2000 would pay for two skins, so a lack of money cannot be what stops the second charge.
    Storage::SetCurrencyMain(2000);
    ScreensRun run;
    ShopDialog& shop = run.Open<ShopDialog>();
    SceneObject& buy = *ScreensRun::Find(shop.Object(), "Buy");
    run.Tap(buy);
    // The wait is 1.89 + 0.3 + 0.02 - 0.25 = 1.96 s. With the 0.25 s inside Tap the second press
    // lands near 2.21 s, after the button is back at 2.19 s and before the reveal at 2.39 s.
    run.RunSeconds(kRollEnd + ShopDialog::ROLL_BUTTON_BACK + 0.02f - 0.25f);  // Tap waits 0.25 s first
    ASSERT_TRUE(shop.RollPending());
    run.Tap(buy);
    // These two conditions prove that the press fell inside that window; if the timings change,
    // the test stops here and does not pass for the wrong reason.
    ASSERT_TRUE(shop.unlockButtonBase->IsButtonEnabled());
    ASSERT_TRUE(shop.RollPending()) << "the press came before the reveal";
    EXPECT_EQ(Storage::CurrencyMain(), 1000) << "the skin is owned already: nothing left to buy";
    run.RunSeconds(0.5);
    EXPECT_FALSE(shop.RollPending());
    EXPECT_FALSE(buy.LiveSelf());
}

TEST(ShopQuit, QuittingDuringTheRollKeepsTheSkinOwnedAndSelectedAndPaidOnce) {
    TempDir dir;
    Random::Seed(8);
    int won = -1;
    {
        // Uses a database file because the purchase has to be read back by a second run. The run
        // is destroyed before the store, and both are gone before the file is opened again.
        ScopedPlayerStore store(SqliteStore::Open(dir / "player.db"));
        // Skins 0 to 4 are owned and 5 to 8 locked, which leaves the roll four to draw from.
        for (int id = 0; id < 9; ++id) Storage::SkinHelmet.Unlocked.SetValue(id, id < 5);
        Storage::SetCurrencyMain(1500);
        ScreensRun run;
        ShopDialog& shop = run.Open<ShopDialog>();
        run.Tap(*ScreensRun::Find(shop.Object(), "Buy"));
        won = Storage::SkinHelmet.Selected();
        // One second is well short of the last step at 1.89 s.
        run.RunSeconds(1);
        ASSERT_TRUE(shop.RollPending());
    }  // the game ends in the middle of the roll
    ScopedPlayerStore store(SqliteStore::Open(dir / "player.db"));
    EXPECT_EQ(Storage::CurrencyMain(), 500);
    // Won began as -1, so the range check also shows that the press really bought one of the
    // locked skins.
    ASSERT_GE(won, 5);
    ASSERT_LE(won, 8);
    for (int id = 5; id < 9; ++id) EXPECT_EQ(Storage::SkinHelmet.Unlocked.Value(id), id == won) << id;
    EXPECT_EQ(Storage::SkinHelmet.Selected(), won);
    // The next run shows it as any skin owned.
    ScreensRun run;
    // Checked before the shop opens: the preview has to take the skin from the stored selection by
    // itself.
    EXPECT_EQ(PreviewHelmet(*run.preview), won);
    ShopDialog& shop = run.Open<ShopDialog>();
    ShopSkinButton& tile = *shop.shopPages[0]->buttons[static_cast<size_t>(won)];
    EXPECT_FALSE(tile.padlock->Object().LiveSelf());
    EXPECT_TRUE(tile.selectedFrame->Object().LiveSelf());
}

TEST_F(ShopTest, ClosingDuringTheRollShowsTheSkinOnThePreview) {
    LockOnly({6});
    Storage::SetCurrencyMain(1000);
    ScreensRun run;
    ShopDialog& shop = run.Open<ShopDialog>();
    run.Tap(*ScreensRun::Find(shop.Object(), "Buy"));
    run.RunSeconds(0.5);
    run.Tap(*ScreensRun::Find(shop.Object(), "Close"));
    // About 0.5 + 0.25 + 0.5 = 1.25 s have passed since the purchase, less than the 1.89 s of the
    // roll, so it is the closing and not the reveal that put skin 6 on the preview.
    run.RunSeconds(0.5);
    EXPECT_EQ(run.mgr->currentDialog(), nullptr);
    EXPECT_EQ(PreviewHelmet(*run.preview), 6);
    EXPECT_FALSE(run.preview->cam->LiveSelf()) << "the preview camera is off once the shop closed";
}

TEST_F(ShopTest, APriceTheBalanceCannotPayFlashesTheBalanceAndTakesNothing) {
    LockOnly({3, 4});
    // One short of the price of 1000.
    Storage::SetCurrencyMain(999);
    ScreensRun run;
    ShopDialog& shop = run.Open<ShopDialog>();
    EXPECT_FALSE(shop.unlockButtonColor->wrapperActive->LiveSelf());
    EXPECT_TRUE(shop.unlockButtonColor->wrapperInactive->LiveSelf());
    EXPECT_EQ(shop.unlockButtonColor->texts[0]->GetText(), "1000");
    run.Tap(*ScreensRun::Find(shop.Object(), "Buy"));
    run.RunSeconds(0.15);
    // White text would give a difference of 0 between red and green.
    EXPECT_GT(shop.coinsText->Color().r - shop.coinsText->Color().g, 0.5f) << "red";
    run.RunSeconds(0.4);
    EXPECT_EQ(shop.coinsText->Color(), (Rgba{1, 1, 1, 1}));
    EXPECT_EQ(Storage::CurrencyMain(), 999);
    EXPECT_FALSE(Storage::SkinHelmet.Unlocked.Value(3) || Storage::SkinHelmet.Unlocked.Value(4));
    EXPECT_FALSE(shop.RollPending());
}

TEST_F(ShopTest, ATapSelectsAnUnlockedSkinAndALockedOneDoesNothing) {
    LockOnly({5});
    ScreensRun run;
    ShopDialog& shop = run.Open<ShopDialog>();
    run.Tap(Tile(shop, 3).Object());
    EXPECT_EQ(Storage::SkinHelmet.Selected(), 3);
    EXPECT_EQ(PreviewHelmet(*run.preview), 3);
    EXPECT_TRUE(Shown(Tile(shop, 3).selectedFrame));
    // Skin 3 stays selected from the tap before, so a change made by the locked tile would show.
    run.Tap(Tile(shop, 5).Object());
    EXPECT_EQ(Storage::SkinHelmet.Selected(), 3);
    EXPECT_TRUE(Shown(Tile(shop, 5).padlock));
}

TEST_F(ShopTest, TheFreeGemsAreOfferedOnceInFifteenMinutes) {
    Storage::SetCurrencyMain(100);
    ScreensRun run;
    {
        ShopDialog& shop = run.Open<ShopDialog>();
        SceneObject& extra = *ScreensRun::Find(shop.Object(), "ExtraGems");
        ASSERT_TRUE(extra.LiveSelf()) << "never taken: offered";
        run.Tap(extra);
        // 100 + 350 = 450 is in the store right after the tap, while the label is checked after a
        // further 1.6 s.
        EXPECT_EQ(Storage::CurrencyMain(), 450);
        EXPECT_FALSE(extra.LiveSelf());
        run.RunSeconds(1.6);
        EXPECT_EQ(shop.coinsText->GetText(), "450");
        run.Tap(*ScreensRun::Find(shop.Object(), "Close"));
        run.RunSeconds(0.5);
    }
    // Only a few seconds of game time have passed, far less than the fifteen minutes, so the offer
    // must stay hidden.
    ShopDialog& again = run.Open<ShopDialog>();
    EXPECT_FALSE(ScreensRun::Find(again.Object(), "ExtraGems")->LiveSelf());
    // A reward meant for another screen grants nothing here.
    run.ads->RewardedAdType = RewardedAdType::BUY_MORE_CHEST_KEYS;
    again.OnVideoReward();
    EXPECT_EQ(Storage::CurrencyMain(), 450);
}

}  // namespace
