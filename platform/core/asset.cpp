/*
 * Holds one process-wide list of weak references in order of adding; Add first drops expired
 * entries, then ignores an asset already listed.
 */
#include "platform/core/asset.h"

#include <algorithm>

std::vector<std::weak_ptr<Asset>>& LoadedAssets::List() {
    static std::vector<std::weak_ptr<Asset>> list;
    return list;
}

void LoadedAssets::Add(const std::shared_ptr<Asset>& asset) {
    auto& list = List();
    std::erase_if(list, [](const std::weak_ptr<Asset>& w) { return w.expired(); });
    for (auto& w : list)
        if (w.lock() == asset) return;
    list.push_back(asset);
}
