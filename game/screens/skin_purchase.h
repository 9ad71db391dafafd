#pragma once
// A skin bought in the shop by a roll over a page's locked skins. The roll's result is decided
// when the price is paid, and the payment, the unlock and the selection are stored together at
// that moment; the shop then plays the roll and reveals the result at its end. A player who
// quits during the roll keeps the skin they paid for.

#include <vector>

#include "game/data/skin.h"

enum class SkinPurchaseOutcome {
    Bought,         ///< paid, unlocked and selected; the roll's steps are set
    NothingLocked,  ///< no locked skin among the ids given: nothing paid
    NotEnoughGems,  ///< the balance is below the price: nothing paid
    NotSaved,       ///< the store kept none of it (one error line): nothing paid
};

struct SkinPurchase {
    SkinPurchaseOutcome outcome = SkinPurchaseOutcome::NothingLocked;
    /// The ids the roll highlights, one per step; the last is the skin won. Empty unless bought.
    std::vector<int> rollSteps;
    /// The skin won; -1 unless bought.
    int WonId() const { return rollSteps.empty() ? -1 : rollSteps.back(); }
};

class SkinPurchases {
  public:
    SkinPurchases() = delete;

    /// Steps of a roll.
    static constexpr int ROLL_STEPS = 15;
    /// Draws per step at most while the pick repeats the previous step's.
    static constexpr int ROLL_DRAWS = 101;

    /// The ids a roll over ids highlights, ROLL_STEPS of them: each drawn uniformly from ids
    /// (Random::Range), drawn again while it equals the previous step's, at most ROLL_DRAWS
    /// times, so two ids alternate and one id fills every step. Empty for no ids.
    static std::vector<int> RollSteps(const std::vector<int>& ids);

    /// Buys a roll over the ids of candidates that are locked in skin, for cost gems: decides
    /// the roll, then in one store transaction takes cost from Storage.CurrencyMain (raising
    /// OnCurrencyMainChanged), unlocks the skin won and stores it as selected without raising
    /// OnSelectedSkinChanged: the shop raises it with SetSelected when it reveals the result, so
    /// the preview does not show it early. When the store keeps none of it the balance event is
    /// raised again, so counters show the balance that stayed.
    static SkinPurchase Buy(Skin& skin, const std::vector<int>& candidates, int cost);
};
