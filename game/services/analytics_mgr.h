#pragma once
// Starts the analytics service once per run. The progression events are sent by the game
// manager.

#include <filesystem>
#include <optional>

#include "platform/scene/component.h"

class AnalyticsMgr : public Component {
  public:
    /// The --data-dir flag of the run, set by the app before the first scene loads; the
    /// service writes to the data folder that DataFolder::Resolve finds from it.
    static inline std::optional<std::filesystem::path> DataDirFlag;

    /// Makes this object survive scene loads and initialises the analytics service in the data
    /// folder (a folder that cannot be found or made is logged and leaves it uninitialised).
    void OnCreate() override;
};
