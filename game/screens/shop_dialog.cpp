/*
 * Runs the skin shop: pages of skin buttons, the paid roll, the free gems and the preview
 * character. Initialize comes first, since it has each page number its buttons and give them their
 * skin. SkinPurchases::Buy settles a purchase before the roll sequence starts; unrevealed and
 * shownSelection then hold the result back, and the buttons draw themselves through ShowsUnlocked
 * and ShownSelected. Reveal ends that state by removing the entry, selecting the skin won and
 * refreshing the buttons, and OnDestroy settles whatever is still waiting. The preview listens for
 * selection changes on the skin, not to the dialog.
 */
#include "game/screens/shop_dialog.h"

#include <algorithm>

#include "game/core/const.h"
#include "game/data/storage.h"
#include "game/screens/skin_purchase.h"
#include "game/services/ad_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/vibration_mgr.h"
#include "game/ui/buttons.h"
#include "game/ui/overlays.h"
#include "game/util/math_utils.h"
#include "platform/anim/pose_machine.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/ui/camera_window.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/snap_pager.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace {
void PlayFx(FxType type, float volume, float pitch) {
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->Play(type, FxPlayMode::FRAME, volume, pitch);
}
void SetShown(const Ref<SceneObject>& obj, bool shown) {
    if (SceneObject* o = obj.Get()) o->SetLive(shown);
}
template <class G>
void SetShown(const Ref<G>& graphic, bool shown) {
    // Switches the whole object that carries the graphic, not just the graphic.
    if (G* g = graphic.Get()) g->Object().SetLive(shown);
}
}  // namespace

// ColorButton

void ColorButton::ToggleActive(bool active) {
    // Both wrappers are set in one call, so the two looks are never left on together.
    SetShown(wrapperActive, active);
    SetShown(wrapperInactive, !active);
}

void ColorButton::SetText(const std::string& text) {
    for (const Ref<Text>& t : texts)
        if (Text* label = t.Get()) label->SetText(text);
}

// ShopSkinButton

void ShopSkinButton::OnCreate() {
    // Without a ShopDialog above it the reference stays empty: clicks then do nothing, and Refresh
    // falls back to the skin's own state.
    shopDialog = Object().FindAbove<ShopDialog>();
    button = Object().Find<Button>();
    if (Button* b = button.Get()) {
        b->SetInteractable(true);
        b->OnClicked.Add(this, &ShopSkinButton::OnButtonClick);
    }
}

void ShopSkinButton::OnButtonClick() {
    if (ShopDialog* dialog = shopDialog.Get()) dialog->OnSkinButtonClicked(*this);
}

void ShopSkinButton::SetSelected(bool selected) {
    SetShown(selectedFrame, selected);
}

void ShopSkinButton::SetLocked(bool locked) {
    SetShown(padlock, locked);
    SetShown(iconWrapper, !locked);
}

void ShopSkinButton::SetRollFrame(bool on) {
    SetShown(rollFrame, on);
}

void ShopSkinButton::Refresh() {
    // Until ShopPage::Initialize has set the skin, the button keeps its authored look.
    if (skin == nullptr) return;
    const ShopDialog* dialog = shopDialog.Get();
    SetSelected((dialog ? dialog->ShownSelected(*skin) : skin->Selected()) == ButtonSkinIndex);
    SetLocked(!(dialog ? dialog->ShowsUnlocked(*this) : IsUnlocked()));
}

bool ShopSkinButton::IsUnlocked() const {
    return skin != nullptr && skin->Unlocked.Value(ButtonSkinIndex);
}

// ShopPage

void ShopPage::Initialize() {
    skin = &Storage::FindSkinByType(skinType);
    // Ids come from the size of this list, so it must start empty; otherwise a second call would
    // number the buttons on from the old ones.
    buttons.clear();
    SceneObject* parent = buttonsParent.Get();
    if (parent == nullptr) return;
    const auto& icons = Const::Sprites().skinsHelmet;
    for (Transform* child : parent->GetTransform().Children()) {
        ShopSkinButton* button = child->Object().Find<ShopSkinButton>();
        if (button == nullptr) continue;
        // A child without a ShopSkinButton uses up no id. With StartIndex 9 the third button gets
        // 11, so the order of the children decides which skin each button stands for.
        const int id = StartIndex + static_cast<int>(buttons.size());
        button->ButtonSkinIndex = id;
        button->skin = skin;
        // An id with no entry in the icon list keeps the authored icon, but the button still joins
        // the page.
        if (Image* icon = button->icon.Get();
            icon != nullptr && id >= 0 && id < static_cast<int>(icons.size()))
            icon->SetSprite(icons[static_cast<size_t>(id)]);
        buttons.push_back(button);
    }
}

// ShopDialog

void ShopDialog::OnAwake() {
    BaseDialog::OnAwake();
    // Removing first keeps the handler bound once, even if this runs again.
    AdManager::OnVideoReward.Remove(this, &ShopDialog::OnVideoReward);
    AdManager::OnVideoReward.Add(this, &ShopDialog::OnVideoReward);
}

void ShopDialog::InAnimationEnded() {
    BaseDialog::InAnimationEnded();
    if (SnapPager* p = pager.Get()) p->GoToPage(TargetStartingPage);
}

void ShopDialog::OutAnimationEnded() {
    // The camera stays on until the out animation is over, so the preview does not go dark while
    // the dialog is still visible.
    BaseDialog::OutAnimationEnded();
    if (PlayerShopPreviewPlatform* preview = PlayerShopPreviewPlatform::Instance.Get())
        preview->DisableCamera();
}

void ShopDialog::OnDestroy() {
    BaseDialog::OnDestroy();
    // The event belongs to AdManager, not to this dialog, and would otherwise go on calling a
    // destroyed object.
    AdManager::OnVideoReward.Remove(this, &ShopDialog::OnVideoReward);
    // Closed during a roll: what was bought is stored already; the preview learns of it now.
    for (const Unrevealed& u : unrevealed) u.skin->SetSelected(u.skin->Selected());
    unrevealed.clear();
}

void ShopDialog::Initialize() {
    // Pages come first: the buy button and the lock state below are worked out from the buttons'
    // ids and skins.
    for (const Ref<ShopPage>& page : shopPages)
        if (ShopPage* p = page.Get()) p->Initialize();
    if (PlayerShopPreviewPlatform* preview = PlayerShopPreviewPlatform::Instance.Get()) {
        preview->EnableForShop();
        preview->ShowIn(previewWindow.Get());
    }
    // Set before the page is picked below, because OnScrollPageChanged measures from it to keep
    // its tick silent during the first half second.
    dialogInitTime = Time::GameTime();
    if (SnapPager* p = pager.Get()) {
        p->OnPageChanged.Add(this, &ShopDialog::OnScrollPageChanged);
        // The starting page is reported by hand so that title, price and buy button are filled in
        // before the first swipe.
        OnScrollPageChanged(p->CurrentPage());
    } else {
        OnScrollPageChanged(0);
    }
    RefreshButtons();
    // The difference is in seconds: 15 minutes are 900, so 901 shows the offer and exactly 900
    // does not. It is checked here once, so the button does not appear while the shop stays open.
    const double since = DateTime::Now() - Storage::PreviousExtraGemsUsedTime.Value();
    SetShown(extraGemsButton, since > EXTRA_GEMS_MINUTES * 60.0);
}

std::vector<ShopSkinButton*> ShopDialog::PageButtons(const ShopPage& page) const {
    std::vector<ShopSkinButton*> out;
    for (const Ref<ShopSkinButton>& b : page.buttons)
        if (ShopSkinButton* button = b.Get()) out.push_back(button);
    return out;
}

bool ShopDialog::ShowsUnlocked(const ShopSkinButton& button) const {
    // Both skin and id must match, so a pending win does not lock the same id in another category.
    for (const Unrevealed& u : unrevealed)
        if (u.skin == button.skin && u.id == button.ButtonSkinIndex) return false;
    return button.IsUnlocked();
}

int ShopDialog::ShownSelected(const Skin& skin) const {
    // The held-back selection belongs to one category, that of the oldest pending roll; any other
    // skin reports its stored selection.
    if (shownSelection && !unrevealed.empty() && unrevealed.front().skin == &skin) return *shownSelection;
    return skin.Selected();
}

void ShopDialog::OnScrollPageChanged(int page) {
    if (Time::GameTime() - dialogInitTime > 0.5f) PlayFx(FxType::SHOP_TICK, 1, 1);
    // An index outside the pages leaves the current page and its price as they were.
    if (page < 0 || page >= static_cast<int>(shopPages.size())) return;
    currentPage = shopPages[static_cast<size_t>(page)];
    if (Text* t = title.Get(); t != nullptr && currentPage) t->SetText(currentPage->PageName);
    RefreshBuyButton();
}

int ShopDialog::GetCostOnCurrentPage() const {
    const ShopPage* page = currentPage.Get();
    return page ? page->Cost : 0;
}

void ShopDialog::RefreshBuyButton() {
    const ShopPage* page = currentPage.Get();
    bool anyLocked = false;
    // A win not yet revealed counts as locked here, so the button stays during the roll for a
    // page's last skin and goes at Reveal.
    if (page != nullptr)
        for (ShopSkinButton* b : PageButtons(*page)) anyLocked = anyLocked || !ShowsUnlocked(*b);
    SetShown(unlockButton, anyLocked);
    const int cost = GetCostOnCurrentPage();
    if (ColorButton* c = unlockButtonColor.Get()) {
        c->SetText(std::to_string(cost));
        // This changes the look alone. A press without enough gems still reaches
        // UnlockSkinClicked, which flashes the balance. With a cost of 500, a balance of 500 looks
        // affordable and 499 does not.
        c->ToggleActive(Storage::CurrencyMain() >= cost);
    }
}

void ShopDialog::RefreshButtons() {
    for (const Ref<ShopPage>& p : shopPages) {
        const ShopPage* page = p.Get();
        if (page == nullptr) continue;
        for (ShopSkinButton* b : PageButtons(*page)) {
            b->Refresh();
            // The roll leaves its last mark standing, and this clears it. A tap on a skin during a
            // roll clears the mark too, until the next step sets it again.
            b->SetRollFrame(false);
        }
    }
    RefreshCoins();
}

void ShopDialog::RefreshCoins() {
    if (Text* t = coinsText.Get()) t->SetText(std::to_string(Storage::CurrencyMain()));
}

void ShopDialog::OnSkinButtonClicked(ShopSkinButton& button) {
    if (button.skin == nullptr || !ShowsUnlocked(button)) return;
    // While a roll is pending in this category, ShownSelected returns shownSelection. The tap has
    // to be recorded there as well, or the frame would stay on the old button. Reveal later
    // replaces the choice with the skin won.
    if (!unrevealed.empty() && unrevealed.front().skin == button.skin)
        shownSelection = button.ButtonSkinIndex;
    button.skin->SetSelected(button.ButtonSkinIndex);
    PlayFx(FxType::SHOP_TICK, 0.3f, 1);
    RefreshButtons();
}

void ShopDialog::UnlockSkinClicked() {
    ShopPage* page = currentPage.Get();
    if (page == nullptr || page->skin == nullptr) return;
    std::vector<int> ids;
    for (ShopSkinButton* b : PageButtons(*page)) ids.push_back(b->ButtonSkinIndex);
    Skin& skin = *page->skin;
    // Must be read before Buy, which stores the new selection along with the payment; afterwards
    // ShownSelected could already give the result away.
    const int shownBefore = ShownSelected(skin);
    const SkinPurchase purchase = SkinPurchases::Buy(skin, ids, page->Cost);
    switch (purchase.outcome) {
        case SkinPurchaseOutcome::NothingLocked:
        case SkinPurchaseOutcome::NotSaved:
            return;
        case SkinPurchaseOutcome::NotEnoughGems:
            FadeMoneyError();
            return;
        case SkinPurchaseOutcome::Bought:
            break;
    }
    const int won = purchase.WonId();
    // From here until Reveal the skin won shows as locked, so this entry must exist before any
    // button is refreshed.
    unrevealed.push_back({&skin, won});
    shownSelection = shownBefore;
    if (ButtonBase* b = unlockButtonBase.Get()) b->ButtonEnabled(false);

    rollSequence = CurrentTweens().CreateSequence();
    // The callbacks below use this, so the sequence is tied to the dialog's life.
    rollSequence.LinkTo(*this);
    // Needs at least one step, as size() is unsigned. With 15 steps the last falls at 14 * 0.135 =
    // 1.89 s, the button works again at 2.19 s and the result shows at 2.39 s. In those 0.2 s
    // another roll can be bought, which is why unrevealed is a list.
    const float lastStep = static_cast<float>(purchase.rollSteps.size() - 1) * ROLL_STEP_TIME;
    for (size_t i = 0; i < purchase.rollSteps.size(); ++i) {
        const int id = purchase.rollSteps[i];
        rollSequence.At(static_cast<float>(i) * ROLL_STEP_TIME, [this, id] {
            SelectRollButton(id);
            VibrationMgr::Vibrate(VibrationType::HeavyImpact);
            PlayFx(FxType::SHOP_TICK, 1, 1);
        });
    }
    rollSequence.At(lastStep + ROLL_BUTTON_BACK, [this] {
        if (ButtonBase* b = unlockButtonBase.Get()) b->ButtonEnabled(true);
    });
    Skin* rolled = &skin;
    rollSequence.At(lastStep + ROLL_REVEAL, [this, rolled, won] { Reveal(*rolled, won); });
}

void ShopDialog::Reveal(Skin& skin, int id) {
    // Removed before the refresh below, or the skin would still be drawn as locked. Other pending
    // rolls keep their entries.
    std::erase_if(unrevealed, [&](const Unrevealed& u) { return u.skin == &skin && u.id == id; });
    if (unrevealed.empty())
        shownSelection.reset();
    else
        shownSelection = id;
    skin.SetSelected(id);  // stored already; this shows it on the preview
    RefreshButtons();
    VibrationMgr::Vibrate(VibrationType::HeavyImpact);
    PlayFx(FxType::SHOP_WIN, 1, 1);
    RefreshBuyButton();
}

void ShopDialog::SelectRollButton(int index) {
    const ShopPage* page = currentPage.Get();
    if (page == nullptr) return;
    // Sets the frame on every button of the page, so the previous step's mark goes out in the same
    // pass. An index not on this page clears them all.
    for (ShopSkinButton* b : PageButtons(*page)) b->SetRollFrame(b->ButtonSkinIndex == index);
}

void ShopDialog::FadeMoneyError() {
    Text* text = coinsText.Get();
    if (text == nullptr) return;
    // The sequence is labelled with the text at the end, so a repeated press finds the running
    // flash here and restarts it instead of stacking a second one. Each flash ends on white,
    // wherever the last one was cut off.
    CurrentTweens().KillTweensOf(text);
    Sequence s = CurrentTweens().CreateSequence();
    s.LinkTo(*this);
    s.Then(UiTweens::ColorTo(*text, Rgba{1, 0, 0, 1}, 0.2f));
    s.Then(UiTweens::ColorTo(*text, Rgba{1, 1, 1, 1}, 0.2f));
    s.Label(text);
}

void ShopDialog::GetExtraGemsClicked() {
    // The type must be set before the handler runs, since the handler filters on it. Without an
    // AdManager nothing is credited.
    if (AdManager* ads = AdManager::Instance.Get()) ads->RewardedAdType = RewardedAdType::SHOP_EXTRA_GEMS;
    OnVideoReward();
}

void ShopDialog::OnVideoReward() {
    const AdManager* ads = AdManager::Instance.Get();
    // Rewards asked for by other dialogs arrive through the same event and must not pay out here.
    if (ads == nullptr || ads->RewardedAdType != RewardedAdType::SHOP_EXTRA_GEMS) return;
    PlayFx(FxType::DOUBLE_COINS, 1, 1);
    // The sum stops at the limit of the type instead of wrapping round to a negative balance.
    Storage::SetCurrencyMain(SaturatingAdd(Storage::CurrencyMain(), int64_t{EXTRA_GEMS}));
    const int64_t balance = Storage::CurrencyMain();
    RefreshBuyButton();
    SetShown(extraGemsButton, false);
    // Starts the next waiting time, which Initialize checks when the shop is opened again.
    Storage::PreviousExtraGemsUsedTime.SetValue(DateTime::Now());
    Sequence s = CurrentTweens().CreateSequence();
    s.LinkTo(*this);
    s.At(0.1f, [this] {
        UICoinsAnimation* coins = uiGemsAnimation.Get();
        auto* target = uiGemsAnimationTarget
                           ? dynamic_cast<RectTransform*>(&uiGemsAnimationTarget->GetTransform())
                           : nullptr;
        // Without the animation or a rect to land on no coins fly; the gems are credited already.
        if (coins != nullptr && target != nullptr) coins->Animate(*target, 40, 400);
    });
    // Only the display waits. A player who had 1000 gems has 1350 in the store by now, and the
    // text counts up from 1000 to 1350.
    s.At(0.6f, [this, balance] {
        StartRoutine(VibrationMgr::VibrateContinously(VibrationType::MediumImpact, 4, 0.2f, 0));
        if (Text* t = coinsText.Get())
            StartRoutine(MathUtils::MoneyCounter(balance - EXTRA_GEMS, balance, *t, 0.8f, ""));
    });
}

void ShopDialog::ContinueClicked() {
    Hide(false);
}

// SkinPreview_ActiveInactive

void SkinPreview_ActiveInactive::OnCreate() {
    skin = &Storage::FindSkinByType(skinType);
    skin->OnSelectedSkinChanged.Remove(this, &SkinPreview_ActiveInactive::RefreshSkin);
    skin->OnSelectedSkinChanged.Add(this, &SkinPreview_ActiveInactive::RefreshSkin);
}

void SkinPreview_ActiveInactive::OnReady() {
    // The event reports later changes, so the first model has to be shown by hand.
    RefreshSkin();
}

void SkinPreview_ActiveInactive::OnDestroy() {
    // The skin comes from Storage and is not owned here, so it must not keep a handler to a
    // destroyed component.
    if (skin != nullptr) skin->OnSelectedSkinChanged.Remove(this, &SkinPreview_ActiveInactive::RefreshSkin);
}

void SkinPreview_ActiveInactive::RefreshSkin() {
    if (skin != nullptr) ForceDisplaySkin(skin->Selected());
}

void SkinPreview_ActiveInactive::ForceDisplaySkin(int index) {
    Transform& t = GetTransform();
    // The children's order is the order of skin ids. An index without a child, such as -1, hides
    // every model.
    for (int i = 0; i < t.ChildCount(); ++i) t.GetChild(i)->Object().SetLive(i == index);
}

// PlayerShopPreviewPlatform

void PlayerShopPreviewPlatform::OnReady() {
    if (PoseMachine* poses = animator.Get()) poses->SetFlag("Dance", true);
}

void PlayerShopPreviewPlatform::EnableForShop() {
    SetShown(cam, true);
    if (SkinPreview_ActiveInactive* preview = skinPreviewActiveInactive.Get()) preview->RefreshSkin();
}

void PlayerShopPreviewPlatform::EnableForLevelCompleted() {
    SetShown(cam, true);
    if (SkinPreview_ActiveInactive* preview = skinPreviewActiveInactive.Get()) preview->RefreshSkin();
}

Camera* PlayerShopPreviewPlatform::PreviewCamera() const {
    SceneObject* o = cam.Get();
    return o != nullptr ? o->Find<Camera>() : nullptr;
}

void PlayerShopPreviewPlatform::ShowIn(CameraWindow* window) const {
    // Without a camera object the window is given null.
    if (window != nullptr) window->SetCamera(PreviewCamera());
}

void PlayerShopPreviewPlatform::DisableCamera() {
    SetShown(cam, false);
}
