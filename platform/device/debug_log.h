#pragma once
// The debug log: one line per message to standard error and to every sink (the app's log file).
// Its switch, which start-up turns off outside developer mode, silences the informational lines
// only: warnings and errors are written all the same, so a player's run still says what went
// wrong. Quiet silences everything. Tests capture lines with ScopedLogCapture.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

class DebugLog {
  public:
    static void Log(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    /// The debug log's switch; while off, Log lines are written nowhere (captures included),
    /// warnings and errors still are.
    static bool Enabled();
    static void SetEnabled(bool enabled);
    /// While quiet nothing at all is written (the executable's --quiet).
    static bool Quiet();
    static void SetQuiet(bool quiet);
    /// Whether lines also go to standard error (tests turn this off to keep output short).
    static void SetEchoToStderr(bool echo);

    using Sink = std::function<void(LogLevel, std::string_view)>;
    /// Adds a receiver of every written line; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

/// Collects the lines written while it lives.
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines; }
    /// Number of lines that contain the given text.
    int Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear() { lines.clear(); }

  private:
    int id;
    std::vector<std::string> lines;
};
