#pragma once
// A category of cosmetic items for the character, each item numbered by an id: which items are
// unlocked and which one is selected persist in the player's store.

#include <optional>
#include <vector>

#include "game/data/property.h"
#include "platform/event/event.h"

enum class SkinType { PLAYER_HELMET = 0 };

/// The enumerator's name ("PLAYER_HELMET"); it is part of the category's store keys.
const char* ToString(SkinType type);

class Skin {
  public:
    /// An item of a category, as a roll gives it.
    struct SkinResult {
        int id = 0;
        /// The category; never null (categories live for the whole run).
        Skin* skin = nullptr;
    };

    static constexpr int SKIN_COST_NORMAL = 1000;
    static constexpr int SKIN_COST_EPIC = 2500;
    /// Items per category, ids 0 to ITEM_COUNT - 1.
    static constexpr int ITEM_COUNT = 15;

    /// Builds the keys from the type's name; touches nothing in the store.
    explicit Skin(SkinType type);
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    SkinType Type() const { return type; }

    /// Whether item id is unlocked; key "skin_unlocked_<type name><id>", default false. Any id
    /// can be written, only 0 to ITEM_COUNT - 1 take part in the roll.
    DynamicBoolProperty<int> Unlocked;

    /// Raised after every write of the selection, also when the id did not change. The
    /// categories of Storage lose their subscribers when an engine starts or ends.
    Event<Skin> OnSelectedSkinChanged;

    /// The selected id; key "skin_selected_<type name>", default 0, read within 0..ITEM_COUNT - 1.
    int Selected() const { return selected.Value(); }
    void SetSelected(int id);
    /// Stores the selection without raising OnSelectedSkinChanged: for a selection the player is
    /// shown later (the shop's roll), which then calls SetSelected.
    void StoreSelection(int id) { selected.SetValue(id); }

    /// A uniformly random locked item (Random::Range), or none when every item is unlocked.
    /// Changes nothing in the store.
    std::optional<SkinResult> GetRandomSkinToUnlock();

  private:
    friend class Storage;  // empties the event of its categories when a run ends
    void DropSubscribers() { OnSelectedSkinChanged.Clear(); }

    SkinResult RollSkin(const std::vector<int>& ids);

    SkinType type;
    IntProperty selected;
};
