#pragma once
// The analytics back end: each event becomes one JSON line appended to
// <data folder>/analytics.jsonl and flushed before the call returns. Nothing is sent anywhere.
// Events sent before Initialize are kept in memory only. A failed write costs one log line
// and the event; the game never notices. A line reads
//   {"event":"progression","time":"2024-03-05T06:07:08.900Z","unix_ms":1709618828900,
//    "fields":{"status":"Start","progression1":"world1","progression2":"stage1","progression3":"12"}}
// with the time from the device clock (UTC).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

enum class ProgressionStatus { Start, Complete, Fail };

using AnalyticsValue = std::variant<std::string, int64_t, double, bool>;
/// Named values of one event, written in this order.
using AnalyticsFields = std::vector<std::pair<std::string, AnalyticsValue>>;

class Analytics {
  public:
    /// Starts writing to `dataFolder`/analytics.jsonl, creating the folder when missing.
    /// Returns false (with one log line) when the folder cannot be created; later writes are
    /// still tried, each failure logged. An empty path is refused and leaves the service
    /// uninitialised. Calling it again switches to the new folder.
    static bool Initialize(const std::filesystem::path& dataFolder);
    static bool IsInitialized();
    /// The file events go to; empty before Initialize.
    static const std::filesystem::path& FilePath();

    /// A level progression event. The three progression names are written as text; the
    /// level is its decimal text (the game sends "world1", "stage1", level counter).
    static void ProgressionEvent(ProgressionStatus status, std::string_view progression1,
                                 std::string_view progression2, int level);
    /// A free event. Texts need not be valid UTF-8: invalid bytes are written as U+FFFD.
    static void Event(std::string_view name, const AnalyticsFields& fields = {});

    /// The JSON lines of the most recent events (at most kMemoryCapacity), written or not,
    /// oldest first.
    static const std::vector<std::string>& RecentLines();
    static constexpr size_t kMemoryCapacity = 1024;

    /// Forgets the folder and the recent lines.
    static void ResetForTest();

    /// "Start", "Complete" or "Fail".
    static const char* Name(ProgressionStatus status);
};
