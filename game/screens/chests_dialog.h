#pragma once
// The chests dialog: three keys open three of its chests, each holding gems or, in one chest
// when a locked skin exists, a skin. Once the keys are spent the player is offered three more
// once per dialog; once those are spent too, the dialog closes by itself.

#include <array>
#include <vector>

#include "game/data/skin.h"
#include "game/ui/base_dialog.h"
#include "platform/tween/tween.h"

class ButtonBase;
class ChestsDialog;
class Image;
class ParticleEffect;
class RectTransform;
class Text;
class UICoinsAnimation;

class ChestButton : public Component {
  public:
    bool Activated = false;
    Ref<SceneObject> wrapperClosed;
    Ref<SceneObject> wrapperOpenedGems;
    Ref<SceneObject> wrapperOpenedSkin;
    Ref<Image> skinImage;
    /// The closed chest's picture: the one that shakes.
    Ref<Image> closedChest;
    Ref<UICoinsAnimation> uiGemsAnimation;
    Ref<Text> gemsCountText;
    Ref<ButtonBase> button;
    Ref<SceneObject> glow;
    int GemsCount = 0;
    bool HasSkin = false;
    Skin* skin = nullptr;
    int skinIdToUnlock = 0;
    Ref<ParticleEffect> psDots;
    Ref<ParticleEffect> psAura;

    /// Finds its dialog among its parents.
    void OnCreate() override;
    void OnDestroy() override;
    /// Closed look, and the idle shake after a random first delay.
    void Initialize();
    /// Bound to the chest's button: opens it with a key, or says there is none.
    void OnButtonClick();
    ChestsDialog* Dialog() const { return chestsDialog.Get(); }

  private:
    Ref<ChestsDialog> chestsDialog;
    Sequence seq;
};

/// A tappable bubble holding a key, placed by authored data: a tap flies it to the HUD's key
/// panel and adds a key to the player's store.
class KeyBubble : public Component {
  public:
    Ref<Image> bubble;
    Ref<Image> key;
    Ref<ButtonBase> button;

    /// Binds its button's click to OnButtonClicked.
    void OnCreate() override;
    /// The key's idle shake, without a first delay.
    void OnReady() override;
    void OnDestroy() override;
    void OnButtonClicked();

  private:
    Sequence idle;
    Sequence fly;
};

class ChestsDialog : public BaseDialog {
  public:
    static constexpr std::array<int, 6> GEMS_COUNTS{10, 30, 50, 100, 250, 500};
    static constexpr int KEYS_PER_ROUND = 3;

    std::vector<Ref<SceneObject>> keys;
    Ref<Image> skinImage;
    Ref<SceneObject> skinPanel;
    Ref<Text> diamondsCountText;
    /// Where flying gems land (a rect).
    Ref<SceneObject> diamondsAnimationTarget;
    std::vector<Ref<ChestButton>> chestButtons;
    Ref<SceneObject> chestButtonsParent;
    Ref<SceneObject> buyMoreKeysButton;
    Ref<SceneObject> buyMoreKeysNoThanksButton;
    bool BuyMoreKeysUsed = false;
    int KeysLeft = 0;

    void Initialize();
    void OnChestButtonClicked(ChestButton& button);
    void SetKeyCount(int count);
    void RefreshKeysLeft() { SetKeyCount(KeysLeft); }
    void ShowBuyMoreKeysButtons();
    /// Bound to buyMoreKeysButton.
    void BuyMoreKeysClicked();
    /// Bound to buyMoreKeysNoThanksButton: the dialog closes.
    void NoThanksClicked() { Hide(false); }
    void OnVideoReward();

    /// Gem icons a chest of gems flies: gems mapped from 10..100 onto 10..29, not clamped.
    static int FlyingGems(int gems);

  protected:
    void OnAwake() override;
    void InAnimationStarted() override;

  private:
    /// Stored keys this round's chests still spend: each chest opened with one takes it from the
    /// store with its prize, so a game closed mid-round keeps the unopened keys.
    int storedKeysToSpend = 0;

  public:
    void OnDestroy() override;

  private:
    Sequence showButtonsSequence;
    Sequence keysSequence;
};
