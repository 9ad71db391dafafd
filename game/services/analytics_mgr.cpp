/*
 * Keeps its object alive across scene loads and starts analytics only when a data folder resolves
 * from DataDirFlag.
 */
#include "game/services/analytics_mgr.h"

#include "platform/device/analytics.h"
#include "platform/engine/engine.h"
#include "platform/store/data_folder.h"

void AnalyticsMgr::OnCreate() {
    Engine::Current().Scenes().KeepAcrossLoads(Object());
    if (std::optional<std::filesystem::path> folder = DataFolder::Resolve(DataDirFlag))
        Analytics::Initialize(*folder);
}
