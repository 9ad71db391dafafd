/*
 * Deals prizes to a set of chests, pays them out as keys are spent, and flies bonus keys to the
 * HUD. Initialize has to run before the dialog is used, because it fills chestButtons and sets
 * KeysLeft. A tap then goes from ChestButton::OnButtonClick, which checks KeysLeft, to
 * ChestsDialog::OnChestButtonClicked, which stores the prize before it starts the counting and
 * flying effects. When KeysLeft reaches zero the dialog either offers more keys or closes, and
 * OnVideoReward refills KeysLeft without dealing new prizes. KeyBubble stands apart from the
 * dialog and shares only the key count in Storage with it.
 */
#include "game/screens/chests_dialog.h"

#include <algorithm>
#include <string>

#include "game/data/storage.h"
#include "game/screens/hud.h"
#include "game/services/ad_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/vibration_mgr.h"
#include "game/ui/buttons.h"
#include "game/ui/overlays.h"
#include "game/util/math_utils.h"
#include "platform/device/random.h"
#include "platform/effects/particle_effect.h"
#include "platform/scene/scene_object.h"
#include "platform/store/player_store.h"
#include "platform/store/store_transaction.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace {
void PlayFx(FxType type, float pitch) {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->Play(type, FxPlayMode::FRAME, 1, pitch);
}
void SetShown(const Ref<SceneObject>& obj, bool shown) {
    if (SceneObject* o = obj.Get()) o->SetLive(shown);
}
}  // namespace

namespace {

// An endless idle shake of an interface picture: at each repetition a shake of its anchored
// position (a rect's local position takes no part in layout), beside the rotations, then a pulse
// of its scale; the pulse's three values are drawn once.
Sequence IdleShake(RectTransform& rect, float shakeTime, float startDelay) {
    Sequence seq = CurrentTweens().CreateSequence();
    seq.LinkTo(rect.Object());
    RectTransform* r = &rect;
    // A callback at time 0 runs again at each repetition, so every round shakes with a newly drawn
    // strength. The shake is a tween of its own, outside seq, and therefore carries its own link
    // to the object.
    seq.At(0, [r, shakeTime] {
        const Vec3 strength{Random::Range(-10.0f, 10.0f), Random::Range(-10.0f, 10.0f), 0};
        CurrentTweens()
            .Shake(
                [r] {
                    return Vec3{r->AnchoredPosition().x, r->AnchoredPosition().y, 0};
                },
                [r](Vec3 p) {
                    r->SetAnchoredPosition({p.x, p.y});
                },
                shakeTime, strength, 10, 90, true)
            .LinkTo(r->Object());
    });
    // The turns add up to 1 second (0.2 + 0.3 + 0.2 + 0.2 + 0.1) and end at angle 0. That outlasts
    // the 0.7 and 0.5 second shakes the callers ask for, so a shake is over before the next
    // repetition starts one.
    const std::pair<float, float> turns[] = {{-5, 0.2f}, {5, 0.3f}, {-2, 0.2f}, {2, 0.2f}, {0, 0.1f}};
    for (const auto& [angle, time] : turns)
        seq.Then(TransformTweens::LocalRotateTo(rect, Vec3{0, 0, angle}, time));
    const float pulse = Random::Range(1.03f, 1.1f);
    const float grow = Random::Range(0.5f, 0.7f);
    const float settle = Random::Range(0.3f, 0.5f);
    seq.Then(TransformTweens::ScaleTo(rect, pulse, grow));
    seq.Then(TransformTweens::ScaleTo(rect, 1.0f, settle));
    // Endless, which is why both callers keep the returned sequence and kill it in OnDestroy.
    seq.Repeat(-1, Loop::Restart);
    if (startDelay > 0) seq.Delayed(startDelay);
    return seq;
}

RectTransform* RectOf(const Component* c) {
    return c ? dynamic_cast<RectTransform*>(&c->Object().GetTransform()) : nullptr;
}

}  // namespace

// KeyBubble

void KeyBubble::OnCreate() {
    if (auto* trigger = Object().Find<ButtonBaseEventTrigger>())
        trigger->Add(PointerKind::Up, [this] { OnButtonClicked(); });
}

void KeyBubble::OnReady() {
    if (RectTransform* r = RectOf(key.Get())) idle = IdleShake(*r, 0.7f, 0);
}

void KeyBubble::OnDestroy() {
    idle.Kill();
    fly.Kill();
}

void KeyBubble::OnButtonClicked() {
    // Turning the button off before the flight keeps a second tap from adding a second key.
    if (ButtonBase* b = button.Get()) {
        if (!b->IsButtonEnabled()) return;
        b->ButtonEnabled(false);
    }
    UIMgr* hud = UIMgr::Instance.Get();
    KeyPanel* panel = hud ? hud->duringBattleKeyPanel.Get() : nullptr;
    auto* self = dynamic_cast<RectTransform*>(&GetTransform());
    fly = CurrentTweens().CreateSequence();
    fly.LinkTo(*this);
    if (panel != nullptr) fly.At(0, TransformTweens::ScaleTo(panel->GetTransform(), 1.0f, 0.3f));
    if (RectTransform* target = RectOf(panel); target != nullptr && self != nullptr) {
        // To the panel's place as it is now, in this rect's parent's units.
        const Vec2 scale = self->CanvasScale();
        const Vec2 delta = target->CanvasRect().Center() - self->CanvasRect().Center();
        // The distance is measured on the canvas and divided by this rect's scale: 300 canvas
        // units at a scale of 1.5 become a move of 200. An axis with scale 0 gets no move instead
        // of a division by zero.
        const Vec2 to = self->AnchoredPosition() +
                        Vec2{scale.x != 0 ? delta.x / scale.x : 0, scale.y != 0 ? delta.y / scale.y : 0};
        fly.At(0, UiTweens::MoveAnchoredTo(*self, to, 0.7f).Eased(Ease::OutSine));
    }
    fly.At(0.6f, TransformTweens::ScaleTo(GetTransform(), 0.0f, 1).Eased(Ease::OutBack));
    // The count goes up before Animate because the panel pops the key that its own Count points
    // at. Without a panel the key is still stored.
    fly.At(0.65f, [this] {
        Storage::SetKeys(Storage::Keys() + 1);
        if (UIMgr* u = UIMgr::Instance.Get())
            if (KeyPanel* p = u->duringBattleKeyPanel.Get()) p->Animate();
        Object().SetLive(false);
    });
}

// ChestButton

void ChestButton::OnCreate() {
    chestsDialog = Object().FindAbove<ChestsDialog>();
}

void ChestButton::OnDestroy() {
    seq.Kill();
}

void ChestButton::Initialize() {
    SetShown(wrapperClosed, true);
    SetShown(wrapperOpenedGems, false);
    SetShown(wrapperOpenedSkin, false);
    Image* chest = closedChest.Get();
    if (chest == nullptr) return;
    auto* rect = dynamic_cast<RectTransform*>(&chest->Object().GetTransform());
    if (rect == nullptr) return;
    // Initialize can run again on the same chest; without the kill, two endless shakes would move
    // one picture.
    seq.Kill();
    seq = IdleShake(*rect, 0.5f, Random::Range(0.5f, 2.0f));
}

void ChestButton::OnButtonClick() {
    if (Activated) return;
    ChestsDialog* dialog = chestsDialog.Get();
    if (dialog == nullptr) return;
    // Checked before the button is turned off, so a chest tapped without keys can still be opened
    // once more keys arrive.
    if (dialog->KeysLeft <= 0) {
        ScreenTextAnimation::Animate("You don't have keys!", {0.5f, 0.3f});
        return;
    }
    if (ButtonBase* b = button.Get()) b->ButtonEnabled(false);
    Activated = true;
    dialog->OnChestButtonClicked(*this);
    if (ParticleEffect* aura = psAura.Get()) aura->Emit(1);
    if (ParticleEffect* dots = psDots.Get()) dots->Emit(50);
}

// ChestsDialog

int ChestsDialog::FlyingGems(int gems) {
    // A straight line through its two points: 10 gems give 10 icons, 30 give 14 (14.2 cut down),
    // and the largest prize of 500 gives 113, well past 29.
    return static_cast<int>(MathUtils::Map(static_cast<float>(gems), 10, 100, 10, 29));
}

void ChestsDialog::OnAwake() {
    BaseDialog::OnAwake();
    AdManager::OnVideoReward.Remove(this, &ChestsDialog::OnVideoReward);
    AdManager::OnVideoReward.Add(this, &ChestsDialog::OnVideoReward);
}

void ChestsDialog::InAnimationStarted() {
    BaseDialog::InAnimationStarted();
    PlayFx(FxType::OPEN_CHEST_DIALOG, 1);
}

void ChestsDialog::OnDestroy() {
    BaseDialog::OnDestroy();
    AdManager::OnVideoReward.Remove(this, &ChestsDialog::OnVideoReward);
}

void ChestsDialog::Initialize() {
    // Two counts run side by side from here: this one says how many opened chests still take a key
    // out of the store, KeysLeft how many chests may be opened. With 5 stored keys three are spent
    // and 2 remain; with 1 stored, KeysLeft is still 3 but only the first chest takes a key.
    storedKeysToSpend = std::clamp(Storage::Keys(), 0, KEYS_PER_ROUND);
    if (Text* t = diamondsCountText.Get()) t->SetText(std::to_string(Storage::CurrencyMain()));
    chestButtons.clear();
    if (SceneObject* parent = chestButtonsParent.Get())
        for (ChestButton* chest : parent->FindAllBelow<ChestButton>(true))
            chestButtons.push_back(chest);
    for (const Ref<ChestButton>& c : chestButtons) {
        ChestButton& chest = *c;
        chest.Initialize();
        chest.HasSkin = false;
        // Each chest gets a gem count, even the one that will hold the skin, where HasSkin takes
        // precedence on opening. Using the drawn number as an index relies on Range excluding its
        // upper bound for integers.
        chest.GemsCount =
            GEMS_COUNTS[static_cast<size_t>(Random::Range(0, static_cast<int>(GEMS_COUNTS.size())))];
        if (Text* t = chest.gemsCountText.Get()) t->SetText(std::to_string(chest.GemsCount));
    }
    bool placed = false;
    if (const auto r = Storage::GetRandomSkinToUnlock(); r && !chestButtons.empty()) {
        ChestButton& chest =
            *chestButtons[static_cast<size_t>(Random::Range(0, static_cast<int>(chestButtons.size())))];
        chest.HasSkin = true;
        chest.skin = r->skin;
        chest.skinIdToUnlock = r->id;
        const auto& sprites = Storage::FindSkinSpritesByType(r->skin->Type());
        // An id without a sprite leaves the pictures as they are, but the skin stays in the chest
        // as its prize.
        if (r->id >= 0 && r->id < static_cast<int>(sprites.size())) {
            const auto& sprite = sprites[static_cast<size_t>(r->id)];
            if (Image* i = skinImage.Get()) i->SetSprite(sprite);
            if (Image* i = chest.skinImage.Get()) i->SetSprite(sprite);
        }
        placed = true;
    }
    SetShown(skinPanel, placed);
    KeysLeft = KEYS_PER_ROUND;
    SetKeyCount(KEYS_PER_ROUND);
    for (const Ref<SceneObject>& b : {buyMoreKeysButton, buyMoreKeysNoThanksButton}) {
        if (SceneObject* o = b.Get()) {
            o->SetLive(false);
            // Scale 0 is the start from which ShowBuyMoreKeysButtons grows the buttons.
            o->GetTransform().SetLocalScale({0, 0, 0});
        }
    }
}

void ChestsDialog::SetKeyCount(int count) {
    const int shown = std::min(std::max(count, 0), KEYS_PER_ROUND);
    for (size_t i = 0; i < keys.size(); ++i) SetShown(keys[i], static_cast<int>(i) < shown);
}

void ChestsDialog::OnChestButtonClicked(ChestButton& button) {
    SetShown(button.glow, true);
    SetShown(button.wrapperClosed, false);
    // The prize and the key that paid for it are stored together.
    StoreTransaction transaction(PlayerStore::Get());
    // Keys gained through the offer are not taken from the store: this counter starts at 3 at most
    // and has reached 0 by the time the first three chests are open.
    if (storedKeysToSpend > 0) {
        --storedKeysToSpend;
        Storage::SetKeys(std::max(Storage::Keys() - 1, 0));
    }
    if (button.HasSkin && button.skin != nullptr) {
        VibrationMgr::Vibrate(VibrationType::HeavyImpact);
        PlayFx(FxType::CHEST_OPEN_BIGPRIZE, 1);
        SetShown(button.wrapperOpenedSkin, true);
        button.skin->Unlocked.SetValue(button.skinIdToUnlock, true);
        button.skin->SetSelected(button.skinIdToUnlock);
        if (transaction.Began()) transaction.Commit();
    } else {
        PlayFx(FxType::CHEST_OPEN, 1);
        SetShown(button.wrapperOpenedGems, true);
        Storage::SetCurrencyMain(SaturatingAdd(Storage::CurrencyMain(), int64_t{button.GemsCount}));
        if (transaction.Began()) transaction.Commit();
        // Read after the prize is added, so the counter can start from the balance before it: 120
        // gems plus a prize of 50 give 170, and the text counts from 120 to 170.
        const int64_t balance = Storage::CurrencyMain();
        const int gems = button.GemsCount;
        UICoinsAnimation* coins = button.uiGemsAnimation.Get();
        auto* target = diamondsAnimationTarget
                           ? dynamic_cast<RectTransform*>(&diamondsAnimationTarget->GetTransform())
                           : nullptr;
        if (coins != nullptr && target != nullptr) coins->Animate(*target, FlyingGems(gems), 200);
        VibrationMgr::Vibrate(VibrationType::HeavyImpact);
        CurrentTweens()
            .DelayedCall(
                1,
                [this, balance, gems] {
                    if (Text* t = diamondsCountText.Get())
                        StartRoutine(MathUtils::MoneyCounter(balance - gems, balance, *t, 0.8f, ""));
                    StartRoutine(VibrationMgr::VibrateContinously(VibrationType::HeavyImpact, 3, 0.2f, 0));
                    PlayFx(FxType::MONEY_COUNTER, 1.1f);
                })
            .LinkTo(*this);
    }
    KeysLeft -= 1;
    SetKeyCount(KeysLeft);
    // The first time the keys run out the offer appears; after a refill the dialog closes instead,
    // one second later, which leaves the last prize on view for that long.
    if (KeysLeft != 0) return;
    if (!BuyMoreKeysUsed)
        ShowBuyMoreKeysButtons();
    else
        CurrentTweens().DelayedCall(1, [this] { Hide(false); }).LinkTo(*this);
}

void ChestsDialog::ShowBuyMoreKeysButtons() {
    showButtonsSequence = CurrentTweens().CreateSequence();
    showButtonsSequence.LinkTo(*this);
    const std::pair<Ref<SceneObject>, float> offers[] = {{buyMoreKeysButton, 0.5f},
                                                         {buyMoreKeysNoThanksButton, 3.5f}};
    for (const auto& [button, at] : offers) {
        SceneObject* o = button.Get();
        if (o == nullptr) continue;
        showButtonsSequence.At(at, [o] { o->SetLive(true); });
        showButtonsSequence.At(at, TransformTweens::ScaleTo(o->GetTransform(), 1.0f, 0.4f));
    }
}

void ChestsDialog::BuyMoreKeysClicked() {
    if (AdManager* ads = AdManager::Instance.Get()) ads->RewardedAdType = RewardedAdType::BUY_MORE_CHEST_KEYS;
    OnVideoReward();
}

void ChestsDialog::OnVideoReward() {
    const AdManager* ads = AdManager::Instance.Get();
    // The type tells whether the reward is meant for the chests; a reward of another type, or no
    // ad manager, changes nothing. BuyMoreKeysClicked sets it before calling here for that reason.
    if (ads == nullptr || ads->RewardedAdType != RewardedAdType::BUY_MORE_CHEST_KEYS) return;
    // Left running, the sequence would bring up the refusal button at 3.5 seconds, after both
    // buttons are hidden below.
    if (showButtonsSequence.IsPlaying()) showButtonsSequence.Kill();
    BuyMoreKeysUsed = true;
    SetShown(buyMoreKeysButton, false);
    SetShown(buyMoreKeysNoThanksButton, false);
    KeysLeft = KEYS_PER_ROUND;
    SetKeyCount(KEYS_PER_ROUND);
    keysSequence = CurrentTweens().CreateSequence();
    keysSequence.LinkTo(*this);
    for (size_t i = 0; i < keys.size() && i < KEYS_PER_ROUND; ++i) {
        SceneObject* key = keys[i].Get();
        if (key == nullptr) continue;
        // Keys 0, 1 and 2 start growing at 0, 0.3 and 0.6 seconds; each sound follows 0.3 seconds
        // after its key's start, at pitch 1, 1.1 and 1.2.
        const float at = static_cast<float>(i) * 0.3f;
        key->GetTransform().SetLocalScale({0, 0, 0});
        keysSequence.At(at, TransformTweens::ScaleTo(key->GetTransform(), 1.0f, 1).Eased(Ease::OutElastic));
        keysSequence.At(at + 0.3f, [i] { PlayFx(FxType::COLLECT_COIN, 1 + 0.1f * static_cast<float>(i)); });
    }
}
