/*
 * Opens one chosen dialog over the waiting level and works it on a schedule of game time. OnFrame
 * is the state machine: while step is negative it waits for the level to stand undisturbed, then
 * Open brings the dialog up and keeps a reference to it, and from there each due step goes to Act,
 * which tells the dialogs apart by type. Both waits share readySince, so it is reset between them.
 */
#include "content/screen_visit.h"

#include <array>
#include <vector>

#include "game/data/storage.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/hud.h"
#include "game/screens/settings_dialog.h"
#include "game/screens/shop_dialog.h"
#include "game/services/game_settings.h"
#include "game/ui/dialog_mgr.h"
#include "game/ui/overlays.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas_group.h"

namespace {

// A new screen needs an entry here, its cases in Steps and Open, and a branch in Act.
constexpr std::array<std::pair<std::string_view, VisitedScreen>, 3> NAMES{{
    {"shop", VisitedScreen::Shop},
    {"settings", VisitedScreen::Settings},
    {"chests", VisitedScreen::Chests},
}};

// The level stands before its first touch: the load cover has gone, the start hint is up and no
// dialog is on or waiting.
bool LevelStands() {
    const ScreenLoadTransition* cover = ScreenLoadTransition::Instance.Get();
    const CanvasGroup* group = cover ? cover->canvasGroup.Get() : nullptr;
    // Any live cover counts, whatever its opacity, so its fade-out is waited for too.
    if (group != nullptr && group->Object().LiveInTree()) return false;
    const UIMgr* hud = UIMgr::Instance.Get();
    const DialogMgr* dialogs = DialogMgr::Instance.Get();
    const SceneObject* before = hud ? hud->beforeBattleUI.Get() : nullptr;
    return before != nullptr && before->LiveInTree() && dialogs != nullptr &&
           !dialogs->AreThereActiveDialogs() && dialogs->QueuedCount() == 0;
}

// The closed chest to open next: one of 250 gems, then one of 500, then any.
ChestButton* NextChest(const ChestsDialog& chests) {
    // Zero stands for any chest. One that holds a skin is passed over in the first two rounds even
    // if its gem count matches, and can come up only in the last.
    for (const int gems : {250, 500, 0})
        for (const Ref<ChestButton>& c : chests.chestButtons) {
            ChestButton* chest = c.Get();
            if (chest == nullptr || chest->Activated) continue;
            if (gems == 0 || (!chest->HasSkin && chest->GemsCount == gems)) return chest;
        }
    return nullptr;
}

}  // namespace

std::optional<VisitedScreen> VisitedScreenNamed(std::string_view name) {
    for (const auto& [n, screen] : NAMES)
        if (n == name) return screen;
    return std::nullopt;
}

std::string VisitedScreenNames() {
    std::string names;
    for (const auto& [n, screen] : NAMES) names += (names.empty() ? "" : ", ") + std::string(n);
    return names;
}

// These counts must agree with Act: one roll, three settings steps, three chests.
int ScreenVisit::Steps() const {
    switch (screen) {
        case VisitedScreen::Shop:
            return 1;
        case VisitedScreen::Settings:
            return 3;
        case VisitedScreen::Chests:
            return 3;
    }
    return 0;
}

void ScreenVisit::Open() {
    switch (screen) {
        case VisitedScreen::Shop:
            if (UIMgr* hud = UIMgr::Instance.Get()) hud->ShopButtonClicked();
            break;
        case VisitedScreen::Settings:
            if (GameSettings* settings = GameSettings::Instance.Get()) settings->OpenSettingsDialog();
            break;
        case VisitedScreen::Chests:
            // As after a round that brought the third key.
            Storage::SetKeys(ChestsDialog::KEYS_PER_ROUND);
            if (DialogMgr* dialogs = DialogMgr::Instance.Get())
                if (ChestsDialog* chests = dialogs->Create<ChestsDialog>()) {
                    chests->Initialize();
                    chests->RequestShow();
                }
            break;
    }
    // If no dialog came up, the reference is empty and OnFrame ends the visit on the next frame.
    if (DialogMgr* dialogs = DialogMgr::Instance.Get()) dialog = dialogs->currentDialog();
}

void ScreenVisit::Act(BaseDialog& d, int index) {
    if (auto* shop = dynamic_cast<ShopDialog*>(&d)) {
        shop->UnlockSkinClicked();
    } else if (auto* settings = dynamic_cast<SettingsDialog*>(&d)) {
        // Step 0 flips sound alone, step 1 vibration alone and step 2 both, which returns each to
        // where it began.
        if (index != 1) settings->ToggleSound();
        if (index != 0) settings->ToggleVibration();
    } else if (auto* chests = dynamic_cast<ChestsDialog*>(&d)) {
        if (ChestButton* chest = NextChest(*chests)) chest->OnButtonClick();
    }
}

void ScreenVisit::OnFrame() {
    const double now = Time::GameTimePrecise();
    if (step < 0) {
        if (!LevelStands()) {
            // An interruption starts the wait over, so the level has to stand for the whole of
            // SETTLE without a break.
            readySince = -1;
            return;
        }
        if (readySince < 0) readySince = now;
        if (now - readySince < SETTLE) return;
        Open();
        step = 0;
        readySince = -1;
        return;
    }
    if (Done()) return;
    BaseDialog* d = dialog.Get();
    if (d == nullptr) {
        // The screen went (or never came): nothing more to do on it.
        step = Steps();
        return;
    }
    if (!d->IsActive() || !d->BackButtonHideAvailable()) return;
    if (readySince < 0) {
        readySince = now;
        if (auto* shop = dynamic_cast<ShopDialog*>(d)) {
            // The visit's roll is paid from the save; a save short of the price is topped up.
            const int cost = shop->GetCostOnCurrentPage();
            if (Storage::CurrencyMain() < cost) {
                Storage::SetCurrencyMain(cost);
                shop->RefreshCoins();
                shop->RefreshBuyButton();
            }
        }
    }
    // With STEP at 2, the steps fall due 2, 4 and 6 seconds after the dialog first stood. The
    // clock runs on while the check above holds a step back, so a late step is made on the first
    // frame that allows it.
    if (now - readySince < STEP * (step + 1)) return;
    Act(*d, step);
    ++step;
}
