/*
 * Runs the win screen from the count of earned gems to the loading of the next level. Initialize
 * has to come before the show, because it works out the gift progress, picks the skin to offer and
 * hides what the animations reveal later. Once the in animation ends, phase 1 presents the
 * earnings while a swinging arrow picks a multiplier, and either button leads to CompletePhase1,
 * which credits the balance and whose sequence goes on to phase 2. Phase 2 fills the gift bar and
 * offers the skin if the bar is full. The ways out meet in HideDialog. The flags phase1Completed
 * and leaving keep those two steps single, since buttons and the ad reward event can both reach
 * them.
 */
#include "game/screens/level_completed_dialog.h"

#include <algorithm>
#include <string>

#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/shop_dialog.h"
#include "game/services/ad_manager.h"
#include "game/services/app_mgr.h"
#include "game/services/audio_manager.h"
#include "game/services/developer_tools.h"
#include "game/services/vibration_mgr.h"
#include "game/ui/buttons.h"
#include "game/ui/dialog_mgr.h"
#include "game/ui/overlays.h"
#include "game/util/logs.h"
#include "game/util/math_utils.h"
#include "game/util/platform_utils.h"
#include "platform/device/random.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"

namespace {

void Show(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* obj = o.Get()) obj->SetLive(active);
}
// Switches the whole object that carries the component, so its children go with it. An empty
// reference is skipped, as in the other helpers here, so a layout may leave out optional parts.
template <class C>
void Show(const Ref<C>& c, bool active) {
    if (C* comp = c.Get()) comp->Object().SetLive(active);
}
void Enable(const Ref<ButtonBase>& b, bool enabled) {
    if (ButtonBase* button = b.Get()) button->ButtonEnabled(enabled);
}
void ScaleTo(const Ref<SceneObject>& o, float scale, float time) {
    if (SceneObject* obj = o.Get()) TransformTweens::ScaleTo(obj->GetTransform(), scale, time);
}
template <class C>
Transform* TransformOf(const Ref<C>& c) {
    C* comp = c.Get();
    return comp == nullptr ? nullptr : &comp->Object().GetTransform();
}
// Null for a missing object and also for one whose transform is not a RectTransform, so callers
// need a single check before they use anchored positions.
RectTransform* RectOf(SceneObject* o) {
    return o == nullptr ? nullptr : dynamic_cast<RectTransform*>(&o->GetTransform());
}
void Play(FxType type, float volume, float pitch) {
    if (AudioManager* audio = AudioManager::Instance.Get())
        audio->Play(type, FxPlayMode::FRAME, volume, pitch);
}

}  // namespace

// The zones mirror each other around 0, and a position exactly on a border belongs to the outer,
// lower zone on both sides: -90 and 90 both give 4, -280 and 280 both give 2. That is why the left
// half compares with <= and the right half with <. For example, -100 gives 4, 0 gives 5 and 200
// gives 3.
int LevelCompletedDialog_Full::MultiplierAt(float x) {
    if (x <= -280) return 2;
    if (x <= -185) return 3;
    if (x <= -90) return 4;
    if (x < 90) return 5;
    if (x < 185) return 4;
    if (x < 280) return 3;
    return 2;
}

// Percent of the gift bar that one win fills. Up to win 9 a gift takes five wins, after that ten,
// so gifts complete at wins 4, 9, 19, 29 and so on. The change at win 10 falls on the first slot
// under both step sizes, so the bar never jumps. In the editor each win completes a gift. Results
// have to divide 100 and be multiples of 10, as the slot count and the ticking percent text rely
// on it.
int LevelCompletedDialog_Full::ProgressPerLevel(int completedLevelNumber) {
    if (PlatformUtils::IsEditorPlatform()) return 100;
    return completedLevelNumber > 9 ? 10 : 20;
}

// The multiplier alone cannot tell the two labels of a zone apart, so the sign of x picks the
// side. The middle zone has a single label, which also serves as the fallback.
Ref<SceneObject> LevelCompletedDialog_Full::ZoneLabel(int multiplier, float x) const {
    switch (multiplier) {
        case 2:
            return x < 0 ? leftX2 : rightX2;
        case 3:
            return x < 0 ? leftX3 : rightX3;
        case 4:
            return x < 0 ? leftX4 : rightX4;
        default:
            return X5;
    }
}

void LevelCompletedDialog_Full::OnAwake() {
    BaseDialog::OnAwake();
    // Removing before adding keeps a single subscription even if this runs again; a doubled one
    // would deliver each reward twice.
    AdManager::OnVideoReward.Remove(this, &LevelCompletedDialog_Full::OnVideoReward);
    AdManager::OnVideoReward.Add(this, &LevelCompletedDialog_Full::OnVideoReward);
    // Home positions are recorded here, before FlyIn first displaces an element. Elements without
    // a RectTransform are left out, and FlyIn skips them too.
    authoredPositions.clear();
    for (const auto* list : {&animatedElements1, &animatedElements2})
        for (const Ref<SceneObject>& e : *list)
            if (RectTransform* r = RectOf(e.Get())) authoredPositions.emplace_back(e, r->AnchoredPosition());
}

// The event is static and outlives the dialog, so the handler has to be taken off or it would be
// called on a destroyed object.
void LevelCompletedDialog_Full::OnDestroy() {
    AdManager::OnVideoReward.Remove(this, &LevelCompletedDialog_Full::OnVideoReward);
    BaseDialog::OnDestroy();
}

int LevelCompletedDialog_Full::GiftWinNumber() {
    // Wins that showed no results are subtracted so that the gift bar does not advance unseen:
    // with LevelTotal at 8 and two such wins, the result is 7 - 2 = 5. The inner max keeps the
    // upper bound of the clamp from falling below its lower bound when won is negative, which
    // std::clamp does not allow.
    const int won = Storage::LevelTotal.Value() - 1;
    // The win this dialog shows always counts, whatever a damaged count says.
    return won - std::clamp(Storage::WinsWithoutResults.Value(), 0, std::max(won, 0));
}

void LevelCompletedDialog_Full::Initialize(int64_t earnedMain, bool animateSecond, int64_t earnedSecond,
                                           StoredWinnings stored) {
    Logs::I("Earned this round: " + std::to_string(earnedMain));
    // Remembers what the win itself has already put into storage. CompletePhase1 takes these gems
    // off before crediting and HideDialog skips a key that is already counted.
    storedAtWin = stored;
    CurrencyMainEarnedThisRound = earnedMain;
    CurrencySecondEarnedThisRound = earnedSecond;
    AnimateSecondCurrency = animateSecond;

    if (Toggle* toggle = autoEquipToggle.Get()) toggle->SetOn(Storage::AutoEquipSkins.Value(), false);
    Show(currencySecondInnerWrapper, AnimateSecondCurrency);
    if (PlayerShopPreviewPlatform* preview = PlayerShopPreviewPlatform::Instance.Get()) {
        preview->EnableForLevelCompleted();
        preview->ShowIn(previewWindow.Get());
    }

    CompletedLevelNumber = Storage::LevelTotal.Value() - 1;
    // A secret-level entry shows no dialog: the step (or the gift) it would have brought comes
    // with this one instead of being skipped.
    const int giftWin = GiftWinNumber();
    // The step size follows the gift win number and not CompletedLevelNumber, so it stays in line
    // with the slot computed from the same number.
    PROGRESS_PER_LEVEL = ProgressPerLevel(giftWin);
    const int levelsPerGift = 100 / PROGRESS_PER_LEVEL;
    // A counter below 1 (no win counted) still reads as the first slot of a gift.
    // A gift offered over which the game was closed comes again with this win, as the one the
    // bar completes.
    const int slot = Storage::GiftDue.Value() ? levelsPerGift - 1 : MathUtils::Mod(giftWin, levelsPerGift);
    // The bar opens at the state before this win and AnimateProgressSlider adds the step later.
    // With giftWin 7 and 20 percent per win there are five slots, 7 falls on slot 2, and the bar
    // starts at 40 and ends at 60.
    progressBefore = slot * PROGRESS_PER_LEVEL;
    if (Slider* slider = newSkinProgressSlider.Get())
        slider->SetValue(std::clamp(static_cast<float>(progressBefore) / 100, 0.1f, 1.0f), false);
    if (Text* t = newSkinProgressValueText.Get()) t->SetText(std::to_string(progressBefore) + "%");

    // The last slot is the one whose step brings the bar to 100: slot 4 of five starts at 80 and
    // adds 20.
    SkinUnlocked = slot == levelsPerGift - 1;
    Show(skinUnlockedWrapper1, false);

    // Scaled to zero rather than switched off, so that FlyIn only has to scale them up again.
    for (const auto* list : {&animatedElements1, &animatedElements2})
        for (const Ref<SceneObject>& e : *list)
            if (SceneObject* o = e.Get()) o->GetTransform().SetLocalScale({0, 0, 0});
    if (Text* t = currencyMainEarnedText.Get()) t->SetText("0");
    if (Text* t = currencySecondEarnedText.Get()) t->SetText("0");
    for (const Ref<SceneObject>* panel : {&currencyMainUpperPanel, &currencySecondUpperPanel})
        if (SceneObject* o = panel->Get()) o->GetTransform().SetLocalScale({0, 0, 0});
    Show(giftSmokes, false);

    Show(wrapperPhase1, true);
    Show(wrapperPhase2, false);
    Show(buttonPhase2, true);
    Show(buttonCollectGift, false);
    Show(giftProgressWrapper, true);
    Show(giftUnlockedWrapper, false);

    // Both decline buttons start invisible and disabled together. Their labels fade in later, in
    // the same callback that enables the button, so neither can be pressed before it can be seen.
    for (const Ref<Text>* label : {&noThanksButtonText, &giftCollectNotThanksButtonText})
        if (Text* t = label->Get()) t->SetColor({1, 1, 1, 0});
    Enable(noThanksButton, false);
    Enable(giftCollectNoThanksButton, false);

    Show(currencySecondWrapper, AnimateSecondCurrency);

    if (SkinUnlocked) {
        // The skin is chosen now, so the preview, the picture and the unlock all use the same
        // result. With nothing left to unlock the offer is dropped, and the flag stored below
        // becomes false as well, even if a gift was due.
        UnlockedSkinResult = Storage::GetRandomSkinToUnlock();
        if (!UnlockedSkinResult) SkinUnlocked = false;  // every skin is unlocked already
    }
    // Stored until the dialog is left, so a game closed over the offer keeps it.
    if (SkinUnlocked != Storage::GiftDue.Value()) Storage::GiftDue.SetValue(SkinUnlocked);
}

void LevelCompletedDialog_Full::InAnimationStarted() {
    BaseDialog::InAnimationStarted();
    RectTransform* arrow = RectOf(XCoinsArrow.Get());
    if (arrow == nullptr) return;
    // A swing left from an earlier show would fight the new one over the same position, so it is
    // stopped before the arrow is put at the left end.
    CurrentTweens().KillTweensOf(arrow);
    arrow->SetAnchoredPosition({-ARROW_X, arrow->AnchoredPosition().y});
    UiTweens::MoveAnchoredTo(*arrow, {ARROW_X, arrow->AnchoredPosition().y}, ARROW_TIME)
        .Eased(Ease::InOutSine)
        .Repeat(-1, Loop::PingPong);
}

void LevelCompletedDialog_Full::InAnimationEnded() {
    BaseDialog::InAnimationEnded();
    ShowPhase1();
}

void LevelCompletedDialog_Full::OutAnimationEnded() {
    BaseDialog::OutAnimationEnded();
    // The preview was enabled in Initialize and is needed until the dialog has left the screen, so
    // its camera is switched off only after the out animation.
    if (PlayerShopPreviewPlatform* preview = PlayerShopPreviewPlatform::Instance.Get())
        preview->DisableCamera();
}

void LevelCompletedDialog_Full::OnFrame() {
    BaseDialog::OnFrame();
    // The arrow is sampled at intervals instead of every frame, so the shown multiplier can lag
    // slightly behind it. XMoneyClicked therefore evaluates once more.
    if (Time::GameTime() > nextXCoinsArrowCheck) {
        nextXCoinsArrowCheck = Time::GameTime() + ARROW_CHECK_INTERVAL;
        EvaluateArrow();
    }
    if (DeveloperTools::DebugMode && Input::Current().KeyWentDown(Key::Y)) ShowPhase1();
}

void LevelCompletedDialog_Full::EvaluateArrow() {
    const RectTransform* arrow = RectOf(XCoinsArrow.Get());
    const float x = arrow != nullptr ? arrow->AnchoredPosition().x : 0;
    const int m = MultiplierAt(x);
    // The label pop and the vibration happen only on entering another zone. The shrink waits 0.16
    // seconds, longer than the 0.12 seconds of growth, so the two scale tweens do not overlap.
    if (m != TMPXCoinsMultiplier) {
        if (SceneObject* label = ZoneLabel(m, x).Get()) {
            Transform& t = label->GetTransform();
            TransformTweens::ScaleTo(t, 1.2f, 0.12f);
            TransformTweens::ScaleTo(t, 1.0f, 0.2f).Delayed(0.16f);
        }
        VibrationMgr::Vibrate(VibrationType::Selection);
    }
    // Kept as the candidate multiplier; it counts for the payout only once Reward copies it to
    // RealXCoinsMultiplier. The amount on the button follows it, so 50 gems in the 4 zone read as
    // 200.
    TMPXCoinsMultiplier = m;
    if (Text* t = XAmountText.Get()) t->SetText(MathUtils::FormatNumber(CurrencyMainEarnedThisRound * m));
}

// Adds to the sequence a staggered entrance in which each element rises by drop to its home while
// growing from nothing. With home y at 50 and drop 100 it starts at -50. An element that is
// skipped still uses up its stagger slot, because the start time comes from the index.
void LevelCompletedDialog_Full::FlyIn(Sequence& s, const std::vector<Ref<SceneObject>>& elements, float drop,
                                      float stagger) {
    for (size_t i = 0; i < elements.size(); ++i) {
        RectTransform* r = RectOf(elements[i].Get());
        if (r == nullptr) continue;
        Vec2 home = r->AnchoredPosition();
        // The recorded position wins over the current one, which may be displaced if an earlier
        // flight was cut short. Starting from that would let the layout sink a little with each
        // replay.
        for (const auto& [obj, at] : authoredPositions)
            if (obj.Get() == elements[i].Get()) home = at;
        r->SetAnchoredPosition({home.x, home.y - drop});
        r->SetLocalScale({0, 0, 0});
        const float t = static_cast<float>(i) * stagger;
        s.At(t, UiTweens::MoveAnchoredTo(*r, home, 0.5f));
        s.At(t, TransformTweens::ScaleTo(*r, 1.0f, 0.3f));
    }
}

void LevelCompletedDialog_Full::ShowPhase1() {
    Sequence s = CurrentTweens().CreateSequence();
    // The callbacks capture this, so the sequence is tied to the dialog's lifetime. The other
    // sequences here do the same.
    s.LinkTo(*this);
    FlyIn(s, animatedElements1, 100, 0.3f);
    s.At(0.3f, [this] {
        if (Text* t = currencyMainEarnedText.Get())
            StartRoutine(MathUtils::MoneyCounter(0, CurrencyMainEarnedThisRound, *t, 1.0f, "+"));
        if (AnimateSecondCurrency)
            if (Text* t = currencySecondEarnedText.Get())
                StartRoutine(MathUtils::MoneyCounter(0, CurrencySecondEarnedThisRound, *t, 0.7f, "+"));
        Play(FxType::MONEY_COUNTER, 1, 1);
        StartRoutine(VibrationMgr::VibrateContinously(VibrationType::LightImpact, 5, 0.2f, 0));
    });
    s.At(NO_THANKS_DELAY, [this] {
        if (Text* t = noThanksButtonText.Get()) UiTweens::FadeTo(*t, 0.7f, 0.8f);
        Enable(noThanksButton, true);
    });
}

void LevelCompletedDialog_Full::XMoneyClicked() {
    // The order matters: the arrow is stopped first, then read, so the multiplier paid is the one
    // at the place where the arrow visibly stands.
    if (RectTransform* arrow = RectOf(XCoinsArrow.Get())) CurrentTweens().KillTweensOf(arrow);
    EvaluateArrow();
    if (AdManager* ads = AdManager::Instance.Get())
        ads->RewardedAdType = RewardedAdType::LVL_FINISHED_X_MONEY;
    // The reward is granted directly. If the ad event delivers the same type afterwards,
    // phase1Completed turns it away.
    Reward(RewardedAdType::LVL_FINISHED_X_MONEY);
}

void LevelCompletedDialog_Full::NoThanksClicked() {
    if (ButtonBase* b = noThanksButton.Get()) {
        b->ButtonEnabled(false);
        TransformTweens::ScaleTo(b->Object().GetTransform(), 0.0f, 0.2f);
    }
    Enable(buttonPhase1, false);
    CompletePhase1();
}

void LevelCompletedDialog_Full::OnVideoReward() {
    if (const AdManager* ads = AdManager::Instance.Get()) Reward(ads->RewardedAdType);
}

void LevelCompletedDialog_Full::Reward(RewardedAdType type) {
    switch (type) {
        case RewardedAdType::LVL_FINISHED_X_MONEY:
            // Checked before the multiplier is touched, so a late reward can neither replay the
            // sound nor change the amount after the gems have been credited.
            if (phase1Completed) return;
            Play(FxType::DOUBLE_COINS, 1, 1);
            XCoinsAdWatched = true;
            RealXCoinsMultiplier = TMPXCoinsMultiplier;
            CompletePhase1();
            return;
        case RewardedAdType::LVL_FINISHED_CLAIM_GIFT: {
            // Once the dialog is being left the gift is settled, so a second reward or one that
            // arrives after declining unlocks nothing.
            if (leaving || !UnlockedSkinResult) return;
            Skin& skin = *UnlockedSkinResult->skin;
            skin.Unlocked.SetValue(UnlockedSkinResult->id, true);
            // The toggle is read at the moment of collecting, so a change made while the offer is
            // on screen still counts. The skin is unlocked first and selected after that.
            if (const Toggle* toggle = autoEquipToggle.Get(); toggle != nullptr && toggle->IsOn())
                skin.SetSelected(UnlockedSkinResult->id);
            Show(giftCollectNoThanksButton, false);
            Show(buttonCollectGift, false);
            Play(FxType::SHOP_WIN, 1, 1.2f);
            HideDialog();
            return;
        }
        default:
            return;
    }
}

void LevelCompletedDialog_Full::CompletePhase1() {
    // The gems are credited once, whichever button (or reward) came first.
    if (phase1Completed) return;
    phase1Completed = true;
    const int64_t m = RealXCoinsMultiplier;
    const int64_t e = CurrencyMainEarnedThisRound;
    const int64_t s2 = CurrencySecondEarnedThisRound;
    const int64_t xC = e * m;
    const int64_t xS = s2 * m;
    Enable(buttonPhase1, false);
    Enable(noThanksButton, false);
    Show(buttonPhase1, false);
    Show(noThanksButton, false);

    // The win stored the earned gems once already; the balance still ends xC above where it
    // was before the win (a credit may be held at the top).
    const int64_t mainStart = std::max<int64_t>(0, Storage::CurrencyMain() - storedAtWin.gems);
    const int64_t secondStart = AnimateSecondCurrency ? Storage::CurrencySecond()
                                                      : std::max<int64_t>(0, Storage::CurrencySecond() - xS);
    // The balance is written before any animation starts, so closing the game during the sequence
    // loses nothing. With 150 gems stored, 50 of them from this win, and a multiplier of 3, the
    // start is 100 and the new balance 250.
    Storage::SetCurrencyMain(SaturatingAdd(mainStart, xC));
    if (AnimateSecondCurrency) Storage::SetCurrencySecond(SaturatingAdd(secondStart, xS));

    // Decides how many coin icons fly. The amount is mapped from one to five times the earnings
    // onto low to high, so with 10 and 50 a multiplier of 1 gives 10 icons and 5 gives 50. The
    // count never exceeds the amount itself: 4 gems send 4 icons. Zero earnings return early,
    // because the source range would be empty.
    auto coins = [](int64_t earned, int64_t amount, float low, float high) -> int {
        if (earned == 0) return 0;
        const auto mapped =
            static_cast<int64_t>(MathUtils::Map(static_cast<float>(amount), static_cast<float>(earned),
                                                5.0f * static_cast<float>(earned), low, high));
        return static_cast<int>(std::min(mapped, amount));
    };
    const int c = coins(e, xC, 10, 50);
    const int d = coins(s2, xS, 8, 30);

    // Read back from storage instead of reusing the sums, so the counters end on the balance that
    // is really held.
    const int64_t mainEnd = Storage::CurrencyMain();
    const int64_t secondEnd = Storage::CurrencySecond();
    if (Text* t = currencyMainUpperValue.Get()) t->SetText(MathUtils::FormatNumber(mainStart));
    if (Text* t = currencySecondUpperValue.Get()) t->SetText(MathUtils::FormatNumber(secondStart));

    Sequence s = CurrentTweens().CreateSequence();
    s.LinkTo(*this);
    // Without the multiplier the earned texts already show their final values, so they are counted
    // up again only after the reward.
    s.At(0, [this, e, s2, m] {
        if (!XCoinsAdWatched) return;
        if (Text* t = currencyMainEarnedText.Get())
            StartRoutine(MathUtils::MoneyCounter(e, e * m, *t, 0.6f, "+"));
        if (Text* t = currencySecondEarnedText.Get())
            StartRoutine(MathUtils::MoneyCounter(s2, s2 * m, *t, 0.6f, "+"));
    });
    s.At(0.25f, [this, c] {
        if (UICoinsAnimation* a = currencyMainAnimation.Get())
            if (RectTransform* target = RectOf(currencyMainAnimationTarget.Get()))
                a->Animate(*target, c, 400);
    });
    s.At(0.45f, [this, d] {
        if (!AnimateSecondCurrency) return;
        if (UICoinsAnimation* a = currencySecondAnimation.Get())
            if (RectTransform* target = RectOf(currencySecondAnimationTarget.Get()))
                a->Animate(*target, d, 100);
    });
    s.At(0.6f, [this] { ScaleTo(currencyMainUpperPanel, 1, 0.3f); });
    s.At(0.7f, [this] {
        if (AnimateSecondCurrency) ScaleTo(currencySecondUpperPanel, 1, 0.3f);
    });
    s.At(1.1f, [this, mainStart, mainEnd] {
        if (Text* t = currencyMainUpperValue.Get())
            StartRoutine(MathUtils::MoneyCounter(mainStart, mainEnd, *t, 0.8f, ""));
        StartRoutine(VibrationMgr::VibrateContinously(VibrationType::MediumImpact, 6, 0.2f, 0));
    });
    s.At(1.2f, [this, secondStart, secondEnd] {
        if (!AnimateSecondCurrency) return;
        if (Text* t = currencySecondUpperValue.Get())
            StartRoutine(MathUtils::MoneyCounter(secondStart, secondEnd, *t, 0.8f, ""));
    });
    // The remaining steps overlap on purpose: the elements shrink from 1.8, phase 2 replaces them
    // at 2.2, and the balance panels leave shortly after. These callbacks are what starts phase 2,
    // so dropping the sequence would leave the dialog stuck in phase 1.
    s.At(1.8f, [this] { HidePhase1(); });
    s.At(2.2f, [this] { ShowPhase2(); });
    s.At(2.3f, [this] { ScaleTo(currencySecondUpperPanel, 0, 0.2f); });
    s.At(2.4f, [this] { ScaleTo(currencyMainUpperPanel, 0, 0.2f); });
}

void LevelCompletedDialog_Full::HidePhase1() {
    for (size_t i = 0; i < animatedElements1.size(); ++i)
        if (SceneObject* o = animatedElements1[i].Get())
            TransformTweens::ScaleTo(o->GetTransform(), 0.0f, 0.3f).Delayed(static_cast<float>(i) * 0.15f);
}

void LevelCompletedDialog_Full::ShowPhase2() {
    Show(wrapperPhase1, false);
    Show(wrapperPhase2, true);
    Sequence s = CurrentTweens().CreateSequence();
    s.LinkTo(*this);
    FlyIn(s, animatedElements2, 150, 0.3f);
    Play(FxType::PROGRESS_TICK, 0.5f, 1.5f);
    s.At(0.7f, [this] { AnimateProgressSlider(); });
}

void LevelCompletedDialog_Full::AnimateProgressSlider() {
    const int b = progressBefore;
    const int p = PROGRESS_PER_LEVEL;
    const int a = b + p;
    // Fill is mapped from 0..1 onto 0.1..1, so the bar keeps a visible stub at low values: 60
    // percent fills 0.64 and 100 percent fills it completely.
    if (Slider* slider = newSkinProgressSlider.Get())
        UiTweens::ValueTo(*slider, MathUtils::Map(static_cast<float>(a) / 100, 0, 1, 0.1f, 1), 1.5f);
    Sequence s = CurrentTweens().CreateSequence();
    s.LinkTo(*this);
    // Ten ticks a tenth of a second apart raise the text by p / 10 each while the pitch climbs
    // from 1 to 1.9. From 40 with a step of 20 it reads 42, 44 and so on up to 60.
    for (int it = 0; it < 10; ++it) {
        s.At(static_cast<float>(it) * 0.1f, [this, b, p, it] {
            if (Text* t = newSkinProgressValueText.Get())
                t->SetText(std::to_string(b + (it + 1) * (p / 10)) + "%");
            // After the continue click the number still runs to its end, but silently, so the
            // ticks do not sound over the gift reveal or the closing.
            if (!ContinuePhase2AlreadyClicked)
                Play(FxType::PROGRESS_TICK, 1, 1 + 0.1f * static_cast<float>(it));
        });
    }
    if (!SkinUnlocked) return;
    // Timed with the last tick, so the percent text gives way to the gift effects just as it
    // reaches 100.
    s.At(0.9f, [this] {
        Show(skinUnlockedWrapper1, true);
        Play(FxType::GIFT_PROGRESS_COMPLETE, 1, 1);
        Show(newSkinProgressValueText, false);
        Show(giftSmokes, true);
        if (Transform* t = TransformOf(newSkinProgressSlider)) {
            // Each axis draws its own duration, so width and height drift out of step and the
            // wobble looks less mechanical. It repeats without end.
            TransformTweens::ScaleAxisTo(*t, Axis::X, 1.03f, Random::Range(0.3f, 0.6f))
                .Eased(Ease::InOutSine)
                .Repeat(-1, Loop::PingPong);
            TransformTweens::ScaleAxisTo(*t, Axis::Y, 1.03f, Random::Range(0.3f, 0.6f))
                .Eased(Ease::InOutSine)
                .Repeat(-1, Loop::PingPong);
        }
    });
}

void LevelCompletedDialog_Full::ContinuePhase2Clicked() {
    // Set before the branch because it silences the remaining progress ticks on either path.
    ContinuePhase2AlreadyClicked = true;
    if (!SkinUnlocked) {
        HideDialog();
        return;
    }
    // The preview character tries the offered helmet on; the selection stays as it is.
    if (const PlayerShopPreviewPlatform* preview = PlayerShopPreviewPlatform::Instance.Get();
        preview != nullptr && UnlockedSkinResult) {
        if (SkinPreview_ActiveInactive* skin = preview->skinPreviewActiveInactive.Get())
            skin->ForceDisplaySkin(UnlockedSkinResult->id);
    }
    Show(buttonPhase2, false);
    if (ButtonBase* collect = buttonCollectGift.Get()) {
        collect->Object().SetLive(true);
        Transform& t = collect->Object().GetTransform();
        t.SetLocalScale({0, 0, 0});
        TransformTweens::ScaleTo(t, 1.0f, 0.3f);
    }
    Show(giftProgressWrapper, false);
    if (SceneObject* unlocked = giftUnlockedWrapper.Get()) {
        unlocked->SetLive(true);
        unlocked->GetTransform().SetLocalScale({0, 0, 0});
        TransformTweens::ScaleTo(unlocked->GetTransform(), 1.0f, 0.7f).Eased(Ease::OutBack);
    }
    if (Image* image = giftSkinImage.Get(); image != nullptr && UnlockedSkinResult) {
        const auto& sprites = Storage::FindSkinSpritesByType(UnlockedSkinResult->skin->Type());
        const auto id = static_cast<size_t>(UnlockedSkinResult->id);
        // An id without a sprite leaves the image as it is. A negative id becomes a huge value in
        // the cast and fails the same check.
        if (id < sprites.size()) image->SetSprite(sprites[id]);
    }
    Play(FxType::SKIN_UNLOCK_LEVELCOMPLETED, 1, 1.2f);
    // The decline option comes three seconds after the offer, with label and button enabled
    // together as in phase 1.
    CurrentTweens()
        .DelayedCall(
            3,
            [this] {
                if (Text* t = giftCollectNotThanksButtonText.Get()) UiTweens::FadeTo(*t, 0.7f, 0.8f);
                Enable(giftCollectNoThanksButton, true);
            },
            true)
        .LinkTo(*this);
}

void LevelCompletedDialog_Full::CollectGiftClicked() {
    if (AdManager* ads = AdManager::Instance.Get())
        ads->RewardedAdType = RewardedAdType::LVL_FINISHED_CLAIM_GIFT;
    Reward(RewardedAdType::LVL_FINISHED_CLAIM_GIFT);
}

void LevelCompletedDialog_Full::NoThanksGiftClicked() {
    Show(giftCollectNoThanksButton, false);
    Show(buttonCollectGift, false);
    HideDialog();
}

void LevelCompletedDialog_Full::OnAutoEquipButtonClicked(bool on) {
    Storage::AutoEquipSkins.SetValue(on);
}

void LevelCompletedDialog_Full::HideDialog() {
    // Leaving counts the key and loads the next level once, whichever button came first.
    if (leaving) return;
    leaving = true;
    // Taken or declined, the gift is settled.
    if (Storage::GiftDue.Value()) Storage::GiftDue.SetValue(false);
    Enable(buttonPhase2, false);
    Enable(buttonCollectGift, false);
    // The key is added before the threshold is tested, so a third key picked up in this level
    // brings the chests now: 2 stored plus 1 makes 3. A key that the win already stored is not
    // counted again.
    if (const GMgr* mgr = GMgr::Instance.Get();
        mgr != nullptr && mgr->KeyCollectedOnThisLevel() && !storedAtWin.key)
        Storage::SetKeys(Storage::Keys() + 1);
    // At three keys the chests dialog waits in the queue until this one has closed. The keys
    // stay stored until its chests are opened, so closing the game before then loses none.
    if (Storage::Keys() >= ChestsDialog::KEYS_PER_ROUND) {
        if (DialogMgr* dialogs = DialogMgr::Instance.Get()) {
            if (ChestsDialog* chests = dialogs->Create<ChestsDialog>()) {
                chests->Initialize();
                chests->RequestShow();
            }
        }
    }
    Sequence s = CurrentTweens().CreateSequence();
    s.LinkTo(*this);
    // Loading begins while the dialog still covers the screen; the ad check and the hide follow
    // 0.3 seconds later.
    s.At(0, [] {
        if (LevelMgr* loader = LevelMgr::Instance.Get()) loader->LoadNextLevel();
    });
    s.At(0.3f, [this] {
        if (AppMgr* app = AppMgr::Instance.Get()) app->CheckInterstitialAd();
        Hide(false);
    });
}
