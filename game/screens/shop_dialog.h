#pragma once
// The skin shop: pages of helmet skins in a snapping pager, each page with its own price. The
// buy button pays the page's price for a roll over the page's locked skins; the roll plays for
// about two seconds and reveals the skin won, which is then selected. Unlocked skins are
// selected by tapping them. A preview character on its own platform wears the selection and
// dances while the shop is open, and every 15 minutes the shop offers 350 free gems.
//
// The roll's result is decided and stored (payment, unlock and selection together) when the
// price is paid (skin_purchase.h); until the reveal the shop keeps showing the skin won as
// locked and the selection as it was, so the player sees the roll as before, and a player who
// quits during the roll keeps the skin.

#include <optional>
#include <string>
#include <vector>

#include "game/core/scene_singleton.h"
#include "game/data/skin.h"
#include "game/ui/base_dialog.h"
#include "platform/tween/tween.h"

class ButtonBase;
class Button;
class Image;
class PoseMachine;
class RectTransform;
class ShopDialog;
class Camera;
class CameraWindow;
class SnapPager;
class Text;
class UICoinsAnimation;

/// A button's two looks (affordable and not) and its price label in several texts.
class ColorButton : public Component {
  public:
    Ref<SceneObject> wrapperActive;
    Ref<SceneObject> wrapperInactive;
    std::vector<Ref<Text>> texts;

    void ToggleActive(bool active);
    void SetText(const std::string& text);
};

/// One skin of a shop page.
class ShopSkinButton : public Component {
  public:
    Ref<SceneObject> iconWrapper;
    Ref<Image> icon;
    Ref<Image> selectedFrame;
    Ref<Image> rollFrame;
    Ref<Image> padlock;
    int ButtonSkinIndex = 0;

    /// Finds its dialog among its parents and its touch button on its own object, and binds the
    /// button's click to OnButtonClick.
    void OnCreate() override;
    void OnButtonClick();
    void SetSelected(bool selected);
    void SetLocked(bool locked);
    void SetRollFrame(bool on);
    /// The selected frame on exactly when this is the selection the shop shows; the padlock on
    /// and the icon hidden exactly when the shop shows it locked.
    void Refresh();
    /// Whether the store holds this skin as unlocked.
    bool IsUnlocked() const;
    void OnForceDisableByGroup() { SetSelected(false); }

    Skin* skin = nullptr;
    ShopDialog* Dialog() const { return shopDialog.Get(); }
    Button* TouchButton() const { return button.Get(); }

  private:
    Ref<ShopDialog> shopDialog;
    Ref<Button> button;
};

/// A page of the shop: its skins are the ShopSkinButtons under buttonsParent, ids from
/// StartIndex on.
class ShopPage : public Component {
  public:
    SkinType skinType = SkinType::PLAYER_HELMET;
    Ref<SceneObject> buttonsParent;
    std::vector<Ref<ShopSkinButton>> buttons;
    Skin* skin = nullptr;
    std::string PageName;
    /// Gems for one roll on this page.
    int Cost = 0;
    /// Skin id of the page's first button.
    int StartIndex = 0;

    /// Finds the category and the buttons; button i gets id StartIndex + i and its icon.
    void Initialize();
};

class ShopDialog : public BaseDialog {
  public:
    /// Seconds of game time between roll steps.
    static constexpr float ROLL_STEP_TIME = 0.135f;
    /// After the last step: the buy button takes presses again, then the result shows.
    static constexpr float ROLL_BUTTON_BACK = 0.3f;
    static constexpr float ROLL_REVEAL = 0.5f;
    static constexpr int EXTRA_GEMS = 350;
    /// Minutes between two offers of the free gems.
    static constexpr int EXTRA_GEMS_MINUTES = 15;

    std::vector<Ref<ShopPage>> shopPages;
    Ref<ShopPage> currentPage;
    Ref<Text> title;
    Ref<SnapPager> pager;
    Ref<SceneObject> unlockButton;
    Ref<ButtonBase> unlockButtonBase;
    /// Seconds of game time.
    float dialogInitTime = 0;
    int TargetStartingPage = 0;
    Ref<Text> coinsText;
    Ref<ColorButton> unlockButtonColor;
    Ref<UICoinsAnimation> uiGemsAnimation;
    /// Where the free gems land (a rect).
    Ref<SceneObject> uiGemsAnimationTarget;
    Ref<SceneObject> extraGemsButton;
    /// Where the preview character shows (optional): its camera is the preview platform's.
    Ref<CameraWindow> previewWindow;

    void Initialize();
    void OnSkinButtonClicked(ShopSkinButton& button);
    /// The buy button.
    void UnlockSkinClicked();
    void SelectRollButton(int index);
    void RefreshCoins();
    void FadeMoneyError();
    /// The free-gems button.
    void GetExtraGemsClicked();
    /// The close button.
    void ContinueClicked();
    int GetCostOnCurrentPage() const;
    void OnScrollPageChanged(int page);
    void RefreshBuyButton();
    void RefreshButtons();
    void OnVideoReward();

    /// What the shop shows: a skin won in a roll still playing shows as locked, and the
    /// selection as it was before that roll (or as the player changed it since).
    bool ShowsUnlocked(const ShopSkinButton& button) const;
    int ShownSelected(const Skin& skin) const;
    /// Whether a roll's result waits for its reveal.
    bool RollPending() const { return !unrevealed.empty(); }
    /// The last roll's sequence (for tests).
    const Sequence& RollSequence() const { return rollSequence; }

  protected:
    void OnAwake() override;
    void InAnimationEnded() override;
    void OutAnimationEnded() override;

  public:
    void OnDestroy() override;

  private:
    void Reveal(Skin& skin, int id);
    std::vector<ShopSkinButton*> PageButtons(const ShopPage& page) const;

    struct Unrevealed {
        Skin* skin;
        int id;
    };
    std::vector<Unrevealed> unrevealed;
    std::optional<int> shownSelection;
    Sequence rollSequence;
};

/// On the preview character: shows the child model of the selected skin id.
class SkinPreview_ActiveInactive : public Component {
  public:
    SkinType skinType = SkinType::PLAYER_HELMET;
    Skin* skin = nullptr;

    void OnCreate() override;
    void OnReady() override;
    void OnDestroy() override;
    void RefreshSkin();
    /// Shows the model of index without changing the selection.
    void ForceDisplaySkin(int index);
};

/// The preview character's platform and camera, shown for the shop and the results dialog.
class PlayerShopPreviewPlatform : public SceneSingleton<PlayerShopPreviewPlatform> {
  public:
    Ref<PoseMachine> animator;
    Ref<SceneObject> cam;
    Ref<SkinPreview_ActiveInactive> skinPreviewActiveInactive;

    /// The character dances.
    void OnReady() override;
    /// The camera on, and the helmet shown the selected one again (a gift shown before it was
    /// collected and then declined must not stay on the preview).
    void EnableForShop();
    void EnableForLevelCompleted();
    void DisableCamera();
    /// The preview camera (on its object, which is active while the preview shows), or null.
    Camera* PreviewCamera() const;
    /// Points window at the preview camera.
    void ShowIn(CameraWindow* window) const;
    void PlayRandomAnimation() {}
};
