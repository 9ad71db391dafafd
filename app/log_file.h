#pragma once
// The run's log on the disk: every line the debug log writes (warnings and errors always, the
// informational lines while the debug log is on) also goes to upfloat.log in the state folder,
// $XDG_STATE_HOME/upfloat (or ~/.local/state/upfloat when that is unset or not absolute). The
// previous run's log is kept beside it as upfloat.log.old.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

class LogFile {
  public:
    /// The state folder as the environment names it; empty when neither XDG_STATE_HOME (absolute)
    /// nor HOME is set.
    static std::optional<std::filesystem::path> StateFolder();

    /// Opens the log at folder/upfloat.log and starts taking the debug log's lines. On failure
    /// why says what stood in the way and the log writes to stderr only.
    bool Open(const std::filesystem::path& folder, std::string& why);
    ~LogFile();
    LogFile() = default;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    /// The file being written, when open.
    const std::optional<std::filesystem::path>& Path() const { return path; }

  private:
    std::FILE* file = nullptr;
    int sink = 0;
    std::optional<std::filesystem::path> path;
};
