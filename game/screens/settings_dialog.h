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
    static constexpr Rgba ICON_INACTIVE{1, 1, 1, 0.2f};
    /// Canvas units the rows rise by as they come in.
    static constexpr float ROWS_RISE = 200;

    Ref<Image> soundIcon;
    Ref<Image> vibrationIcon;
    /// The rows that fly in, one after the other.
    std::vector<Ref<SceneObject>> objectsToScale;
    /// Authored: the download page of the studio's web site (its own address, not the home page).
    std::string downloadPageUrl;

    /// The icons show the current switches.
    void Initialize();
    /// Stores the switch in the player's store and in GameSettings, and colours its icon.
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
};
