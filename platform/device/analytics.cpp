/*
 * Turns each event into one line of JSON, keeps it in a bounded list in memory and, once
 * Initialize has been given a folder, appends it to a file there. ProgressionEvent and Event only
 * build the fields; both end in Send, which adds the name and time, stores the line and then
 * writes it. The folder, the flag and the recent lines share one process-wide state with no
 * locking.
 */
#include "platform/device/analytics.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/device/clock.h"
#include "platform/device/debug_log.h"

namespace {
struct AnalyticsState {
    bool initialized = false;
    std::filesystem::path file;
    std::vector<std::string> recent;
};
AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

// Device clock time of the event in UTC, ISO 8601 with milliseconds.
std::string Timestamp(int64_t& unixMs) {
    // One clock reading feeds both the text and unixMs, so the two times of an event agree. Ticks
    // are 100 ns, so 10000 make a millisecond: a tick field of 9000000 prints as .900.
    int64_t ticks = Clock::UtcNowTicks();
    unixMs = (ticks - Clock::UNIX_EPOCH_TICKS) / (Clock::TICKS_PER_SECOND / 1000);
    CalendarTime t = Clock::ToCalendar(ticks);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.tick / 10'000);
    return buf;
}

// Opens and closes the file for each line, so no handle is kept between events. On failure, error
// holds the first problem met.
bool AppendLine(const std::filesystem::path& file, const std::string& line, std::string& error) {
    std::FILE* f = std::fopen(file.c_str(), "a");
    if (f == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && std::fputc('\n', f) != EOF &&
              std::fflush(f) == 0;
    if (!ok) error = std::strerror(errno);
    // The file is closed even after a failed write; a failed close counts only when nothing failed
    // earlier, so the first message is kept.
    if (std::fclose(f) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

void Send(std::string_view name, const nlohmann::ordered_json& fields) {
    int64_t unixMs = 0;
    nlohmann::ordered_json event;
    event["event"] = std::string(name);
    // Must come before the next line, because Timestamp is what fills unixMs.
    event["time"] = Timestamp(unixMs);
    event["unix_ms"] = unixMs;
    event["fields"] = fields.is_null() ? nlohmann::ordered_json::object() : fields;
    // Replace, not throw, on invalid UTF-8: an odd name must not take the game down.
    std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

    AnalyticsState& s = State();
    // Drops the oldest line first, so the list never exceeds kMemoryCapacity.
    if (s.recent.size() >= Analytics::kMemoryCapacity) s.recent.erase(s.recent.begin());
    s.recent.push_back(line);
    // Events sent before Initialize stop here; they are not written to the file later.
    if (!s.initialized) return;

    std::string error;
    if (!AppendLine(s.file, line, error))
        DebugLog::Error("Analytics: cannot write event to " + s.file.string() + ": " + error);
}
}  // namespace

bool Analytics::Initialize(const std::filesystem::path& dataFolder) {
    AnalyticsState& s = State();
    if (dataFolder.empty()) {
        DebugLog::Error("Analytics: no data folder given; events stay in memory");
        return false;
    }
    // Set before the folder is checked, so after a failure below later events still try the file,
    // which works if the folder appears meanwhile.
    s.initialized = true;
    s.file = dataFolder / "analytics.jsonl";
    std::error_code ec;
    std::filesystem::create_directories(dataFolder, ec);
    if (ec || !std::filesystem::is_directory(dataFolder, ec)) {
        DebugLog::Error("Analytics: cannot use data folder " + dataFolder.string() +
                        (ec ? ": " + ec.message() : std::string(": not a folder")));
        return false;
    }
    return true;
}

bool Analytics::IsInitialized() {
    return State().initialized;
}
const std::filesystem::path& Analytics::FilePath() {
    return State().file;
}

void Analytics::ProgressionEvent(ProgressionStatus status, std::string_view progression1,
                                 std::string_view progression2, int level) {
    nlohmann::ordered_json fields;
    fields["status"] = Name(status);
    fields["progression1"] = std::string(progression1);
    fields["progression2"] = std::string(progression2);
    fields["progression3"] = std::to_string(level);
    Send("progression", fields);
}

void Analytics::Event(std::string_view name, const AnalyticsFields& fields) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& field : fields) {
        const auto& key = field.first;
        // The type held by the variant decides the JSON type: an int64_t 5 is written as 5, a
        // string "5" with quotes. A repeated key keeps its first place and takes the last value.
        std::visit([&out, &key](const auto& v) { out[key] = v; }, field.second);
    }
    Send(name, out);
}

// Refers to the live list: the next event may move or drop lines, so copy what must be kept.
const std::vector<std::string>& Analytics::RecentLines() {
    return State().recent;
}

void Analytics::ResetForTest() {
    State() = AnalyticsState{};
}

const char* Analytics::Name(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "Unknown";
}
