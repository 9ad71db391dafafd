#pragma once
// Autoplay through the real interface: the result dialogs open as for a player (UIMgr makes
// them), the runner hears of them, and when it leaves a level its finger taps the dialogs'
// buttons: claim at wherever the arrow is, continue, collect a helmet that is offered; try
// again after a lost level. The level's start is the runner's own press on the start area.

#include <memory>

#include "game/autoplay/autoplay_runner.h"
#include "game/core/interface_hooks.h"
#include "platform/scene/component.h"

class BaseDialog;
class InputScript;

class AutoplayDialogTaps : public Component, public LevelDialogs {
  public:
    /// Seconds of game time between two taps, and how long phase 2's bar is watched.
    static constexpr double TAP_SPACING = 0.3;
    static constexpr double WATCH_PROGRESS = 2.4;

    AutoplayDialogTaps(InputScript& script, AutoplayRunner& runner);

    /// Leaves the dialog that is up (or comes up) through its buttons.
    void Leave() { leaving = true; }
    bool Leaving() const { return leaving; }

    void ShowLevelCompleted(int64_t gems, bool secondCurrency, int64_t secondAmount) override;
    void ShowLevelFailed() override;

    /// Takes over the level dialogs from UIMgr (which it calls on).
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

  private:
    /// A tap at the centre of the named element under the dialog; false when it is not there.
    bool Tap(BaseDialog& dialog, const char* name);

    InputScript* script;
    Ref<AutoplayRunner> runner;
    LevelDialogs* interfaceDialogs = nullptr;
    bool leaving = false;
    double nextTap = 0;
    double phase2Since = -1;
};

/// The flow the runner uses with the interface: the start area is the runner's own press, and
/// leaving a level goes through the dialogs' buttons.
class InterfaceAutoplayFlow : public AutoplayFlow {
  public:
    explicit InterfaceAutoplayFlow(AutoplayDialogTaps& taps) : taps(&taps) {}
    void StartLevel() override {}
    void LeaveLevel(bool won) override;

  private:
    Ref<AutoplayDialogTaps> taps;
};

/// Puts the taps beside the runner and hands the runner the interface's flow.
void UseInterfaceForAutoplay(AutoplayRunner& runner, InputScript& script);
