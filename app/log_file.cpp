/*
 * Turns debug log messages into time-stamped lines in a file. Open prepares the folder and file
 * first and registers its sink last, so a failed Open leaves no sink behind; the destructor undoes
 * this in reverse.
 */
#include "app/log_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/device/debug_log.h"

std::optional<std::filesystem::path> LogFile::StateFolder() {
    // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        return std::filesystem::path(state) / "upfloat";
    // An empty HOME counts as unset; joining onto it would give a path relative to the working
    // directory.
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "state" / "upfloat";
    return std::nullopt;
}

bool LogFile::Open(const std::filesystem::path& folder, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Tests ec, since create_directories also returns false when the folder already exists.
    if (ec) {
        why = "cannot make " + folder.string() + ": " + ec.message();
        return false;
    }
    const std::filesystem::path target = folder / "upfloat.log";
    // Must come before fopen, whose "w" mode empties the file. A failed rename doesn't stop the
    // run.
    if (std::filesystem::exists(target, ec)) std::filesystem::rename(target, folder / "upfloat.log.old", ec);
    file = std::fopen(target.c_str(), "w");
    if (file == nullptr) {
        why = "cannot write " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    // Line by line, so a run that crashes leaves every line it wrote.
    std::setvbuf(file, nullptr, _IOLBF, 0);
    path = target;
    sink = DebugLog::AddSink([f = file](LogLevel level, std::string_view message) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        const char* prefix = level == LogLevel::Error     ? "error: "
                             : level == LogLevel::Warning ? "warning: "
                                                          : "";
        // The precision bounds the read, as a string_view need not end in a null.
        std::fprintf(f, "%s %s%.*s\n", stamp, prefix, static_cast<int>(message.size()), message.data());
    });
    return true;
}

LogFile::~LogFile() {
    // The sink holds its own copy of the handle, so it goes before fclose.
    if (sink != 0) DebugLog::RemoveSink(sink);
    if (file != nullptr) std::fclose(file);
}
