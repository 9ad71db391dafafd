// Typed persisted properties over the current player store.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "game/data/property.h"
#include "game/util/aspect_ratio.h"
#include "platform/device/clock.h"
#include "platform/device/debug_log.h"
#include "platform/store/memory_store.h"
#include "platform/store/player_store.h"
#include "platform/store/sqlite_store.h"
#include "support/temp_dir.h"

namespace {

// Properties look their value up in the current player store, and scope gives each test a store of
// its own, so tests can share key names.
class PropertyTest : public testing::Test {
  protected:
    KeyValueStore& Store() { return scope.Store(); }
    ScopedPlayerStore scope;
};

TEST_F(PropertyTest, BoolIsTrueExactlyWhenTheStoredIntegerIsOne) {
    BoolProperty sound("sound_enabled", true);
    EXPECT_TRUE(sound.Value());
    EXPECT_FALSE(Store().Has("sound_enabled")) << "reading never writes";
    sound.SetValue(false);
    EXPECT_FALSE(sound.Value());
    // The fallback -1 is neither 0 nor 1, so a key that was never written cannot pass for a stored
    // false or true.
    EXPECT_EQ(Store().ReadInt("sound_enabled", -1), 0);
    sound.SetValue(true);
    EXPECT_TRUE(sound.Value());
    EXPECT_EQ(Store().ReadInt("sound_enabled", -1), 1);
    // A stored 2 is present but not 1, so it reads false even though the default is true: the
    // default stands in for a missing value, not for an odd one.
    Store().WriteInt("sound_enabled", 2);
    EXPECT_FALSE(sound.Value());
    EXPECT_FALSE(BoolProperty("absent", false).Value());
}

TEST_F(PropertyTest, PropertiesWithTheSameKeyShareTheValue) {
    IntProperty a("level_total", 0);
    IntProperty b("level_total", 7);
    // The default belongs to the property object and not to the key: with nothing stored, a would
    // read 0 where b reads 7.
    EXPECT_EQ(b.Value(), 7);
    a.SetValue(3);
    EXPECT_EQ(b.Value(), 3);
    // Nothing is cached: another store is another truth.
    ScopedPlayerStore other;
    EXPECT_EQ(a.Value(), 0);
}

TEST_F(PropertyTest, IntIncreaseStopsAtTheEndsOfItsRange) {
    IntProperty attempts("level_attempts", 0);
    attempts.Increase(1);
    EXPECT_EQ(Store().ReadInt("level_attempts", -1), 1);
    attempts.Increase(-3);
    EXPECT_EQ(attempts.Value(), -2);
    attempts.SetValue(std::numeric_limits<int>::max());
    // Adding 1 to the largest int would overflow, so the sum stays there; below, min + 1 - 5 stops
    // at the minimum.
    attempts.Increase(1);
    EXPECT_EQ(attempts.Value(), std::numeric_limits<int>::max());
    attempts.SetValue(std::numeric_limits<int>::min() + 1);
    attempts.Increase(-5);
    EXPECT_EQ(attempts.Value(), std::numeric_limits<int>::min());

    // The last two arguments are the lowest and highest value. 3 + 1 stays 3 and 3 - 10 = -7
    // becomes 0, and the store itself shows the limited value.
    IntProperty keys("keys", 0, 0, 3);
    keys.SetValue(3);
    keys.Increase(1);
    EXPECT_EQ(Store().ReadInt("keys"), 3);
    keys.Increase(-10);
    EXPECT_EQ(Store().ReadInt("keys"), 0);
}

TEST_F(PropertyTest, FloatAndString) {
    FloatProperty volume("volume", 0.5f);
    StringProperty name("name", "anon");
    EXPECT_EQ(volume.Value(), 0.5f);
    EXPECT_EQ(name.Value(), "anon");
    volume.SetValue(0.125f);
    name.SetValue("");
    EXPECT_EQ(Store().ReadFloat("volume"), 0.125f);
    EXPECT_EQ(name.Value(), "") << "an empty string is a value, not an absence";
}

TEST_F(PropertyTest, AValueOfAnotherKindIsKeptWhenItConvertsExactly) {
    const struct {
        StoredValue stored;
        std::optional<int> asInt;  // none: reads the default
    } cases[] = {
        {int64_t{3}, 3},
        {std::string("3"), 3},
        {3.0, 3},
        {2.5, std::nullopt},
        {std::string("three"), std::nullopt},
        {std::string(" 3"), std::nullopt},
    };
    MemoryStore& store = static_cast<MemoryStore&>(Store());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.asInt));
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, int64_t>)
                    store.WriteInt("keys", static_cast<int32_t>(v));
                else if constexpr (std::is_same_v<T, double>)
                    store.WriteFloat("keys", static_cast<float>(v));
                else
                    store.WriteText("keys", v);
            },
            c.stored);
        ScopedLogCapture log;
        // Rows without an integer read the default 9, which differs from the 3 of the other rows,
        // so a fallback cannot look like a conversion.
        EXPECT_EQ(IntProperty("keys", 9).Value(), c.asInt.value_or(9));
        EXPECT_EQ(LongProperty("keys", 9).Value(), c.asInt.value_or(9));
    }

    // A balance another program stored as an integer is read, and the next credit keeps it.
    Store().WriteInt("currency_main", 500);
    LongProperty balance("currency_main", 0);
    EXPECT_EQ(balance.Value(), 500);
    balance.Increase(100);
    EXPECT_EQ(Store().ReadText("currency_main"), "600");
    EXPECT_FALSE(BoolProperty("currency_main", true).Value()) << "\"600\" is no 1";
}

TEST_F(PropertyTest, AValueOutsideTheRangeReadsClampedAndSaysSoOnce) {
    IntProperty keys("keys", 0, 0, 3);
    LongProperty balance("currency_main", 0, 0);
    Store().WriteInt("keys", 7);
    Store().WriteText("currency_main", "-5");
    ScopedLogCapture log;
    EXPECT_EQ(keys.Value(), 3);
    EXPECT_EQ(keys.Value(), 3);
    EXPECT_EQ(balance.Value(), 0);
    EXPECT_EQ(Store().ReadInt("keys"), 7) << "reading never writes over the original";
    EXPECT_EQ(log.Count("\"keys\" holds the integer 7, outside 0..3; reading 3"), 1);
    EXPECT_EQ(log.Count("\"currency_main\" holds \"-5\""), 1);
    // Three reads of two keys leave two lines: the second read of "keys" clamps to 3 again but
    // does not warn again.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(PropertyTest, LongIsStoredAsDecimalText) {
    LongProperty balance("currency_main", 0);
    EXPECT_EQ(balance.Value(), 0);
    // 1 << 33 does not fit in 32 bits. The digits of the minimum are one more than the maximum, so
    // they cannot be parsed as a positive int64_t and then negated.
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {int64_t{1} << 33, "8589934592"},
        {-5, "-5"},
        {0, "0"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        balance.SetValue(c.value);
        EXPECT_EQ(Store().ReadText("currency_main"), c.text);
        EXPECT_EQ(balance.Value(), c.value);
    }
}

TEST_F(PropertyTest, LongIncreaseStopsAtTheEndsOf64Bits) {
    LongProperty balance("currency_main", 0);
    balance.Increase(350);
    EXPECT_EQ(Store().ReadText("currency_main"), "350");
    balance.SetValue(std::numeric_limits<int64_t>::max() - 13);
    // max - 13 + 350 would pass the maximum by 337, and min + 1 - 2 would fall one below the
    // minimum; both stop at the end instead of wrapping round to the other sign.
    balance.Increase(350);
    EXPECT_EQ(balance.Value(), std::numeric_limits<int64_t>::max());
    balance.SetValue(std::numeric_limits<int64_t>::min() + 1);
    balance.Increase(-2);
    EXPECT_EQ(balance.Value(), std::numeric_limits<int64_t>::min());
}

TEST_F(PropertyTest, LongWithInvalidTextReadsTheDefaultAndWarnsOnce) {
    LongProperty balance("currency_main", 11);
    ScopedLogCapture log;
    // The whole text has to be a number: "12x" is not read as 12. The twenty nines are well formed
    // but exceed 64 bits, and they give the default rather than the nearest limit.
    for (const char* text : {"abc", "12x", " 12", "+12", "1.5", "99999999999999999999", "-"}) {
        SCOPED_TRACE(text);
        Store().WriteText("currency_main", text);
        EXPECT_EQ(balance.Value(), 11);
    }
    // A second object on the same key, which still holds "-", adds no line: the warning is
    // remembered by key, not by object.
    LongProperty fresh("currency_main", 0);
    fresh.Value();
    EXPECT_EQ(log.Count("currency_main"), 1) << "one line per key and run";

    // Whatever the text holds, the warning stays one short line.
    Store().WriteText("gems", std::string("12\nerror: forged line") + std::string(200, 'x'));
    EXPECT_EQ(LongProperty("gems", 0).Value(), 0);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[1].find('\n'), std::string::npos);
    EXPECT_LT(log.Lines()[1].size(), 160u);
}

TEST_F(PropertyTest, LongBeyond32BitsSurvivesAReopenOfARealFile) {
    TempDir dir;
    LongProperty balance("currency_main", 0);
    {
        // The inner scope closes the first store before the file is opened again, so the value
        // below comes from disk. Cut to 32 bits, (1 << 33) + 7 would read 7.
        ScopedPlayerStore disk(SqliteStore::Open(dir / "player.db"));
        balance.SetValue((int64_t{1} << 33) + 7);
    }
    ScopedPlayerStore reopened(SqliteStore::Open(dir / "player.db"));
    EXPECT_EQ(balance.Value(), (int64_t{1} << 33) + 7);
}

TEST_F(PropertyTest, DateTimeRoundTripsALocalTime) {
    // 13:30 UTC on a device two hours east: 15:30 local.
    Clock::SetForTest([] { return int64_t{639'336'294'000'000'000}; }, [](int64_t) { return int64_t{7200}; });
    DateTimeProperty last("PreviousExtraGemsUsedTime", DateTime());
    EXPECT_EQ(last.Value(), DateTime());
    EXPECT_EQ(last.Value().ToString(), "0001-01-01 00:00:00");

    const DateTime now = DateTime::Now();
    last.SetValue(now);
    EXPECT_EQ(last.Value(), now);
    EXPECT_EQ(last.Value().Kind(), DateTimeKind::Local);
    EXPECT_EQ(last.Value().ToString(), "2026-12-23 15:30:00");
    // The text is the clock's UTC count with the top bit set to mark a local time:
    // 639336294000000000 - 9223372036854775808 = -8584035742854775808. The two hours of offset are
    // not part of it.
    EXPECT_EQ(Store().ReadText("PreviousExtraGemsUsedTime"), "-8584035742854775808");

    last.SetValue(DateTime());
    EXPECT_EQ(Store().ReadText("PreviousExtraGemsUsedTime"), "0");
    // The test clock is not tied to the fixture and would stay in force for later tests.
    Clock::ResetToSystem();
}

TEST_F(PropertyTest, DateTimeReadsTheDefaultForEveryBadText) {
    const DateTime fallback(12345, DateTimeKind::Utc);
    DateTimeProperty last("PreviousExtraGemsUsedTime", fallback);
    // The last text does fit in 64 bits but is no valid date, so a number that parses can still be
    // refused.
    for (const char* text : {"", "yesterday", "12 ", "99999999999999999999", "9223372036854775807"}) {
        SCOPED_TRACE(text);
        Store().WriteText("PreviousExtraGemsUsedTime", text);
        EXPECT_EQ(last.Value(), fallback);
    }
    // An integer reads as its text would.
    Store().WriteText("PreviousExtraGemsUsedTime", "5");
    const DateTime fromText = last.Value();
    Store().WriteInt("PreviousExtraGemsUsedTime", 5);
    EXPECT_EQ(last.Value(), fromText);
}

TEST_F(PropertyTest, DynamicKeysAppendTheKeyText) {
    // The stored key is the prefix followed directly by the key's text, so 14 gives
    // "skin_unlocked_PLAYER_HELMET14" and -3 gives a name ending in "-3".
    DynamicBoolProperty<int> unlocked("skin_unlocked_PLAYER_HELMET", false);
    unlocked.SetValue(14, true);
    EXPECT_EQ(Store().ReadInt("skin_unlocked_PLAYER_HELMET14", -1), 1);
    EXPECT_TRUE(unlocked.Value(14));
    EXPECT_FALSE(unlocked.Value(1)) << "no separator: key 1 is not key 14";
    unlocked.SetValue(-3, true);
    EXPECT_TRUE(Store().Has("skin_unlocked_PLAYER_HELMET-3"));

    DynamicBoolProperty<AspectRatio> ratio("test_dynamic_property", true);
    // An enum key adds a name and not a number, which makes that name part of the saved data.
    ratio.SetValue(AspectRatio::RATIO_9_16, false);
    ratio.SetValue(AspectRatio::RATIO_19x5_9, false);
    EXPECT_EQ(Store().ReadInt("test_dynamic_propertyRATIO_9_16", -1), 0);
    EXPECT_EQ(Store().ReadInt("test_dynamic_propertyRATIO_19x5_9", -1), 0);
    EXPECT_TRUE(ratio.Value(AspectRatio::RATIO_20_9));

    DynamicStringProperty<std::optional<int>> note("note", "");
    // An empty optional adds no text, so its value sits under the bare prefix, apart from "note2".
    note.SetValue(std::nullopt, "bare prefix");
    note.SetValue(2, "two");
    EXPECT_EQ(Store().ReadText("note"), "bare prefix");
    EXPECT_EQ(Store().ReadText("note2"), "two");
    EXPECT_EQ(note.Value(5), "");
}

TEST_F(PropertyTest, DynamicIntIncrease) {
    DynamicIntProperty<std::string> counts("count_", 10);
    counts.Increase("a", 1);
    // Increase on a missing key starts from the default: 10 + 1 = 11 is stored for "a", while "b"
    // goes on reading 10.
    EXPECT_EQ(Store().ReadInt("count_a"), 11);
    EXPECT_EQ(counts.Value("b"), 10);
}

}  // namespace
