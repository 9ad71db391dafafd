// The catalogue of persisted player data: keys, defaults, change events and the skin roll.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "game/core/const.h"
#include "game/data/storage.h"
#include "platform/core/asset.h"
#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/store/player_store.h"
#include "platform/store/sqlite_store.h"
#include "support/forwarding_store.h"
#include "support/temp_dir.h"

namespace {

// Storage's properties and events are static and outlive each test. The fresh store in scope
// brings back the defaults, but handlers added to the events have to be removed by the test
// itself.
class StorageTest : public testing::Test {
  protected:
    KeyValueStore& Store() { return scope.Store(); }
    ScopedPlayerStore scope;
};

TEST_F(StorageTest, FreshInstallDefaults) {
    EXPECT_TRUE(Storage::FirstAppOpen.Value());
    EXPECT_TRUE(Storage::SoundEnabled.Value());
    EXPECT_TRUE(Storage::VibrationEnabled.Value());
    EXPECT_TRUE(Storage::TestDynamicProperty.Value(AspectRatio::RATIO_3_4));
    EXPECT_EQ(Storage::InterstitialAdFrequency.Value(), 3);
    EXPECT_EQ(Storage::PreviousExtraGemsUsedTime.Value(), DateTime());
    EXPECT_EQ(Storage::CurrencyMain(), 0);
    EXPECT_EQ(Storage::CurrencySecond(), 0);
    EXPECT_EQ(Storage::Keys(), 0);
    EXPECT_EQ(Storage::LevelTotal.Value(), 0);
    EXPECT_EQ(Storage::LevelAttempts.Value(), 0);
    EXPECT_EQ(Storage::WinsWithoutResults.Value(), 0);
    EXPECT_TRUE(Storage::AutoEquipSkins.Value());
    EXPECT_EQ(Storage::SkinHelmet.Selected(), 0);
    for (int id = 0; id < Skin::ITEM_COUNT; ++id) EXPECT_FALSE(Storage::SkinHelmet.Unlocked.Value(id));
}

TEST_F(StorageTest, EachValueLivesUnderItsKeyWithItsKind) {
    // Each value written here differs from its default, so a key left unwritten cannot pass below.
    // The checks use literal names on the raw store because a changed name would no longer find
    // what is already saved.
    Storage::FirstAppOpen.SetValue(false);
    Storage::SoundEnabled.SetValue(false);
    Storage::VibrationEnabled.SetValue(false);
    Storage::TestDynamicProperty.SetValue(AspectRatio::RATIO_9_16, false);
    Storage::InterstitialAdFrequency.SetValue(4);
    // An Unspecified kind adds no flag bits, so the text is just the tick count, 5.
    Storage::PreviousExtraGemsUsedTime.SetValue(DateTime(5, DateTimeKind::Unspecified));
    Storage::SetCurrencyMain(1234);
    Storage::SetCurrencySecond(-7);
    Storage::SetKeys(2);
    Storage::LevelTotal.SetValue(12);
    Storage::LevelAttempts.SetValue(30);
    Storage::WinsWithoutResults.SetValue(3);
    Storage::AutoEquipSkins.SetValue(false);
    Storage::SkinHelmet.Unlocked.SetValue(7, true);
    Storage::SkinHelmet.SetSelected(7);

    KeyValueStore& s = Store();
    EXPECT_EQ(s.ReadInt("first_app_open", -1), 0);
    EXPECT_EQ(s.ReadInt("sound_enabled", -1), 0);
    EXPECT_EQ(s.ReadInt("vibration_enabled", -1), 0);
    EXPECT_EQ(s.ReadInt("test_dynamic_propertyRATIO_9_16", -1), 0);
    EXPECT_EQ(s.ReadInt("InterstitialAdFrequency", -1), 4);
    EXPECT_EQ(s.ReadText("PreviousExtraGemsUsedTime"), "5");
    EXPECT_EQ(s.ReadText("currency_main"), "1234");
    // The setter stores -7 as given; negative gems turn into 0 on reading, as the "gems -1" row of
    // the range test shows.
    EXPECT_EQ(s.ReadText("gems"), "-7");
    EXPECT_EQ(s.ReadInt("keys", -1), 2);
    EXPECT_EQ(s.ReadInt("level_total", -1), 12);
    EXPECT_EQ(s.ReadInt("level_attempts", -1), 30);
    EXPECT_EQ(s.ReadInt("wins_without_results", -1), 3);
    EXPECT_EQ(s.ReadInt("AutoEquipCachedValue", -1), 0);
    EXPECT_EQ(s.ReadInt("skin_unlocked_PLAYER_HELMET7", -1), 1);
    EXPECT_EQ(s.ReadInt("skin_selected_PLAYER_HELMET", -1), 7);

    // Deleting every key returns every value to its default.
    s.EraseAll();
    // No property needs resetting: values are not cached, so an emptied store means defaults at
    // the next read.
    EXPECT_EQ(Storage::CurrencyMain(), 0);
    EXPECT_TRUE(Storage::SoundEnabled.Value());
    EXPECT_EQ(Storage::SkinHelmet.Selected(), 0);
}

TEST_F(StorageTest, CurrencySettersRaiseTheirEventAfterTheWriteEvenWhenUnchanged) {
    // Each handler reads the value back through Storage, which proves the write came before the
    // event. The starting -1 is written by no setter here, so a handler that did not run shows up.
    struct Seen {
        int main = 0, second = 0, gems = 0;
        int64_t mainValue = -1, gemsValue = -1;
        int keysValue = -1;
    } seen;
    const auto a = Storage::OnCurrencyMainChanged.Add([&] {
        ++seen.main;
        seen.mainValue = Storage::CurrencyMain();
    });
    const auto b = Storage::OnCurrencySecondChanged.Add([&] {
        ++seen.second;
        seen.keysValue = Storage::Keys();
    });
    const auto c = Storage::OnGemsChanged.Add([&] {
        ++seen.gems;
        seen.gemsValue = Storage::CurrencySecond();
    });

    Storage::SetCurrencyMain(500);
    EXPECT_EQ(seen.main, 1);
    EXPECT_EQ(seen.mainValue, 500);
    Storage::SetCurrencyMain(500);
    EXPECT_EQ(seen.main, 2);

    // The keys raise the second currency's event; the second currency raises the gems event.
    Storage::SetKeys(3);
    Storage::SetKeys(3);
    EXPECT_EQ(seen.second, 2);
    EXPECT_EQ(seen.keysValue, 3);
    Storage::SetCurrencySecond(9);
    Storage::SetCurrencySecond(9);
    EXPECT_EQ(seen.gems, 2);
    EXPECT_EQ(seen.gemsValue, 9);
    EXPECT_EQ(seen.main, 2) << "no setter raises another's event";
    EXPECT_EQ(seen.second, 2);

    // The events are static while seen is a local: a handler left behind would write to a dead
    // variable when a later test sets a currency.
    Storage::OnCurrencyMainChanged.Remove(a);
    Storage::OnCurrencySecondChanged.Remove(b);
    Storage::OnGemsChanged.Remove(c);
}

TEST_F(StorageTest, ABalanceBeyond32BitsSurvivesARestart) {
    TempDir dir;
    // The low 32 bits of this balance are 350, so a balance cut to 32 bits anywhere on the way
    // would come back as 350.
    constexpr int64_t BALANCE = (int64_t{1} << 33) + 350;
    {
        ScopedPlayerStore disk(SqliteStore::Open(dir / "player.db"));
        Storage::SetCurrencyMain(BALANCE);
        Storage::SetKeys(2);
    }
    ScopedPlayerStore restarted(SqliteStore::Open(dir / "player.db"));
    EXPECT_EQ(Storage::CurrencyMain(), BALANCE);
    EXPECT_EQ(Storage::Keys(), 2);
}

// A won level on the device's store: all of it there after a restart, the events raised once the
// store holds it; a win without a results dialog stores the level and its count only. A store
// that keeps no transactions still takes the win.
TEST_F(StorageTest, AWonLevelIsStoredWholeAndSurvivesARestart) {
    TempDir dir;
    {
        ScopedPlayerStore device(SqliteStore::Open(dir / "player.db"));
        Storage::SetCurrencyMain(100);
        Storage::SetKeys(1);
        // The handlers are added after the balance of 100 and the one key are set, so seen records
        // the wins and not the setup. The label "gems" stands here for the main balance, not for
        // the second currency, whose key is "gems".
        std::vector<std::string> seen;
        auto main = Storage::OnCurrencyMainChanged.Add(
            [&] { seen.push_back("gems " + std::to_string(Storage::CurrencyMain())); });
        auto keys = Storage::OnCurrencySecondChanged.Add(
            [&] { seen.push_back("keys " + std::to_string(Storage::Keys())); });
        // With results: 100 + 40 = 140 and 1 + 1 = 2 keys, the main event before the keys event.
        EXPECT_TRUE(Storage::StoreWin(true, 40, true));
        // Without results the 25 and the key are not credited and no event is raised, though the
        // level count still rises to 2 and WinsWithoutResults to 1.
        EXPECT_TRUE(Storage::StoreWin(false, 25, true));
        EXPECT_EQ(seen, (std::vector<std::string>{"gems 140", "keys 2"}));
        Storage::OnCurrencyMainChanged.Remove(main);
        Storage::OnCurrencySecondChanged.Remove(keys);
    }
    {
        ScopedPlayerStore device(SqliteStore::Open(dir / "player.db"));
        EXPECT_EQ(Storage::LevelTotal.Value(), 2);
        EXPECT_EQ(Storage::WinsWithoutResults.Value(), 1);
        EXPECT_EQ(Storage::CurrencyMain(), 140);
        EXPECT_EQ(Storage::Keys(), 2);
    }
    ScopedPlayerStore plain(std::make_unique<ForwardingStore>());
    // This store starts without the file's values, and the third argument is false, so no key is
    // added.
    EXPECT_TRUE(Storage::StoreWin(true, 7, false));
    EXPECT_EQ(Storage::LevelTotal.Value(), 1);
    EXPECT_EQ(Storage::CurrencyMain(), 7);
    EXPECT_EQ(Storage::Keys(), 0);
}

// What another program may leave under each key, and what the game reads from it.
TEST_F(StorageTest, StoredValuesAreReadWithinTheRangesTheGameUses) {
    using Write = std::function<void(KeyValueStore&)>;
    // The helpers return closures that copy key and value, since their parameters are gone by the
    // time the loop runs them; the literals behind the pointers live on.
    const auto integer = [](const char* key, int32_t v) -> Write {
        return [=](KeyValueStore& s) { s.WriteInt(key, v); };
    };
    const auto text = [](const char* key, const char* v) -> Write {
        return [=](KeyValueStore& s) { s.WriteText(key, v); };
    };
    const std::function<int64_t()> balance = [] { return Storage::CurrencyMain(); };
    const std::function<int64_t()> gems = [] { return Storage::CurrencySecond(); };
    const std::function<int64_t()> keys = [] { return int64_t{Storage::Keys()}; };
    const std::function<int64_t()> level = [] { return int64_t{Storage::LevelTotal.Value()}; };
    const std::function<int64_t()> attempts = [] { return int64_t{Storage::LevelAttempts.Value()}; };
    const std::function<int64_t()> skin = [] { return int64_t{Storage::SkinHelmet.Selected()}; };
    const struct {
        const char* what;
        Write write;
        std::function<int64_t()> read;
        // An integer outside the range goes to the nearest end: keys 7 reads 3, keys -2 reads 0
        // and skin 99 reads 14. Text that is no number reads the default, here 0.
        int64_t expected;
        // True where the stored value could not be used as it stands. A value of another kind that
        // converts exactly, such as the text "2" for keys, is taken without a line.
        bool logged;
    } cases[] = {
        {"balance -5", text("currency_main", "-5"), balance, 0, true},
        {"balance as an integer", integer("currency_main", 500), balance, 500, false},
        {"balance as text", text("currency_main", "lots"), balance, 0, true},
        {"gems -1", text("gems", "-1"), gems, 0, true},
        {"keys 7", integer("keys", 7), keys, 3, true},
        {"keys -2", integer("keys", -2), keys, 0, true},
        {"keys as text", text("keys", "2"), keys, 2, false},
        {"level -5", integer("level_total", -5), level, 0, true},
        {"level -1", integer("level_total", -1), level, 0, true},
        {"level at the top", integer("level_total", std::numeric_limits<int32_t>::max()), level,
         std::numeric_limits<int32_t>::max(), false},
        {"attempts -3", integer("level_attempts", -3), attempts, 0, true},
        {"skin 15", integer("skin_selected_PLAYER_HELMET", 15), skin, 14, true},
        {"skin 99", integer("skin_selected_PLAYER_HELMET", 99), skin, 14, true},
        {"skin -1", integer("skin_selected_PLAYER_HELMET", -1), skin, 0, true},
        {"skin as text", text("skin_selected_PLAYER_HELMET", "helmet"), skin, 0, true},
        {"skin 7", integer("skin_selected_PLAYER_HELMET", 7), skin, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for each row keeps an earlier value out of the next case. Warnings have to
        // start afresh too: "keys 7" and "keys -2" share a key and both expect a line.
        ScopedPlayerStore fresh;
        c.write(PlayerStore::Get());
        ScopedLogCapture log;
        EXPECT_EQ(c.read(), c.expected);
        // The second read must give the same value without another warning; a line per read would
        // make the count 2.
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(log.Lines().size(), c.logged ? 1u : 0u) << testing::PrintToString(log.Lines());
    }
}

TEST_F(StorageTest, AGiftIsNotOfferedEarlyForANegativeCounter) {
    // A counter of -1 read as it stands would make the next win the first of a gift's round.
    Store().WriteInt("level_total", -1);
    // Increase starts from the value as read, 0, and stores 1; starting from the raw -1 would give
    // 0.
    Storage::LevelTotal.Increase(1);
    EXPECT_EQ(Storage::LevelTotal.Value(), 1);
}

TEST_F(StorageTest, FindSkinByTypeAndAllSkins) {
    // Addresses are compared because a copy would share the stored values but not the event:
    // handlers added to it would miss changes made through SkinHelmet.
    EXPECT_EQ(&Storage::FindSkinByType(SkinType::PLAYER_HELMET), &Storage::SkinHelmet);
    ASSERT_EQ(Storage::AllSkins.size(), 1u);
    EXPECT_EQ(Storage::AllSkins[0], &Storage::SkinHelmet);
    EXPECT_EQ(Storage::SkinHelmet.Type(), SkinType::PLAYER_HELMET);
}

TEST_F(StorageTest, SkinImagesComeFromTheConfigurationAsset) {
    Const::Groups groups;
    auto sprites = std::make_shared<Const::SpritesGroup>();
    // The position in the list is the item id, so the sprites go in from 0 to 14 and index 7 must
    // be helmet7.
    for (int id = 0; id < Skin::ITEM_COUNT; ++id) {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = std::string("helmet").append(std::to_string(id));
        sprites->skinsHelmet.push_back(sprite);
    }
    groups.sprites = sprites;
    auto asset = std::make_shared<Const>(groups);
    LoadedAssets::Add(asset);

    const auto& images = Storage::FindSkinSpritesByType(SkinType::PLAYER_HELMET);
    ASSERT_EQ(images.size(), 15u);
    EXPECT_EQ(images[7]->name, "helmet7");
    asset.reset();
}

TEST_F(StorageTest, RandomSkinToUnlockComesFromTheLockedOnes) {
    Random::Seed(1234);
    // Ids 0 to 13 are unlocked and 14 alone remains, so the answer is fixed whatever the generator
    // returns. Repeating the roll matters: one that ignored the flags could hit 14 once by chance.
    for (int id = 0; id <= 13; ++id) Storage::SkinHelmet.Unlocked.SetValue(id, true);
    for (int i = 0; i < 50; ++i) {
        const auto r = Storage::GetRandomSkinToUnlock();
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->id, 14);
        EXPECT_EQ(r->skin, &Storage::SkinHelmet);
    }
    Storage::SkinHelmet.Unlocked.SetValue(14, true);
    EXPECT_EQ(Storage::GetRandomSkinToUnlock(), std::nullopt);
}

}  // namespace
