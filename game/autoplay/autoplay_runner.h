#pragma once
// Headless autoplay: plays the levels without a person. Once a level has settled it presses the
// start area and drags across the screen like a player, through the same input path (scripted
// pointer input into Input), steered by AutoplayPilot. After each finished level it reports one
// line,
//
//     level <n> <won|lost> gems=<g> balloons=<b> box=<factor> seconds=<s>
//
// and leaves the level the way the player would: what a player does on the interface goes
// through an AutoplayFlow, so the interface can replace the runner's own stand-in.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/autoplay/autoplay_pilot.h"
#include "game/core/interface_hooks.h"
#include "platform/scene/component.h"

class InputScript;

/// What the player does on the interface around a level.
class AutoplayFlow {
  public:
    virtual ~AutoplayFlow() = default;
    /// The start area of a loaded level was pressed.
    virtual void StartLevel() = 0;
    /// The level's result dialog was left (a won level goes on, a lost one is played again).
    virtual void LeaveLevel(bool won) = 0;
};

/// Until the interface exists: the runner itself does what the start area and the result
/// dialogs' buttons would (GMgr.BeginLevel; the next load on a win, the same level again on a
/// failure). This is the runner's doing, not the game's.
class RunnerFlow : public AutoplayFlow {
  public:
    void StartLevel() override;
    void LeaveLevel(bool won) override;
};

/// One finished level as the runner saw it.
struct AutoplayResult {
    int level = 0;  // the level number the player sees (LevelTotal + 1 when it started)
    bool won = false;
    int64_t gems = 0;
    int balloons = 0;
    float box = 0;  // the multiplier applied: the finish box or the prize room, 0 for none
    float seconds = 0;
    std::string Line() const;
};

class AutoplayRunner : public Component, public LevelDialogs {
  public:
    /// Drives pointer input through script (the engine's input source), stops after levels
    /// finished levels (0: never), reports each line to report. The flow defaults to the
    /// runner's own.
    AutoplayRunner(InputScript& script, int levels, std::function<void(const std::string&)> report);

    void UseFlow(std::unique_ptr<AutoplayFlow> flow);

    /// Every level asked for has finished, or a level never ended (then the run stops there).
    bool Done() const { return gaveUp || (levels > 0 && static_cast<int>(results.size()) >= levels); }
    bool AllWon() const;
    const std::vector<AutoplayResult>& Results() const { return results; }

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

    // Stands in for the result dialogs while no interface has installed its own: the dialog
    // "opens" here and the runner leaves it.
    void ShowLevelCompleted(int64_t gems, bool secondCurrency, int64_t secondAmount) override;
    void ShowLevelFailed() override;

  private:
    enum class Stage { Loading, Settling, Playing, Ended, Leaving };
    void OnLevelLoaded();
    void OnBeforeLevelLoaded();
    void OnLevelWin();
    void OnLevelFail();
    void Finish(int64_t gems);
    void Steer();
    void Press(float x);
    void Release();

    InputScript* script;
    int levels;
    std::function<void(const std::string&)> report;
    std::unique_ptr<AutoplayFlow> flow;
    AutoplayPilot pilot;
    std::vector<AutoplayResult> results;
    AutoplayResult current;
    Stage stage = Stage::Loading;
    bool pending = false;  // an ended level not yet reported
    bool pressed = false;
    bool regrab = false;
    float pointerX = 0;
    double waitUntil = 0;
    double startedAt = 0;
    double nextPlan = 0;
    // UPFLOAT_AUTOPLAY_TRACE set: the plan is written to the debug log as it is made.
    bool trace = false;
    bool gaveUp = false;
};
