#pragma once
// Autoplay through the real interface: a level is started by pressing the HUD's press area, and
// every dialog a level's end opens is left through its buttons, by taps at the buttons' screen
// rects through the same scripted pointer input that steers. A tap is made only when the button
// is what a finger at its centre would touch (the dialog has come in, nothing covers it), and a
// player's moment apart from the last one.
//
//   results   claim when the sweeping arrow is over the chosen zone, then continue; a helmet
//             offered at the end of the gift bar is collected
//   failed    try again
//   chests    open closed chests while keys are left; take the three extra keys when offered,
//             then the dialog closes by itself
//
// Every gem credited is counted from what the dialogs themselves show: the results dialog's earned
// gems times the multiplier it applied (the win stored them once, the claim adds the rest), and
// each opened chest of gems.

#include <string>
#include <vector>

#include "game/autoplay/autoplay_runner.h"
#include "platform/core/lifetime.h"

class BaseDialog;
class ButtonBase;
class ChestButton;
class ChestsDialog;
class LevelCompletedDialog_Full;
class LevelFailedDialog;
class SceneObject;

class InterfaceFlow : public AutoplayFlow {
  public:
    /// What the player picks where the dialogs offer a choice.
    struct Choices {
        /// The arrow zone to claim at: 2, 3, 4 or 5 (anything else counts as 5).
        int claimAt = 5;
        /// Collect a helmet offered at the end of the gift bar (else decline it).
        bool collectGift = true;
        /// Take the chests dialog's three extra keys (else decline them).
        bool moreKeys = true;
    };

    explicit InterfaceFlow(InputScript& script);
    InterfaceFlow(InputScript& script, Choices choices);

    /// The main scene's interface is there: the HUD and the dialog manager.
    static bool SceneHasInterface();

    bool CanStart() const override;
    Vec2 StartPoint() const override;
    void StartLevel() override {}
    void LevelEnded(bool won) override;
    void Leave(double now, LevelExit& exit) override;
    std::string Describe() const override;
    std::string Fault() const override;

  private:
    bool Tap(const ButtonBase* button, double now);
    bool Tappable(const SceneObject* target) const;
    void Results(LevelCompletedDialog_Full& d, double now, LevelExit& exit);
    void Failed(LevelFailedDialog& d, double now);
    void Chests(ChestsDialog& d, double now, LevelExit& exit);

    InputScript* script;
    Choices choices;
    // The dialog being looked at, since when (real time), and the next moment a tap may come.
    Ref<BaseDialog> looking;
    double lookingSince = 0;
    double nextTap = 0;
    // Credits already counted: the results dialog claimed or declined, the chests opened.
    Ref<LevelCompletedDialog_Full> counted;
    std::vector<Ref<ChestButton>> openedChests;
    float lastArrowX = 0;
    bool arrowSeen = false;
    double phase2Since = -1;
    std::string waitingFor;
    std::string noWayOut;
};
