// A skin category: unlock flags, the selection and its event, the random roll.

#include <gtest/gtest.h>

#include <set>

#include "game/data/skin.h"
#include "platform/device/random.h"
#include "platform/store/memory_store.h"
#include "platform/store/player_store.h"

namespace {

class SkinTest : public testing::Test {
  protected:
    // A fixed seed makes the rolls the same on every run, so a failure can be repeated.
    void SetUp() override { Random::Seed(99); }
    MemoryStore& Store() { return static_cast<MemoryStore&>(scope.Store()); }
    ScopedPlayerStore scope;
    Skin helmet{SkinType::PLAYER_HELMET};
};

TEST_F(SkinTest, AFreshCategoryRollsEveryItemAndNothingElse) {
    EXPECT_EQ(helmet.Selected(), 0);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const auto r = helmet.GetRandomSkinToUnlock();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->skin, &helmet);
        seen.insert(r->id);
    }
    // Fifteen distinct ids with 0 the lowest and 14 the highest can be none but 0 to 14, so no
    // item was left out over the 2000 rolls.
    EXPECT_EQ(seen.size(), 15u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 14);
    EXPECT_EQ(Store().Size(), 0u) << "a roll changes nothing in the store";
}

TEST_F(SkinTest, UnlockedItemsAreNeverRolled) {
    for (int id : {0, 2, 3, 5, 7, 11, 13, 14}) helmet.Unlocked.SetValue(id, true);
    // An id outside the category can be written but is never a candidate.
    helmet.Unlocked.SetValue(20, false);
    std::set<int> seen;
    // Eight of the fifteen are unlocked, so seven candidates remain and the result can be
    // dereferenced without a check.
    for (int i = 0; i < 1000; ++i) seen.insert(helmet.GetRandomSkinToUnlock()->id);
    EXPECT_EQ(seen, (std::set<int>{1, 4, 6, 8, 9, 10, 12}));

    for (int id = 0; id < Skin::ITEM_COUNT; ++id) helmet.Unlocked.SetValue(id, true);
    // Id 20 is still locked in the store here, yet with 0 to 14 unlocked the roll gives nothing.
    EXPECT_EQ(helmet.GetRandomSkinToUnlock(), std::nullopt);
}

TEST_F(SkinTest, EveryWriteOfTheSelectionRaisesTheEventAfterTheWrite) {
    int raised = 0, selectedWhenRaised = -1;
    helmet.OnSelectedSkinChanged.Add([&] {
        ++raised;
        // Reading the selection inside the handler shows that the new value was stored before the
        // event; -1 is never selected here.
        selectedWhenRaised = helmet.Selected();
    });
    helmet.SetSelected(4);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(selectedWhenRaised, 4);
    EXPECT_EQ(Store().ReadInt("skin_selected_PLAYER_HELMET", -1), 4);
    helmet.SetSelected(4);
    EXPECT_EQ(raised, 2);

    // The event belongs to the category object, not to its type.
    Skin other(SkinType::PLAYER_HELMET);
    other.SetSelected(1);
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(helmet.Selected(), 1) << "same keys, same stored value";
}

}  // namespace
