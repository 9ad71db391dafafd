// Buying a skin by a roll: the roll's steps, and the payment, unlock and selection stored
// together when the price is paid.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "game/data/storage.h"
#include "game/screens/skin_purchase.h"
#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/store/memory_store.h"
#include "platform/store/player_store.h"
#include "platform/store/sqlite_store.h"
#include "support/forwarding_store.h"
#include "support/temp_dir.h"

namespace {

// Counts the balance and selection events while a test runs. It opens no store itself: a test
// either uses the subclass below or creates the store it needs.
class SkinPurchaseTest : public testing::Test {
  protected:
    void SetUp() override {
        Random::Seed(7);
        balanceSlot = Storage::OnCurrencyMainChanged.Add([this] { ++balanceEvents; });
        selectionSlot = skin.OnSelectedSkinChanged.Add([this] { ++selectionEvents; });
    }
    void TearDown() override {
        // The events belong to the global Storage and outlive the test object that the handlers
        // capture, so a handler left behind would be called with a dead pointer.
        Storage::OnCurrencyMainChanged.Remove(balanceSlot);
        skin.OnSelectedSkinChanged.Remove(selectionSlot);
    }
    EventConnection balanceSlot, selectionSlot;
    Skin& skin = Storage::SkinHelmet;
    int balanceEvents = 0, selectionEvents = 0;
};

class SkinPurchaseInMemory : public SkinPurchaseTest {
    ScopedPlayerStore scope;
};

TEST(SkinRoll, OneIdFillsEveryStepAndTwoAlternate) {
    Random::Seed(3);
    // Parentheses make a vector of 15 sixes; braces would make one of two elements, 15 and 6.
    EXPECT_EQ(SkinPurchases::RollSteps({6}), std::vector<int>(SkinPurchases::ROLL_STEPS, 6));
    const auto two = SkinPurchases::RollSteps({2, 9});
    ASSERT_EQ(two.size(), 15u);
    for (size_t i = 1; i < two.size(); ++i) EXPECT_NE(two[i], two[i - 1]) << "step " << i;
    EXPECT_THAT(two, testing::Each(testing::AnyOf(2, 9)));
    // With more ids there is a real choice at each step, but neighbours must still differ, so that
    // the roll is seen to move.
    const auto many = SkinPurchases::RollSteps({0, 1, 2, 3, 4});
    for (size_t i = 1; i < many.size(); ++i) EXPECT_NE(many[i], many[i - 1]) << "step " << i;
    EXPECT_TRUE(SkinPurchases::RollSteps({}).empty());
}

TEST_F(SkinPurchaseInMemory, PayingStoresThePaymentTheUnlockAndTheSelectionButAnnouncesOnlyThePayment) {
    for (int id : {0, 1, 2, 4}) skin.Unlocked.SetValue(id, true);
    skin.StoreSelection(1);
    Storage::SetCurrencyMain(1000);
    // SetCurrencyMain has just raised the event itself, so the count restarts here.
    // selectionEvents is not reset, so the test also relies on StoreSelection raising nothing.
    balanceEvents = 0;
    const SkinPurchase purchase = SkinPurchases::Buy(skin, {0, 1, 2, 3, 4}, 1000);
    ASSERT_EQ(purchase.outcome, SkinPurchaseOutcome::Bought);
    EXPECT_EQ(purchase.rollSteps, std::vector<int>(15, 3)) << "one locked skin: every step shows it";
    EXPECT_EQ(purchase.WonId(), 3);
    EXPECT_EQ(Storage::CurrencyMain(), 0) << "a balance equal to the price pays it";
    EXPECT_TRUE(skin.Unlocked.Value(3));
    EXPECT_EQ(skin.Selected(), 3);
    EXPECT_EQ(balanceEvents, 1);
    EXPECT_EQ(selectionEvents, 0) << "the preview learns of the skin when the roll reveals it";
}

TEST_F(SkinPurchaseInMemory, APurchaseThatCannotBePaidOrHasNothingToWinChangesNothing) {
    Storage::SetCurrencyMain(999);
    balanceEvents = 0;
    EXPECT_EQ(SkinPurchases::Buy(skin, {5, 6}, 1000).outcome, SkinPurchaseOutcome::NotEnoughGems);
    skin.Unlocked.SetValue(5, true);
    skin.Unlocked.SetValue(6, true);
    // A price of 10 is well within the 999, so the refusal can only come from there being nothing
    // left to win.
    EXPECT_EQ(SkinPurchases::Buy(skin, {5, 6}, 10).outcome, SkinPurchaseOutcome::NothingLocked);
    EXPECT_EQ(SkinPurchases::Buy(skin, {}, 10).outcome, SkinPurchaseOutcome::NothingLocked);
    EXPECT_EQ(Storage::CurrencyMain(), 999);
    EXPECT_EQ(skin.Selected(), 0);
    EXPECT_EQ(balanceEvents, 0);
}

TEST_F(SkinPurchaseTest, AStoreThatCannotHoldThePurchaseTogetherTakesNoGems) {
    ScopedPlayerStore scope(std::make_unique<ForwardingStore>());
    // Covers the price five times over, so the refusal comes from the store and not from the
    // balance.
    Storage::SetCurrencyMain(5000);
    ScopedLogCapture log;
    EXPECT_EQ(SkinPurchases::Buy(skin, {7, 8}, 1000).outcome, SkinPurchaseOutcome::NotSaved);
    EXPECT_EQ(Storage::CurrencyMain(), 5000);
    EXPECT_FALSE(skin.Unlocked.Value(7) || skin.Unlocked.Value(8));
}

TEST_F(SkinPurchaseTest, QuittingBeforeTheRevealKeepsTheSkinPaidOnce) {
    TempDir dir;
    int won = -1;
    {
        ScopedPlayerStore scope(SqliteStore::Open(dir / "player.db"));
        // 2600 - 2500 leaves 100, the balance expected after the store is opened again.
        Storage::SetCurrencyMain(2600);
        won = SkinPurchases::Buy(skin, {10, 11, 12, 13, 14}, 2500).WonId();
        ASSERT_GE(won, 10);
        // The game ends here, during the roll: the reveal never comes.
    }
    // Reads back through a new store on the same file, so only what Buy itself had written can be
    // found.
    ScopedPlayerStore scope(SqliteStore::Open(dir / "player.db"));
    EXPECT_EQ(Storage::CurrencyMain(), 100);
    EXPECT_TRUE(skin.Unlocked.Value(won));
    EXPECT_EQ(skin.Selected(), won);
    for (int id = 10; id <= 14; ++id) EXPECT_EQ(skin.Unlocked.Value(id), id == won) << id;
}

}  // namespace
