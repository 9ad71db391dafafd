/*
 * Queues the file names of requested pictures until a driver collects them, and looks in the
 * pictures folder for finished files. Request and Taken apply the same name check. The queue is
 * emptied by TakeRequests or by a run reset, while the folder outlives both.
 */
#include "platform/device/screen_capture.h"

#include <system_error>

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"

namespace {
std::vector<std::string> requests;
std::optional<std::filesystem::path> folder;
// The requests belong to a run; the folder is the app's and stays.
const bool reset = RunState::AtReset([] { requests.clear(); });

// Both kinds of slash are refused on every platform. Dots within a longer name are fine:
// "a..b.png" passes, ".." does not. An embedded null would cut the name short wherever it is read
// as a C string.
bool PlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}
}  // namespace

void ScreenCapture::Request(std::string fileName) {
    (void)reset;
    if (!PlainFileName(fileName)) {
        DebugLog::Warning("screenshot: refused the file name \"" + fileName +
                          "\" (a plain file name is expected)");
        return;
    }
    requests.push_back(std::move(fileName));
}

std::vector<std::string> ScreenCapture::TakeRequests() {
    std::vector<std::string> taken;
    // The swap hands over the whole list and leaves the queue empty, so each request is delivered
    // once.
    taken.swap(requests);
    return taken;
}

void ScreenCapture::SetFolder(std::optional<std::filesystem::path> value) {
    folder = std::move(value);
}

const std::optional<std::filesystem::path>& ScreenCapture::Folder() {
    return folder;
}

bool ScreenCapture::Taken(std::string_view fileName) {
    if (!folder || !PlainFileName(fileName)) return false;
    std::error_code ec;
    // With the error_code overload a failed lookup gives false instead of throwing.
    return std::filesystem::exists(*folder / std::filesystem::path(fileName), ec);
}
