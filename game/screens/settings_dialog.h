#pragma once
// The settings dialog: the sound and vibration switches, links to the studio's pages, and a
// hidden toggle for developer mode at the next start-up.

#include <string>
#include <vector>

#include "game/ui/base_dialog.h"
#include "platform/core/vec.h"

class Image;

class SettingsDialog : public BaseDialog {
  public:
    static constexpr Rgba ICON_ACTIVE{1, 1, 1, 1};
    static constexpr Rgba ICON_INACTIVE{1, 1, 1, 0.55f};
    /// Canvas units the rows rise by as they come in.
    static constexpr float ROWS_RISE = 200;

    /// A switch's tile when on and when off: an off switch is plainly off, dark and grey.
    static constexpr Rgba SWITCH_ON{0.2f, 0.55f, 0.95f, 1};
    static constexpr Rgba SWITCH_OFF{0.3f, 0.32f, 0.4f, 1};

    Ref<Image> soundIcon;
    Ref<Image> vibrationIcon;
    /// Optional: the switches' tiles, coloured with the state, and each icon's sprites for on and
    /// off (names in the shared atlas; empty: the icon keeps its sprite).
    Ref<Image> soundSwitch;
    Ref<Image> vibrationSwitch;
    std::string soundOnSprite, soundOffSprite, vibrationOnSprite, vibrationOffSprite;
    /// The rows that fly in, one after the other.
    std::vector<Ref<SceneObject>> objectsToScale;
    /// Authored: the download page of the studio's web site (its own address, not the home page).
    std::string downloadPageUrl;

    /// The icons show the current switches.
    void Initialize();
    /// Stores the switch in the player's store and in GameSettings, and shows it on its icon and
    /// tile.
    void SetSound(bool enabled);
    void SetVibration(bool enabled);
    void ToggleSound();
    void ToggleVibration();

    void Settings_PrivacyPolicyClicked();
    void LikeUsOnFBClicked();
    void LikeUsOnIGClicked();
    void OpenTalvorWebsite();
    /// Flips the stored developer-mode switch, turns the debug log on or off with it and says so.
    void ToggleDeveloperModeSetByUser();
    /// The close button.
    void CloseClicked() { Hide(false); }

    bool ShowDialogBackground() override { return false; }

  protected:
    void OnAwake() override;
    void InAnimationStarted() override;

  private:
    static void ShowSwitch(Image* icon, Image* tile, const std::string& sprite, bool on);
};
