#pragma once
// The dialog after every won level, in two phases. Phase 1 shows the gems earned and an arrow
// sweeping over seven multiplier zones (x2 x3 x4 x5 x4 x3 x2): the claim button credits the
// gems times the zone under the arrow, the decline button (after 4 s) credits them once; coins
// fly into the balance, which counts up. Phase 2 fills the bar towards a free helmet: 20 % per
// won level for the first ten, 10 % after; at 100 % a random locked skin is offered. Leaving
// counts a key found in the level and loads the next level.
//
// A won level's gems and key are in the store before the dialog opens (GMgr stores them with the
// win): the dialog is told so, credits only what the multiplier adds and leaves the key alone.

#include <cstdint>
#include <optional>
#include <vector>

#include "game/core/interface_seam.h"
#include "game/data/skin.h"
#include "game/ui/base_dialog.h"
#include "platform/tween/tween.h"

class ButtonBase;
class CameraWindow;
class Image;
class RectTransform;
class Slider;
class Text;
class Toggle;
class UICoinsAnimation;
enum class RewardedAdType;

class LevelCompletedDialog_Full : public BaseDialog {
  public:
    /// Arrow sweep: from -ARROW_X to ARROW_X and back, ARROW_TIME seconds each way.
    static constexpr float ARROW_X = 360;
    static constexpr float ARROW_TIME = 0.7f;
    /// The arrow's zone is evaluated this often (seconds of game time).
    static constexpr float ARROW_CHECK_INTERVAL = 0.1f;
    /// Seconds before the decline buttons of phase 1 may be used.
    static constexpr float NO_THANKS_DELAY = 4;

    bool AnimateSecondCurrency = false;
    Ref<Text> newSkinProgressValueText;
    Ref<Slider> newSkinProgressSlider;
    int PROGRESS_PER_LEVEL = 20;
    Ref<SceneObject> skinUnlockedWrapper1;
    bool SkinUnlocked = false;
    int CompletedLevelNumber = 0;
    Ref<UICoinsAnimation> currencyMainAnimation, currencySecondAnimation;
    Ref<Text> currencyMainEarnedText, currencySecondEarnedText;
    std::vector<Ref<SceneObject>> animatedElements1, animatedElements2;
    /// Where the flying coins land (rect objects).
    Ref<SceneObject> currencyMainAnimationTarget, currencySecondAnimationTarget;
    Ref<ButtonBase> buttonPhase1;
    Ref<ButtonBase> buttonPhase2;
    Ref<ButtonBase> noThanksButton;
    Ref<ButtonBase> giftCollectNoThanksButton;
    Ref<Text> noThanksButtonText, giftCollectNotThanksButtonText;
    Ref<Text> XAmountText;
    Ref<SceneObject> wrapperPhase1, wrapperPhase2;
    Ref<SceneObject> currencyMainUpperPanel, currencySecondUpperPanel;
    Ref<Text> currencyMainUpperValue, currencySecondUpperValue;
    Ref<SceneObject> giftProgressWrapper, giftUnlockedWrapper;
    Ref<ButtonBase> buttonCollectGift;
    std::optional<Skin::SkinResult> UnlockedSkinResult;
    Ref<SceneObject> giftSmokes;
    int64_t CurrencyMainEarnedThisRound = 0;
    int64_t CurrencySecondEarnedThisRound = 0;
    int TMPXCoinsMultiplier = 1;
    int RealXCoinsMultiplier = 1;
    bool XCoinsAdWatched = false;
    Ref<SceneObject> XCoinsArrow;
    Ref<SceneObject> currencySecondWrapper, currencySecondInnerWrapper;
    Ref<SceneObject> leftX2, leftX3, leftX4, X5, rightX4, rightX3, rightX2;
    Ref<Toggle> autoEquipToggle;
    float nextXCoinsArrowCheck = 0;
    /// The offered helmet's image in the gift view (optional).
    Ref<Image> giftSkinImage;
    /// Where the preview character shows (optional): the gift view shows it wearing the offer.
    Ref<CameraWindow> previewWindow;
    bool ContinuePhase2AlreadyClicked = false;

    /// Prepares the dialog; called once, after creation and before RequestShow. stored is what
    /// the win put in the store already (nothing for a dialog opened without a win).
    void Initialize(int64_t currencyMainEarnedThisRound, bool animateSecondCurrency,
                    int64_t currencySecondEarnedThisRound, StoredWinnings stored = {});
    /// What the win had stored when the dialog opened.
    const StoredWinnings& StoredAtWin() const { return storedAtWin; }

    // Button handlers.
    void XMoneyClicked();
    void NoThanksClicked();
    void ContinuePhase2Clicked();
    void CollectGiftClicked();
    void NoThanksGiftClicked();
    void OnAutoEquipButtonClicked(bool on);

    // Phase steps.
    void ShowPhase1();
    void CompletePhase1();
    void HidePhase1();
    void ShowPhase2();
    void HideDialog();

    /// The reward handler: acts on LVL_FINISHED_X_MONEY and LVL_FINISHED_CLAIM_GIFT.
    void OnVideoReward();

    /// The multiplier of the zone at an arrow's local x.
    static int MultiplierAt(float x);
    /// Gift progress per win, in percent, for the zero-based number of the win on the gift bar.
    static int ProgressPerLevel(int completedLevelNumber);
    /// The zero-based number on the gift bar of the win that LevelTotal has just counted: the
    /// wins that showed no results dialog take no step of the bar.
    static int GiftWinNumber();

    void OnFrame() override;
    void OnDestroy() override;

  protected:
    void OnAwake() override;
    void InAnimationStarted() override;
    void InAnimationEnded() override;
    void OutAnimationEnded() override;
    float AnimationOutTime() override { return 0.01f; }

  private:
    void EvaluateArrow();
    void Reward(RewardedAdType type);
    void AnimateProgressSlider();
    /// Elements fly in from below their authored places: element i at i * stagger.
    void FlyIn(Sequence& s, const std::vector<Ref<SceneObject>>& elements, float drop, float stagger);
    Ref<SceneObject> ZoneLabel(int multiplier, float x) const;

    StoredWinnings storedAtWin;
    int progressBefore = 0;
    bool phase1Completed = false;
    bool leaving = false;
    // Where animated elements were authored, so a replay of phase 1 starts from there again.
    std::vector<std::pair<Ref<SceneObject>, Vec2>> authoredPositions;
};
