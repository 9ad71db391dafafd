/*
 * Drives the static Analytics interface with real files in a temporary folder and parses back the
 * JSON lines it writes. The fixture resets Analytics and freezes the clock around each test, so
 * timestamps are exact and no state leaks between tests. Events take two routes that are checked
 * separately: the file, which needs a successful Initialize, and the recent lines in memory, which
 * do not.
 */
#include "platform/device/analytics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/device/clock.h"
#include "platform/device/debug_log.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Returns the lines without their newline; a missing file gives an empty list, so the size checks
// catch it.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct AnalyticsTest : ::testing::Test {
    AnalyticsTest() {
        Analytics::ResetForTest();
        // Ticks are 100 ns, so 9,000,000 of them make 0.9 s.
        CalendarTime t{2024, 3, 5, 6, 7, 8, 9'000'000};  // .900 s
        int64_t ticks = *Clock::FromCalendar(t);
        // The hook outlives this constructor, so it captures ticks by value.
        Clock::SetForTest([ticks] { return ticks; }, [](int64_t) { return int64_t{0}; });
    }
    // This body runs before dir is destroyed, so Analytics lets go of its state while the folder
    // object still exists.
    ~AnalyticsTest() override {
        Analytics::ResetForTest();
        Clock::ResetToSystem();
    }
    TempDir dir;
};

TEST_F(AnalyticsTest, ProgressionEventsBecomeOneJsonLineEach) {
    ASSERT_TRUE(Analytics::Initialize(dir.Path()));
    Analytics::ProgressionEvent(ProgressionStatus::Start, "world1", "stage1", 12);
    Analytics::ProgressionEvent(ProgressionStatus::Complete, "world1", "stage1", 12);
    Analytics::ProgressionEvent(ProgressionStatus::Fail, "world1", "stage1", 0);

    // Nothing is closed or reset before reading, so each event must have reached the file by the
    // time its call returns.
    auto lines = ReadLines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    const char* statuses[] = {"Start", "Complete", "Fail"};
    // The level goes in as a number but is written as a JSON string.
    const char* levels[] = {"12", "12", "0"};
    for (size_t i = 0; i < 3; ++i) {
        json e = json::parse(lines[i]);  // throws, failing the test, on a malformed line
        EXPECT_EQ(e["event"], "progression");
        EXPECT_EQ(e["time"], "2024-03-05T06:07:08.900Z");
        // 19,787 days after the Unix epoch plus 22,028 s of that day gives 1,709,618,828 s, and
        // .900 s adds the last 900 ms.
        EXPECT_EQ(e["unix_ms"], 1709618828900);
        EXPECT_EQ(e["fields"]["status"], statuses[i]);
        EXPECT_EQ(e["fields"]["progression1"], "world1");
        EXPECT_EQ(e["fields"]["progression2"], "stage1");
        EXPECT_EQ(e["fields"]["progression3"], levels[i]);
    }
}

TEST_F(AnalyticsTest, FreeEventsKeepTheirFieldsAndTypes) {
    ASSERT_TRUE(Analytics::Initialize(dir.Path()));
    Analytics::Event(
        "shop_roll",
        {{"skin", std::string("Helmet \"7\"\n")}, {"price", int64_t{1500}}, {"ratio", 0.5}, {"gift", true}});
    Analytics::Event("bare");
    auto lines = ReadLines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    json e = json::parse(lines[0]);
    EXPECT_EQ(e["event"], "shop_roll");
    EXPECT_EQ(e["fields"]["skin"], "Helmet \"7\"\n");
    EXPECT_EQ(e["fields"]["price"], 1500);
    EXPECT_EQ(e["fields"]["ratio"], 0.5);
    EXPECT_EQ(e["fields"]["gift"], true);
    // An event without fields still carries an object, so readers need no special case for null.
    EXPECT_TRUE(json::parse(lines[1])["fields"].is_object());
}

TEST_F(AnalyticsTest, InvalidUtf8IsReplacedNotThrown) {
    ASSERT_TRUE(Analytics::Initialize(dir.Path()));
    // 0xff can't occur in UTF-8, and 0xc3 opens a two-byte sequence that is cut off here. Each
    // becomes U+FFFD, the bytes EF BF BD.
    Analytics::Event("bad\xff", {{"name", std::string("x\xc3")}});
    auto lines = ReadLines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    json e = json::parse(lines[0]);
    EXPECT_EQ(e["event"], "bad\xEF\xBF\xBD");
    EXPECT_EQ(e["fields"]["name"], "x\xEF\xBF\xBD");
}

TEST_F(AnalyticsTest, EventsBeforeInitializeStayInMemoryOnly) {
    Analytics::ProgressionEvent(ProgressionStatus::Start, "world1", "stage1", 3);
    EXPECT_FALSE(Analytics::IsInitialized());
    ASSERT_EQ(Analytics::RecentLines().size(), 1u);
    EXPECT_EQ(json::parse(Analytics::RecentLines()[0])["fields"]["progression3"], "3");

    ASSERT_TRUE(Analytics::Initialize(dir.Path()));
    // Initialize neither creates the file nor writes out the earlier event; the first event after
    // it creates the file.
    EXPECT_FALSE(std::filesystem::exists(dir / "analytics.jsonl"));
    Analytics::Event("after");
    EXPECT_EQ(ReadLines(dir / "analytics.jsonl").size(), 1u);
    EXPECT_EQ(Analytics::RecentLines().size(), 2u);
}

TEST_F(AnalyticsTest, AppendsToAnExistingFileAndCreatesMissingFolders) {
    auto folder = dir / "a" / "b";
    ASSERT_TRUE(Analytics::Initialize(folder));
    Analytics::Event("one");
    // Dropping the state here acts like a restart: the second Initialize must append to the file
    // rather than truncate it.
    Analytics::ResetForTest();
    ASSERT_TRUE(Analytics::Initialize(folder));
    Analytics::Event("two");
    auto lines = ReadLines(folder / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["event"], "one");
    EXPECT_EQ(json::parse(lines[1])["event"], "two");
}

TEST_F(AnalyticsTest, UnwritableFolderCostsOneLogLinePerEventAndNoCrash) {
    // A file where the folder should be: fails for every user, root included.
    auto blocker = dir / "not-a-folder";
    // The temporary stream closes at the end of this statement, so the file is on disk before
    // Initialize runs.
    std::ofstream(blocker) << "x";
    ScopedLogCapture log;
    EXPECT_FALSE(Analytics::Initialize(blocker));
    EXPECT_EQ(log.Count("Analytics: cannot use data folder"), 1);
    // Forgets the line from Initialize so that the total below counts only what the two events
    // log.
    log.Clear();

    Analytics::ProgressionEvent(ProgressionStatus::Start, "world1", "stage1", 1);
    Analytics::ProgressionEvent(ProgressionStatus::Fail, "world1", "stage1", 1);
    EXPECT_EQ(log.Count("Analytics: cannot write event"), 2);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(Analytics::RecentLines().size(), 2u);
}

TEST_F(AnalyticsTest, EmptyFolderIsRefused) {
    ScopedLogCapture log;
    EXPECT_FALSE(Analytics::Initialize(""));
    EXPECT_FALSE(Analytics::IsInitialized());
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
