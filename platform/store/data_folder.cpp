/*
 * Finds the folder for the player's files by trying a fixed list of candidates and, on request,
 * makes sure it exists. Locate only reads the flag, the environment and the user database; Resolve
 * calls it, then touches the disk and turns a failure into one error line and an empty result.
 */
#include "platform/store/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "platform/device/debug_log.h"

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return fs::path(value);
}

std::optional<fs::path> HomeFolder() {
    if (auto home = Variable("HOME")) return home;
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit, so a fixed size stands in for it.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry yields 0 with a null result, so both are tested. The strings of
    // entry live in buffer, hence the copy into a path before returning.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0')
        return fs::path(found->pw_dir);
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> DataFolder::Locate(const std::optional<fs::path>& flag) {
    if (flag && !flag->empty()) return *flag;
    if (auto dir = Variable("UPFLOAT_DATA_DIR")) return dir;
    if (auto xdg = Variable("XDG_DATA_HOME"); xdg && xdg->is_absolute()) return *xdg / "upfloat";
    if (auto home = HomeFolder()) return *home / ".local" / "share" / "upfloat";
    return std::nullopt;
}

std::optional<fs::path> DataFolder::Resolve(const std::optional<fs::path>& flag) {
    auto folder = Locate(flag);
    if (!folder) {
        DebugLog::Error(
            "data folder: none known (no --data-dir, UPFLOAT_DATA_DIR, XDG_DATA_HOME or home folder)");
        return std::nullopt;
    }
    std::error_code ec;
    fs::create_directories(*folder, ec);
    // The last !ec keeps an error that is_directory itself reported from being overwritten by
    // not_a_directory.
    if (!ec && !fs::is_directory(*folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
        DebugLog::Error("data folder: \"" + folder->string() + "\" cannot be created (" + ec.message() + ")");
        return std::nullopt;
    }
    return folder;
}
