/*
 * Builds a category's store keys from its type's name and draws a random id among those still
 * locked. Each draw reads the flags anew and unlocks nothing, so an id can come up again until its
 * flag is written.
 */
#include "game/data/skin.h"

#include <string>

#include "platform/device/random.h"

const char* ToString(SkinType type) {
    switch (type) {
        case SkinType::PLAYER_HELMET:
            return "PLAYER_HELMET";
    }
    return "";
}

Skin::Skin(SkinType type)
    : Unlocked(std::string("skin_unlocked_") + ToString(type), false),
      type(type),
      selected(std::string("skin_selected_") + ToString(type), 0, 0, ITEM_COUNT - 1) {}

void Skin::SetSelected(int id) {
    selected.SetValue(id);
    OnSelectedSkinChanged.Raise();
}

std::optional<Skin::SkinResult> Skin::GetRandomSkinToUnlock() {
    std::vector<int> ids;
    for (int id = 0; id < ITEM_COUNT; ++id)
        if (!Unlocked.Value(id)) ids.push_back(id);
    if (ids.empty()) return std::nullopt;
    return RollSkin(ids);
}

// ids must not be empty, since the drawn index addresses it directly: with ids {2, 7}, index 1
// gives item 7.
Skin::SkinResult Skin::RollSkin(const std::vector<int>& ids) {
    const int index = Random::Range(0, static_cast<int>(ids.size()));
    return SkinResult{ids[static_cast<size_t>(index)], this};
}
