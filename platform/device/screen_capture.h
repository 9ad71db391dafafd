#pragma once
// Pictures of the screen asked for by the game: a request names the file, the window driver
// writes the picture of the frame it has just drawn into the pictures folder. A headless run
// draws nothing; its driver drops the requests with one log line each.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScreenCapture {
  public:
    ScreenCapture() = delete;

    /// Asks for a picture of this frame as fileName in the pictures folder. A name that is not
    /// a plain file name (empty, a folder part, "." or "..") is refused with a warning.
    static void Request(std::string fileName);
    /// The requests made since the driver last took them, in order (the driver calls this once
    /// a frame, after drawing).
    static std::vector<std::string> TakeRequests();

    /// Where pictures go (the app sets it: the data folder's "screenshots"); none until set.
    static void SetFolder(std::optional<std::filesystem::path> folder);
    static const std::optional<std::filesystem::path>& Folder();
    /// Whether a file of that name is already in the pictures folder (false without a folder).
    static bool Taken(std::string_view fileName);
};
