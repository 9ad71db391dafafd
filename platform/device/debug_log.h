#pragma once
// The debug log: one line per message to standard error, with an on/off switch that start-up
// turns off outside developer mode. Tests capture lines with ScopedLogCapture.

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

    /// The switch; while off nothing is written anywhere (captures included).
    static bool Enabled();
    static void SetEnabled(bool enabled);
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
