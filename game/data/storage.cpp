/*
 * Defines the persisted properties and pairs the currency writes with their events. A setter
 * writes first and raises second, so a subscriber that reads the value back gets the new one.
 * StoreWin bypasses the setters to group its writes in one transaction and raises the events
 * itself afterwards.
 */
#include "game/data/storage.h"

#include <vector>

#include "game/core/const.h"
#include "game/util/logs.h"
#include "platform/core/run_state.h"
#include "platform/device/random.h"
#include "platform/store/player_store.h"
#include "platform/store/store_transaction.h"

// Definitions in catalogue order: one file, so they are built in this order.
BoolProperty Storage::FirstAppOpen("first_app_open", true);
BoolProperty Storage::SoundEnabled("sound_enabled", true);
BoolProperty Storage::VibrationEnabled("vibration_enabled", true);
DynamicBoolProperty<AspectRatio> Storage::TestDynamicProperty("test_dynamic_property", true);
IntProperty Storage::InterstitialAdFrequency("InterstitialAdFrequency", 3);
DateTimeProperty Storage::PreviousExtraGemsUsedTime("PreviousExtraGemsUsedTime", DateTime());
// Where a numeric property here has a third argument, it is the lower bound: with default 0 and
// minimum 0, a stored -5 reads as 0.
LongProperty Storage::currencyMain("currency_main", 0, 0);
LongProperty Storage::currencySecond("gems", 0, 0);
IntProperty Storage::keys("keys", 0, 0, MAX_KEYS);
IntProperty Storage::LevelTotal("level_total", 0, 0);
IntProperty Storage::LevelAttempts("level_attempts", 0, 0);
IntProperty Storage::WinsWithoutResults("wins_without_results", 0, 0);
BoolProperty Storage::GiftDue("gift_due", false);
BoolProperty Storage::AutoEquipSkins("AutoEquipCachedValue", true);
Skin Storage::SkinHelmet(SkinType::PLAYER_HELMET);
// A further category has to be listed here, or the random roll skips it and its subscribers
// outlive the reset below.
const std::array<Skin*, 1> Storage::AllSkins = {&Storage::SkinHelmet};
Event<Storage> Storage::OnCurrencyMainChanged;
Event<Storage> Storage::OnCurrencySecondChanged;
Event<Storage> Storage::OnGemsChanged;
const bool Storage::eventsReset = RunState::AtReset([] {
    OnCurrencyMainChanged.Clear();
    OnCurrencySecondChanged.Clear();
    OnGemsChanged.Clear();
    for (Skin* skin : AllSkins) skin->DropSubscribers();
});

int64_t Storage::CurrencyMain() {
    return currencyMain.Value();
}
void Storage::SetCurrencyMain(int64_t value) {
    currencyMain.SetValue(value);
    OnCurrencyMainChanged.Raise();
}

int64_t Storage::CurrencySecond() {
    return currencySecond.Value();
}
void Storage::SetCurrencySecond(int64_t value) {
    currencySecond.SetValue(value);
    OnGemsChanged.Raise();
}

int Storage::Keys() {
    return keys.Value();
}
void Storage::SetKeys(int value) {
    keys.SetValue(value);
    // Not a slip: the keys raise the second currency's event, and the key panel listens to it.
    OnCurrencySecondChanged.Raise();
}

// Calls Increase on the properties rather than the setters, which would raise their events in the
// middle of the transaction.
bool Storage::StoreWin(bool withResults, int64_t gems, bool key) {
    StoreTransaction transaction(PlayerStore::Get());
    LevelTotal.Increase(1);
    if (withResults) {
        currencyMain.Increase(gems);
        if (key) keys.Increase(1);
    } else {
        WinsWithoutResults.Increase(1);
    }
    // When no transaction began, the writes went to the store one by one and count as kept; Commit
    // runs only for one that began.
    const bool kept = !transaction.Began() || transaction.Commit();
    if (!kept) Logs::I("Storage: the store kept none of the won level (the level, its gems, its key)");
    // Raised after the transaction, so the counters show what the store holds.
    if (withResults) OnCurrencyMainChanged.Raise();
    if (withResults && key) OnCurrencySecondChanged.Raise();
    return kept;
}

Skin& Storage::FindSkinByType(SkinType) {
    return SkinHelmet;
}

const std::vector<std::shared_ptr<const Sprite>>& Storage::FindSkinSpritesByType(SkinType) {
    return Const::Sprites().skinsHelmet;
}

std::optional<Skin::SkinResult> Storage::GetRandomSkinToUnlock() {
    std::vector<Skin::SkinResult> results;
    for (Skin* skin : AllSkins)
        if (auto result = skin->GetRandomSkinToUnlock()) results.push_back(*result);
    // Categories with nothing locked added no result, so the pick is among the others. Each of
    // those weighs the same, whether it has 1 locked item or 14.
    if (results.empty()) return std::nullopt;
    return results[static_cast<size_t>(Random::Range(0, static_cast<int>(results.size())))];
}
