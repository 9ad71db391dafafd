// The chests dialog through taps on its chests and offer: six openings with the extra keys, the
// no-keys message, the skin chest, and the gem amounts.

#include <gmock/gmock.h>

#include "game/screens/chests_dialog.h"
#include "screens_fixture.h"

namespace {

// Drives the dialog through the taps a player would make and checks both what it shows and what it
// stores. A fixture is built for each test, so the keys, skins and balance one test changes do not
// carry into the next through its store. Chest contents are read back from the buttons instead of
// being assumed, so the checks hold wherever the skin chest lands. The last test calls the gem
// mapping directly and needs neither screens nor fixture.
class ChestsTest : public ::testing::Test {
  protected:
    void SetUp() override { Random::Seed(21); }
    static int OpenedCount(ChestsDialog& d) {
        int n = 0;
        for (auto& c : d.chestButtons) n += c->Activated;
        return n;
    }
    static int KeysShown(ChestsDialog& d) {
        int n = 0;
        for (auto& k : d.keys) n += k->LiveSelf();
        return n;
    }
    ScopedPlayerStore store;
};

TEST_F(ChestsTest, SixOpeningsWithTheExtraKeysThenTheDialogClosesASecondAfterTheSixth) {
    Storage::SetCurrencyMain(40);
    ScreensRun run;
    ChestsDialog& d = run.Open<ChestsDialog>();
    // Turns false once the dialog is gone, while d would then dangle; the checks after closing
    // must go through this or run.mgr.
    const Ref<ChestsDialog> alive = &d;
    // The loops below index chests 0 to 5 unchecked, so fewer must stop the test here.
    ASSERT_GE(d.chestButtons.size(), 6u);
    EXPECT_EQ(KeysShown(d), 3);
    EXPECT_TRUE(d.skinPanel->LiveSelf()) << "a fresh save has locked skins to hide";
    int skinChests = 0;
    for (auto& c : d.chestButtons) {
        skinChests += c->HasSkin;
        EXPECT_THAT(ChestsDialog::GEMS_COUNTS, testing::Contains(c->GemsCount));
    }
    EXPECT_EQ(skinChests, 1);

    int64_t credited = 0;
    int skinsWon = 0;
    // ASSERT_TRUE returns from this lambda only, not from the test. A skin chest adds nothing to
    // credited, which is why the balance is compared with the sum of the gem chests alone.
    const auto open = [&](ChestButton& c) {
        run.Tap(c.Object());
        ASSERT_TRUE(c.Activated);
        if (c.HasSkin) {
            ++skinsWon;
            EXPECT_TRUE(c.skin->Unlocked.Value(c.skinIdToUnlock));
            EXPECT_EQ(c.skin->Selected(), c.skinIdToUnlock);
            EXPECT_TRUE(c.wrapperOpenedSkin->LiveSelf());
        } else {
            credited += c.GemsCount;
            EXPECT_TRUE(c.wrapperOpenedGems->LiveSelf());
        }
        EXPECT_FALSE(c.wrapperClosed->LiveSelf());
    };
    for (int i = 0; i < 3; ++i) open(*d.chestButtons[static_cast<size_t>(i)]);
    EXPECT_EQ(d.KeysLeft, 0);
    EXPECT_EQ(KeysShown(d), 0);
    EXPECT_FALSE(d.buyMoreKeysButton->LiveSelf());
    run.RunSeconds(0.6);
    EXPECT_TRUE(d.buyMoreKeysButton->LiveSelf()) << "the offer shows at 0.5 s";
    EXPECT_FALSE(d.buyMoreKeysNoThanksButton->LiveSelf()) << "its decline only at 3.5 s";

    run.Tap(*d.buyMoreKeysButton);
    EXPECT_TRUE(d.BuyMoreKeysUsed);
    EXPECT_EQ(d.KeysLeft, 3);
    EXPECT_EQ(KeysShown(d), 3);
    EXPECT_FALSE(d.buyMoreKeysButton->LiveSelf());
    // With the 0.6 s before the purchase this runs past the 3.5 s mark, when the decline would
    // have appeared.
    run.RunSeconds(4);
    EXPECT_FALSE(d.buyMoreKeysNoThanksButton->LiveSelf()) << "the taken offer's decline never shows";
    // Only three chests are open so far: a skin plus chests of 10 and 30 gems would read 80.
    EXPECT_EQ(d.diamondsCountText->GetText(), std::to_string(40 + credited)) << "counted up";

    for (int i = 3; i < 6; ++i) open(*d.chestButtons[static_cast<size_t>(i)]);
    EXPECT_EQ(OpenedCount(d), 6);
    EXPECT_EQ(Storage::CurrencyMain(), 40 + credited);
    run.RunSeconds(0.7);
    EXPECT_TRUE(alive) << "still open 0.7 s after the sixth";
    run.RunSeconds(0.8);
    EXPECT_FALSE(alive) << "closed one second after the sixth";
    EXPECT_EQ(run.mgr->currentDialog(), nullptr);
    // The one skin chest may be among those left unopened, so zero is valid too.
    EXPECT_LE(skinsWon, 1);
}

TEST_F(ChestsTest, WithNoKeysLeftAChestSaysSoAndStaysClosed) {
    ScreensRun run;
    ChestsDialog& d = run.Open<ChestsDialog>();
    for (int i = 0; i < 3; ++i) run.Tap(d.chestButtons[static_cast<size_t>(i)]->Object());
    // Read after the three paid openings, so their gems are already included and later taps must
    // leave it unchanged.
    const int64_t balance = Storage::CurrencyMain();
    ChestButton& fourth = *d.chestButtons[3];
    run.Tap(fourth.Object());
    EXPECT_FALSE(fourth.Activated);
    EXPECT_TRUE(fourth.wrapperClosed->LiveSelf());
    EXPECT_EQ(run.messageText->GetText(), "You don't have keys!");
    EXPECT_EQ(Storage::CurrencyMain(), balance);
    // A second press on an opened chest does nothing either.
    run.Tap(d.chestButtons[0]->Object());
    EXPECT_EQ(Storage::CurrencyMain(), balance);
    // The decline closes the dialog.
    run.RunSeconds(3.5);
    ASSERT_TRUE(d.buyMoreKeysNoThanksButton->LiveSelf());
    const Ref<ChestsDialog> alive = &d;
    run.Tap(*d.buyMoreKeysNoThanksButton);
    run.RunSeconds(0.5);
    EXPECT_FALSE(alive);
}

TEST_F(ChestsTest, WithEverySkinUnlockedEveryChestHoldsGems) {
    for (int id = 0; id < Skin::ITEM_COUNT; ++id) Storage::SkinHelmet.Unlocked.SetValue(id, true);
    ScreensRun run;
    ChestsDialog& d = run.Open<ChestsDialog>();
    EXPECT_FALSE(d.skinPanel->LiveSelf());
    for (auto& c : d.chestButtons) EXPECT_FALSE(c->HasSkin);
}

TEST(ChestsDialogGems, AChestFliesItsAmountMappedOntoTheIcons) {
    // The counts follow a line of about 0.21 icons per gem above 10, rounded to nearest: 100 gems
    // give 10 + 90 * 0.21 = 28.9, so 29.
    const std::pair<int, int> cases[] = {{10, 10}, {30, 14}, {50, 18}, {100, 29}, {250, 60}, {500, 113}};
    for (auto [gems, icons] : cases) EXPECT_EQ(ChestsDialog::FlyingGems(gems), icons) << gems;
}

}  // namespace
