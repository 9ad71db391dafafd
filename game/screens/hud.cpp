/*
 * Keeps the display in step with the game: keys, the row of levels, the gem balance, the balloon
 * count, and the groups of interface shown before and during a level. The key, progression and gem
 * panels redraw from Storage when an event tells them to, while the balloon panel compares its
 * number with the cluster's on each frame. UIMgr switches the two groups on the level events and
 * makes the dialogs, initializing each one before asking for it to be shown. Event subscriptions
 * and interface hooks set up in OnCreate are taken back in OnDestroy.
 */
#include "game/screens/hud.h"

#include <algorithm>
#include <string>

#include "game/core/const.h"
#include "game/core/g_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_controller.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/level_completed_dialog.h"
#include "game/screens/level_failed_dialog.h"
#include "game/screens/shop_dialog.h"
#include "game/services/audio_manager.h"
#include "game/services/developer_tools.h"
#include "game/ui/dialog_mgr.h"
#include "platform/effects/particle_effect.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

// KeyPanel

void KeyPanel::OnCreate() {
    InterfaceHook<InLevelKeyPanel>::Install(*this, *this);
    // Removing before adding keeps a repeated OnCreate from leaving two subscriptions; the other
    // panels and UIMgr subscribe the same way.
    Storage::OnCurrencySecondChanged.Remove(this, &KeyPanel::OnKeysChanged);
    Storage::OnCurrencySecondChanged.Add(this, &KeyPanel::OnKeysChanged);
    GMgr::OnLevelLoaded.Remove(this, &KeyPanel::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &KeyPanel::OnLevelLoaded);
}

void KeyPanel::OnEnable() {
    SetKeyCount(Storage::Keys());
}

void KeyPanel::OnDestroy() {
    InterfaceHook<InLevelKeyPanel>::Uninstall(*this);
    Storage::OnCurrencySecondChanged.Remove(this, &KeyPanel::OnKeysChanged);
    GMgr::OnLevelLoaded.Remove(this, &KeyPanel::OnLevelLoaded);
}

void KeyPanel::OnKeysChanged() {
    SetKeyCount(Storage::Keys());
}

void KeyPanel::OnLevelLoaded() {
    SetKeyCount(Storage::Keys());
}

void KeyPanel::SetKeyCount(int count) {
    // Count keeps the real number while the pictures stop at three: with 5 keys, Count is 5 and
    // three pictures are lit. Animate depends on that difference.
    Count = count;
    const int shown = std::min(std::max(count, 0), 3);
    for (size_t i = 0; i < keys.size(); ++i)
        if (Image* key = keys[i].Get()) key->Object().SetLive(static_cast<int>(i) < shown);
}

void KeyPanel::Animate() {
    if (ParticleEffect* p = ps.Get()) p->Emit(50);
    // The newest key's picture pops: at Count 2 that is index 1. Beyond three keys no picture
    // stands for the new one, so only the particles play, without the pop or the sound.
    if (Count < 1 || Count > 3) return;
    const size_t newest = static_cast<size_t>(Count - 1);
    if (newest < keys.size())
        if (Image* key = keys[newest].Get()) {
            Transform& t = key->Object().GetTransform();
            t.SetLocalScale({0, 0, 0});
            TransformTweens::ScaleTo(t, 1.0f, 1.0f).Eased(Ease::OutElastic);
        }
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->Play(FxType::COLLECT_COIN, FxPlayMode::FRAME, 1, 1);
}

// ProgressionPanelEntry and ProgressionPanel

void ProgressionPanelEntry::SetState(ProgressionPanelEntryState value) {
    state = value;
    Image* image = square.Get();
    if (image == nullptr) return;
    const Const::ColorsGroup& colors = Const::Colors();
    switch (value) {
        case ProgressionPanelEntryState::ACTIVE:
            image->SetColor(colors.progressionPanelActive);
            break;
        case ProgressionPanelEntryState::INACTIVE:
            image->SetColor(colors.progressionPanelInactive);
            break;
        case ProgressionPanelEntryState::CURRENT:
            image->SetColor(colors.progressionPanelCurrent);
            break;
    }
}

void ProgressionPanel::OnCreate() {
    entries.clear();
    for (ProgressionPanelEntry* e : Object().FindAllBelow<ProgressionPanelEntry>(true))
        entries.push_back(e);
    GMgr::OnLevelLoaded.Remove(this, &ProgressionPanel::Refresh);
    GMgr::OnLevelLoaded.Add(this, &ProgressionPanel::Refresh);
}

void ProgressionPanel::OnDestroy() {
    GMgr::OnLevelLoaded.Remove(this, &ProgressionPanel::Refresh);
}

void ProgressionPanel::Refresh() {
    const int total = Storage::LevelTotal.Value();
    // Numbers shown are counted from 1: at the counter's last value they pass 32 bits.
    if (Text* t = levelNumber.Get()) t->SetText("Level " + std::to_string(int64_t{total} + 1));
    const int n = static_cast<int>(entries.size());
    // Without entries only the label above is set; going on would divide by zero.
    if (n == 0) return;
    // Integer division finds the first level of the page on view. With 5 entries and a total of 7,
    // pageStart is 5 and current is 2: the entries read 6 to 10, of which 6 and 7 are ACTIVE, 8 is
    // CURRENT, and 9 and 10 are INACTIVE.
    const int pageStart = (total / n) * n;
    const int current = total % n;
    for (int b = 0; b < n; ++b) {
        ProgressionPanelEntry* e = entries[static_cast<size_t>(b)].Get();
        if (e == nullptr) continue;
        e->Level = SaturatingAdd(pageStart, b);  // levels past the counter's end are never reached
        e->SetState(b == current  ? ProgressionPanelEntryState::CURRENT
                    : b < current ? ProgressionPanelEntryState::ACTIVE
                                  : ProgressionPanelEntryState::INACTIVE);
        if (SceneObject* skull = e->skull.Get()) skull->SetLive(false);
        // A key marks the entries whose shown number, not the Level counted from 0, is a multiple
        // of the frequency. The sum is made in 64 bits because Level can sit at the top of the int
        // range, where adding 1 would overflow.
        const bool hasKey = (int64_t{e->Level} + 1) % Storage::KEYS_LEVEL_FREQUENCY == 0;
        if (SceneObject* key = e->key.Get()) key->SetLive(hasKey);
        if (Text* t = e->levelText.Get()) {
            t->SetText(std::to_string(int64_t{pageStart} + b + 1));
            // Asks the pictures themselves rather than hasKey, so an entry without a key picture
            // keeps its number on a key level.
            const bool skullShown = e->skull && e->skull->LiveSelf();
            const bool keyShown = e->key && e->key->LiveSelf();
            t->Object().SetLive(!skullShown && !keyShown);
        }
    }
}

// CurrencyMainPanel

void CurrencyMainPanel::OnCreate() {
    Storage::OnCurrencyMainChanged.Remove(this, &CurrencyMainPanel::Refresh);
    Storage::OnCurrencyMainChanged.Add(this, &CurrencyMainPanel::Refresh);
    GMgr::OnLevelLoaded.Remove(this, &CurrencyMainPanel::Refresh);
    GMgr::OnLevelLoaded.Add(this, &CurrencyMainPanel::Refresh);
}

void CurrencyMainPanel::OnDestroy() {
    Storage::OnCurrencyMainChanged.Remove(this, &CurrencyMainPanel::Refresh);
    GMgr::OnLevelLoaded.Remove(this, &CurrencyMainPanel::Refresh);
}

void CurrencyMainPanel::Refresh() {
    if (Text* t = text.Get()) t->SetText(std::to_string(Storage::CurrencyMain()));
}

// BalloonCountPanel

namespace {
int ClusterCount() {
    const BalloonController* cluster = BalloonController::Instance.Get();
    return cluster != nullptr ? cluster->BalloonCount : 0;
}
}  // namespace

void BalloonCountPanel::OnEnable() {
    // No pop, since becoming visible is not a change of the count. This also brings shown up to
    // date, so the next OnFrame pops only if the count has moved since.
    Show(ClusterCount(), false);
}

void BalloonCountPanel::OnFrame() {
    const int count = ClusterCount();
    if (count != shown) Show(count, true);
}

void BalloonCountPanel::Show(int count, bool pop) {
    const int before = shown;
    // Stored before the early return below; otherwise OnFrame would go on seeing a difference and
    // call this again on each frame.
    shown = count;
    Text* t = text.Get();
    if (t != nullptr) t->SetText(std::to_string(count));
    if (!pop || before < 0) return;
    SceneObject* target = popTarget ? popTarget.Get() : &Object();
    if (target != nullptr) {
        Transform& tr = target->GetTransform();
        // A change during a running pop starts over from scale 1; otherwise quick changes would
        // grow the target from wherever the last pop had got to.
        TransformTweens::Kill(tr, false);
        tr.SetLocalScale({1, 1, 1});
        TransformTweens::ScaleTo(tr, POP_SCALE, POP_TIME * 0.3f)
            .Eased(Ease::OutSine)
            .WhenDone([ref = Ref<SceneObject>(target)] {
                if (SceneObject* o = ref.Get())
                    TransformTweens::ScaleTo(o->GetTransform(), 1.0f, POP_TIME * 0.7f).Eased(Ease::OutBack);
            });
    }
    if (t != nullptr) {
        CurrentTweens().KillTweensOf(t);
        // Green for a gain, red for a loss. The fade to white starts after half of POP_TIME and
        // lasts a whole one, so it ends at 1.5 times POP_TIME, later than the scaling, whose two
        // parts add up to POP_TIME.
        t->SetColor(count > before ? Rgba{0.45f, 1, 0.45f, 1} : Rgba{1, 0.4f, 0.35f, 1});
        UiTweens::ColorTo(*t, Rgba{1, 1, 1, 1}, POP_TIME).Delayed(POP_TIME * 0.5f);
    }
}

// UIMgr

void UIMgr::OnCreate() {
    SceneSingleton<UIMgr>::OnCreate();
    // An instance that is not the registered one stops here, so a duplicate neither answers the
    // level events nor installs itself in the hooks.
    if (!IsRegisteredInstance()) return;
    GMgr::OnLevelLoaded.Remove(this, &UIMgr::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &UIMgr::OnLevelLoaded);
    GMgr::OnLevelBegin.Remove(this, &UIMgr::OnLevelBegin);
    GMgr::OnLevelBegin.Add(this, &UIMgr::OnLevelBegin);
    GMgr::OnLevelEnd.Remove(this, &UIMgr::OnLevelEnd);
    GMgr::OnLevelEnd.Add(this, &UIMgr::OnLevelEnd);
    InterfaceHook<LevelDialogs>::Install(*this, *this);
    InterfaceHook<InLevelGemCounter>::Install(*this, *this);
    InterfaceHook<MenuPoolTargets>::Install(*this, *this);
}

Canvas* UIMgr::HudCanvas() const {
    return MainCanvas.Get();
}

RectTransform* UIMgr::GemCounterRect() const {
    const Image* icon = GemCountImage.Get();
    return icon != nullptr ? icon->Rect() : nullptr;
}

void UIMgr::OnDestroy() {
    GMgr::OnLevelLoaded.Remove(this, &UIMgr::OnLevelLoaded);
    GMgr::OnLevelBegin.Remove(this, &UIMgr::OnLevelBegin);
    GMgr::OnLevelEnd.Remove(this, &UIMgr::OnLevelEnd);
    InterfaceHook<LevelDialogs>::Uninstall(*this);
    InterfaceHook<InLevelGemCounter>::Uninstall(*this);
    InterfaceHook<MenuPoolTargets>::Uninstall(*this);
}

void UIMgr::OnReady() {
    SceneObject* arrow = dragToMoveArrow.Get();
    if (arrow == nullptr) return;
    if (auto* rect = dynamic_cast<RectTransform*>(&arrow->GetTransform())) {
        // The target is the start mirrored in x: an arrow placed at -120 swings to 120 and back.
        // Placed at 0 it would stand still.
        const Vec2 p = rect->AnchoredPosition();
        UiTweens::MoveAnchoredTo(*rect, {-p.x, p.y}, 1.2f)
            .Eased(Ease::InOutSine)
            .Repeat(-1, Loop::PingPong);
    }
}

void UIMgr::OnFrame() {
    if (!DeveloperTools::DebugMode) return;
    const Input& input = Input::Current();
    if (input.KeyWentDown(Key::C)) {
        // Set before Initialize, which reads the stored count to decide how many keys the chests
        // will take.
        Storage::SetKeys(ChestsDialog::KEYS_PER_ROUND);
        if (DialogMgr* dialogs = DialogMgr::Instance.Get()) {
            if (ChestsDialog* chests = dialogs->Create<ChestsDialog>()) {
                chests->Initialize();
                chests->RequestShow();
            }
        }
    }
    if (input.KeyWentDown(Key::T)) Time::SetTimeScale(5);
}

void UIMgr::OnLevelLoaded() {
    if (SceneObject* o = beforeBattleUI.Get()) o->SetLive(true);
    if (SceneObject* o = duringBattleUI.Get()) o->SetLive(false);
}

void UIMgr::OnLevelBegin() {
    if (SceneObject* o = beforeBattleUI.Get()) o->SetLive(false);
    if (SceneObject* o = duringBattleUI.Get()) o->SetLive(true);
}

void UIMgr::OnLevelEnd() {
    // Neither group stays on once the level has ended; the next OnLevelLoaded brings
    // beforeBattleUI back.
    if (SceneObject* o = beforeBattleUI.Get()) o->SetLive(false);
    if (SceneObject* o = duringBattleUI.Get()) o->SetLive(false);
}

void UIMgr::OnDragToMoveClick() {
    // Only asks for the level to begin. The groups are switched in OnLevelBegin, so a level begun
    // in another way changes the display just the same.
    if (GMgr* mgr = GMgr::Instance.Get()) mgr->BeginLevel();
}

void UIMgr::ShowLevelCompleted(int64_t gems, bool secondCurrency, int64_t secondAmount,
                               StoredWinnings stored) {
    DialogMgr* mgr = DialogMgr::Instance.Get();
    if (mgr == nullptr) return;
    if (auto* dialog = mgr->Create<LevelCompletedDialog_Full>()) {
        dialog->Initialize(gems, secondCurrency, secondAmount, stored);
        dialog->RequestShow();
    }
}

void UIMgr::ShopButtonClicked() {
    DialogMgr* mgr = DialogMgr::Instance.Get();
    ShopDialog* shop = mgr ? mgr->Create<ShopDialog>() : nullptr;
    // Covers both a missing DialogMgr and a dialog that could not be made.
    if (shop == nullptr) return;
    shop->Initialize();
    shop->RequestShow();
}

void UIMgr::ShowLevelFailed() {
    DialogMgr* mgr = DialogMgr::Instance.Get();
    if (mgr == nullptr) return;
    if (auto* dialog = mgr->Create<LevelFailedDialog>()) {
        dialog->Initialize();
        dialog->RequestShow();
    }
}

void UIMgr::SetCurrencyDuringGame(std::string_view value) {
    if (Text* t = currencyDuringGameText.Get()) t->SetText(std::string(value));
}
