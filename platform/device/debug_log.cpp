/*
 * Filters each message by the quiet and enabled switches, then sends it to standard error and to
 * the registered sinks. All settings and sinks sit in one process-wide state without locking;
 * ScopedLogCapture is a sink tied to an object's lifetime.
 */
#include "platform/device/debug_log.h"

#include <cstdio>
#include <map>

namespace {
struct LogState {
    bool enabled = true;
    bool quiet = false;
    bool echo = true;
    int nextId = 1;
    std::map<int, DebugLog::Sink> sinks;
};
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

void DebugLog::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    if (s.quiet || (!s.enabled && level == LogLevel::Info)) return;
    if (s.echo) {
        const char* prefix = level == LogLevel::Error     ? "error: "
                             : level == LogLevel::Warning ? "warning: "
                                                          : "";
        // A string_view need not end in a zero byte, so the length is passed explicitly.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    }
    // Copy so a sink may remove itself while being called.
    auto sinks = s.sinks;
    // Sinks run in the order they were added, since ids only rise. One removed by an earlier sink
    // during this message is still called for it.
    for (auto& [id, sink] : sinks) sink(level, message);
}

bool DebugLog::Enabled() {
    return State().enabled;
}
void DebugLog::SetEnabled(bool enabled) {
    State().enabled = enabled;
}
bool DebugLog::Quiet() {
    return State().quiet;
}
void DebugLog::SetQuiet(bool quiet) {
    State().quiet = quiet;
}
void DebugLog::SetEchoToStderr(bool echo) {
    State().echo = echo;
}

int DebugLog::AddSink(Sink sink) {
    LogState& s = State();
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}
void DebugLog::RemoveSink(int id) {
    State().sinks.erase(id);
}

// The sink holds this object's address, so the destructor must remove it.
ScopedLogCapture::ScopedLogCapture()
    : id(DebugLog::AddSink([this](LogLevel, std::string_view m) { lines.emplace_back(m); })) {}
ScopedLogCapture::~ScopedLogCapture() {
    DebugLog::RemoveSink(id);
}

int ScopedLogCapture::Count(std::string_view text) const {
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}
