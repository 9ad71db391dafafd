// What every store backend promises, run against each of them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <variant>

#include "platform/device/debug_log.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "support/forwarding_store.h"
#include "support/temp_dir.h"

namespace {

// Runs the same typed tests against several key-value stores, so that a rule checked here holds
// for whichever one is in use. A backend struct knows how to make its store; the fixture calls
// Make in SetUp, and the tests then reach the store through the KeyValueStore interface. The suite
// that checks GetStored uses the same fixture under a second name, because its type list also
// takes in the forwarding store, which the other tests leave out.
struct MemoryBackend {
    std::unique_ptr<KeyValueStore> Make() { return std::make_unique<MemoryStore>(); }
};

// A backend that keeps only the typed getters: GetStored is the base class's.
struct ForwardingBackend {
    std::unique_ptr<KeyValueStore> Make() { return std::make_unique<ForwardingStore>(); }
};

struct SqliteBackend {
    TempDir dir;
    std::unique_ptr<KeyValueStore> Make() { return SqliteStore::Open(dir / "player.db"); }
};

template <class Backend>
class StoreContract : public testing::Test {
  protected:
    void SetUp() override {
        store = backend.Make();
        // A fatal failure in SetUp keeps the test body from running, so no test dereferences a
        // null store.
        ASSERT_NE(store, nullptr);
    }
    // Declared before the store and so destroyed after it: SQLite closes its file while the
    // backend's TempDir is still there.
    Backend backend;
    std::unique_ptr<KeyValueStore> store;
};

using Backends = testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(StoreContract, Backends);

// gtest ties a type list to a suite name, so an alias lets one fixture run with a second list.
template <class Backend>
using StoredValueContract = StoreContract<Backend>;
using AllBackends = testing::Types<MemoryBackend, SqliteBackend, ForwardingBackend>;
TYPED_TEST_SUITE(StoredValueContract, AllBackends);

TYPED_TEST(StoredValueContract, AValueReadsAsItsKindWhateverItIs) {
    KeyValueStore& s = *this->store;
    s.WriteInt("i", -7);
    s.WriteInt("one", 1);
    s.WriteFloat("f", 0.5f);
    s.WriteFloat("nan", std::numeric_limits<float>::quiet_NaN());
    s.WriteText("t", "500");
    s.WriteText("empty", "");
    EXPECT_EQ(s.GetStored("i"), StoredValue(int64_t{-7}));
    EXPECT_EQ(s.GetStored("one"), StoredValue(int64_t{1}));
    // The float comes back as a double; 0.5 is exact in both, so plain equality works.
    EXPECT_EQ(s.GetStored("f"), StoredValue(0.5));
    // NaN is unequal to itself, so the kind and isnan are checked instead of the value.
    ASSERT_TRUE(s.GetStored("nan") && std::holds_alternative<double>(*s.GetStored("nan")));
    EXPECT_TRUE(std::isnan(std::get<double>(*s.GetStored("nan"))));
    EXPECT_EQ(s.GetStored("t"), StoredValue(std::string("500")));
    EXPECT_EQ(s.GetStored("empty"), StoredValue(std::string()));
    EXPECT_EQ(s.GetStored("absent"), std::nullopt);
}

TYPED_TEST(StoreContract, AbsentKeysReadTheirDefaults) {
    KeyValueStore& s = *this->store;
    EXPECT_EQ(s.ReadInt("missing", 42), 42);
    EXPECT_EQ(s.ReadFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(s.ReadText("missing", "fallback"), "fallback");
    EXPECT_EQ(s.ReadInt("missing"), 0);
    EXPECT_EQ(s.ReadText("missing"), "");
    EXPECT_FALSE(s.Has("missing"));
}

TYPED_TEST(StoreContract, IntegersRoundTrip) {
    KeyValueStore& s = *this->store;
    for (int32_t v :
         {0, 1, -1, 7, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        ASSERT_TRUE(s.WriteInt("n", v));
        // 99 is not among the values, so a read that fell back to its default would show.
        EXPECT_EQ(s.ReadInt("n", 99), v);
    }
}

TYPED_TEST(StoreContract, FloatsRoundTripBitExact) {
    KeyValueStore& s = *this->store;
    const float values[] = {0.0f,
                            -0.0f,
                            1.0f / 3.0f,
                            -123456.789f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float v : values) {
        ASSERT_TRUE(s.WriteFloat("f", v));
        const float back = s.ReadFloat("f", 99.0f);
        // Compares bytes because == takes 0.0 and -0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << v << " read back as " << back;
    }
    // NaN has many bit patterns, so this asks for some NaN back, not the same bytes.
    ASSERT_TRUE(s.WriteFloat("f", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(s.ReadFloat("f", 1.0f)));
}

TYPED_TEST(StoreContract, StringsRoundTripByteExact) {
    KeyValueStore& s = *this->store;
    const std::string values[] = {
        "",
        "plain",
        "'; DROP TABLE kv; --",
        "quote \" and ' and ?1 and %s",
        std::string("embedded\0nul", 12),
        "\xff\xfe not utf-8 \x80",
        "gr\xc3\xbc\xc3\x9f dich",
        std::string(100000, 'x'),
    };
    for (const std::string& v : values) {
        ASSERT_TRUE(s.WriteText("s", v));
        // A stored empty text must come back as "", not as the default an absent key would give.
        EXPECT_EQ(s.ReadText("s", "default"), v);
        EXPECT_TRUE(s.Has("s"));
    }
}

TYPED_TEST(StoreContract, KeysAreArbitraryText) {
    KeyValueStore& s = *this->store;
    // The last two keys differ only from the nul on. If a store cut keys there, writing 4 under
    // "k" would replace the 3 written under "k\0x", and the later read would show it.
    const std::string keys[] = {"", "a b", "'; DROP TABLE kv; --", std::string("k\0x", 3), "k"};
    for (size_t i = 0; i < std::size(keys); ++i) ASSERT_TRUE(s.WriteInt(keys[i], static_cast<int32_t>(i)));
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(s.ReadInt(keys[i], -1), static_cast<int32_t>(i)) << i;
}

TYPED_TEST(StoreContract, ReadingAnotherKindGivesTheDefaultOfTheReadingKind) {
    KeyValueStore& s = *this->store;
    // The three values look alike, so a store that converted between kinds would return 5 instead
    // of the default.
    s.WriteInt("i", 5);
    s.WriteFloat("f", 5.0f);
    s.WriteText("s", "5");
    EXPECT_EQ(s.ReadFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s.ReadText("i", "d"), "d");
    EXPECT_EQ(s.ReadInt("f", -1), -1);
    EXPECT_EQ(s.ReadText("f", "d"), "d");
    EXPECT_EQ(s.ReadInt("s", -1), -1);
    EXPECT_EQ(s.ReadFloat("s", -1.0f), -1.0f);
}

TYPED_TEST(StoreContract, WritingAnotherKindReplacesTheValue) {
    KeyValueStore& s = *this->store;
    s.WriteInt("k", 5);
    s.WriteText("k", "text");
    EXPECT_EQ(s.ReadInt("k", -1), -1);
    EXPECT_EQ(s.ReadText("k"), "text");
    s.WriteFloat("k", 1.5f);
    EXPECT_EQ(s.ReadText("k", "d"), "d");
    EXPECT_EQ(s.ReadFloat("k"), 1.5f);
}

TYPED_TEST(StoreContract, DeleteKeyAndDeleteAll) {
    KeyValueStore& s = *this->store;
    s.WriteInt("a", 1);
    s.WriteText("b", "2");
    s.WriteFloat("c", 3.0f);
    EXPECT_TRUE(s.Erase("a"));
    EXPECT_FALSE(s.Has("a"));
    EXPECT_EQ(s.ReadInt("a", 9), 9);
    EXPECT_TRUE(s.Has("b"));
    // Erasing a key that is not there still succeeds.
    EXPECT_TRUE(s.Erase("never-written"));

    EXPECT_TRUE(s.EraseAll());
    EXPECT_FALSE(s.Has("b"));
    EXPECT_FALSE(s.Has("c"));
    EXPECT_EQ(s.ReadText("b", "gone"), "gone");
    s.WriteInt("a", 4);
    EXPECT_EQ(s.ReadInt("a"), 4);
}

}  // namespace
