/*
 * Buys a skin by lottery. Buy narrows the candidates to locked ids, checks the balance, has
 * RollSteps draw the whole highlight sequence and takes its last entry as the winner. Payment,
 * unlock and selection then go through one store transaction, and the steps reach the caller only
 * after the commit.
 */
#include "game/screens/skin_purchase.h"

#include "game/data/storage.h"
#include "platform/device/random.h"
#include "platform/store/player_store.h"
#include "platform/store/store_transaction.h"

std::vector<int> SkinPurchases::RollSteps(const std::vector<int>& ids) {
    std::vector<int> steps;
    if (ids.empty()) return steps;
    const int count = static_cast<int>(ids.size());
    int previous = -1;
    for (int step = 0; step < ROLL_STEPS; ++step) {
        int pick = ids[static_cast<size_t>(Random::Range(0, count))];
        // The first draw is made above, so this loop adds at most ROLL_DRAWS - 1 = 100 more; the
        // bound ends it when ids holds a single id, which repeats every time.
        for (int draw = 1; draw < ROLL_DRAWS && pick == previous; ++draw)
            pick = ids[static_cast<size_t>(Random::Range(0, count))];
        steps.push_back(pick);
        previous = pick;
    }
    return steps;
}

SkinPurchase SkinPurchases::Buy(Skin& skin, const std::vector<int>& candidates, int cost) {
    SkinPurchase purchase;
    std::vector<int> locked;
    for (int id : candidates)
        if (!skin.Unlocked.Value(id)) locked.push_back(id);
    if (locked.empty()) return purchase;
    const int64_t balance = Storage::CurrencyMain();
    if (balance < cost) {
        purchase.outcome = SkinPurchaseOutcome::NotEnoughGems;
        return purchase;
    }
    std::vector<int> steps = RollSteps(locked);
    // locked is not empty here, so steps holds ROLL_STEPS entries and back() is valid.
    const int won = steps.back();

    StoreTransaction transaction(PlayerStore::Get());
    if (!transaction.Began()) {
        purchase.outcome = SkinPurchaseOutcome::NotSaved;
        return purchase;
    }
    Storage::SetCurrencyMain(balance - cost);
    skin.Unlocked.SetValue(won, true);
    skin.StoreSelection(won);
    if (!transaction.Commit()) {
        Storage::SetCurrencyMain(Storage::CurrencyMain());  // the counters show what stayed
        purchase.outcome = SkinPurchaseOutcome::NotSaved;
        return purchase;
    }
    purchase.outcome = SkinPurchaseOutcome::Bought;
    purchase.rollSteps = std::move(steps);
    return purchase;
}
