#pragma once
// The seam between the game's rules and what shows them. The rules (the game core, the course
// and the character, the pools and the settings switches) sit on lower floors than the interface
// (ui, screens) and the camera, so they never include them: each asks through one of the small
// interfaces below, and the object that answers installs itself as it is made. Until one is
// installed (or once its object is destroyed) the call is skipped, as the game skips every
// missing object.
//
//   asked by             interface            installed by
//   game manager         LevelDialogs         the HUD (the autoplay's runner when there is none)
//   level loader, areas  LoadTransition       the screen load transition
//   game manager         InLevelGemCounter    the HUD
//   gem pickup (a key)   InLevelKeyPanel      the HUD's key panel
//   character            OpenDialogs          the dialog manager
//   character            CameraPush           the camera that follows the character
//   menu pool's items    MenuPoolTargets      the HUD
//   settings switches    SettingsDialogOpener the settings dialog's own code, as the program starts

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/core/lifetime.h"
#include "platform/core/run_state.h"
#include "platform/core/vec.h"

class Canvas;
class RectTransform;

/// What a won level had put in the store by the time its results dialog opens: the gems it
/// earned (once over; a claim adds only what its multiplier adds) and its key. Empty for a
/// dialog opened with nothing stored (the developer key).
struct StoredWinnings {
    int64_t gems = 0;
    bool key = false;
};

/// The dialog manager's side: LevelCompletedDialog_Full and LevelFailedDialog.
class LevelDialogs {
  public:
    virtual ~LevelDialogs() = default;
    /// Creates a LevelCompletedDialog_Full, calls its Initialize(gems, secondCurrency,
    /// secondAmount), tells it what the win stored already and requests it to be shown.
    virtual void ShowLevelCompleted(int64_t gems, bool secondCurrency, int64_t secondAmount,
                                    StoredWinnings stored) = 0;
    /// Creates a LevelFailedDialog and requests it to be shown.
    virtual void ShowLevelFailed() = 0;
};

/// ScreenLoadTransition: the overlay that covers the screen while a level loads.
class LoadTransition {
  public:
    virtual ~LoadTransition() = default;
    /// Fades the overlay in (over 0.3 s).
    virtual void Show() = 0;
    /// Fades the overlay out (over 0.15 s).
    virtual void Hide() = 0;
};

/// UIMgr's currencyDuringGameText.
class InLevelGemCounter {
  public:
    virtual ~InLevelGemCounter() = default;
    virtual void SetCurrencyDuringGame(std::string_view text) = 0;
};

/// UIMgr.duringBattleKeyPanel's side: the key panel shown during a level. While none is
/// installed the key pickup skips the panel and still counts the key.
class InLevelKeyPanel {
  public:
    virtual ~InLevelKeyPanel() = default;
    /// Pops in the key image at the panel's current count and plays the panel's sound.
    virtual void Animate() = 0;
    /// Shows this many keys.
    virtual void SetKeyCount(int count) = 0;
};

/// DialogMgr's side: whether a dialog is open. While none is installed no dialog counts as open.
class OpenDialogs {
  public:
    virtual ~OpenDialogs() = default;
    /// DialogMgr.AreThereActiveDialogs: true while any dialog is shown or waiting.
    virtual bool AreThereActiveDialogs() const = 0;
};

/// CameraFollow's side: a push of the camera's extra offset. While none is installed the camera
/// is not pushed.
class CameraPush {
  public:
    virtual ~CameraPush() = default;
    /// Adds delta to the camera's extraOffset.
    virtual void AddExtraOffset(Vec3 delta) = 0;
};

/// UIMgr's side for the menu pool's items: HudCanvas is UIMgr.MainCanvas, GemCounterRect the
/// rect of UIMgr.GemCountImage. Without one the items stay at the scene root and the gem icon
/// flies nowhere; both still go back to the pool.
class MenuPoolTargets {
  public:
    virtual ~MenuPoolTargets() = default;
    virtual Canvas* HudCanvas() const = 0;
    virtual RectTransform* GemCounterRect() const = 0;
};

/// How the settings switches open their dialog (GameSettings.OpenSettingsDialog). The settings
/// dialog's code sets it once as the program starts, so it holds wherever that dialog can exist;
/// while it is unset the call does nothing. It outlives every engine: it names code, not objects.
struct SettingsDialogOpener {
    SettingsDialogOpener() = delete;
    /// A SettingsDialog through the dialog manager, initialised and requested to show; nothing
    /// without a manager or a template.
    static inline void (*open)() = nullptr;
};

/// The one installed implementation of an interface I, tied to the lifetime of the object that
/// installed it. Forgotten when an engine starts or ends.
template <class I>
class InterfaceHook {
  public:
    InterfaceHook() = delete;

    /// Installs impl until owner is destroyed (or another is installed).
    static void Install(I& impl, const Lifetime& owner) {
        (void)reset;  // named here so that every hook that is used registers its reset
        current = &impl;
        life = owner.LifeToken();
    }
    /// Uninstalls impl if it is the installed one.
    static void Uninstall(const I& impl) {
        if (current == &impl) Clear();
    }
    /// The installed implementation, or nullptr when none is installed or its owner is gone.
    static I* Get() { return life && life->alive ? current : nullptr; }
    static void Clear() {
        current = nullptr;
        life.reset();
    }

  private:
    static inline I* current = nullptr;
    static inline std::shared_ptr<const LifeState> life;
    static inline const bool reset = RunState::AtReset([] { Clear(); });
};
