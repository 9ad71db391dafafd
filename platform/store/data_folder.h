#pragma once
// Where the player's files live.

#include <filesystem>
#include <optional>

class DataFolder {
  public:
    /// The data folder, first of: the --data-dir flag, $UPFLOAT_DATA_DIR, $XDG_DATA_HOME/upfloat,
    /// ~/.local/share/upfloat (empty values count as unset; a relative $XDG_DATA_HOME is ignored,
    /// as the XDG base directory rules say). Touches nothing on disk; none when no candidate is
    /// known (no flag, no variables and no home folder).
    static std::optional<std::filesystem::path> Locate(const std::optional<std::filesystem::path>& flag);
    /// Locate, then creates the folder with its parents. On failure logs one error line naming
    /// the folder and the reason, and returns none.
    static std::optional<std::filesystem::path> Resolve(const std::optional<std::filesystem::path>& flag);
};
