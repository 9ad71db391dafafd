#pragma once
// Headless autoplay: plays the levels without a person. Once a level has settled it puts a
// finger down where the level is started and drags across the screen like a player, through the
// same input path (scripted pointer input into Input), steered in one of the play styles
// (game/autoplay/play_styles.h; AutoplayPilot unless told). Once the level has ended and
// everything its end opened has been left, it reports one line,
//
//     level <n> <won|lost> gems=<g> balloons=<b> box=<factor> seconds=<s> credited=<c>[ key=<0|1>]
//
// where credited is every gem the level's win and the dialogs after it put on the balance (the
// win stores the earned gems once, a claim at the results dialog what its multiplier adds, the
// chests what they hold), and key, on a
// level that shows its key, whether the character took it. What a player does
// on the interface around a level goes through an AutoplayFlow: InterfaceFlow taps the real
// buttons; RunnerFlow, the runner's own stand-in, serves a scene with no interface.
//
// A run that stops progressing (no level ends within STUCK_AFTER seconds) stops with a fault.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/autoplay/autoplay_pilot.h"
#include "game/autoplay/play_styles.h"
#include "game/core/interface_seam.h"
#include "platform/core/vec.h"
#include "platform/scene/component.h"

class AutoplayRunner;
class InputScript;

/// What the dialogs after a level showed and credited, as a flow saw it.
struct LevelExit {
    /// The gems the level earned, as the results dialog showed them; none seen yet.
    std::optional<int64_t> gems;
    /// Gems the win and the dialogs put on the balance.
    int64_t credited = 0;
};

/// What the player does on the interface around a level.
class AutoplayFlow {
  public:
    /// A player looks at a dialog this long (seconds of real time) before the first tap on it.
    static constexpr double LOOK_AT_DIALOG = 0.5;

    virtual ~AutoplayFlow() = default;
    /// The runner has been made (its scene is loaded); the flow may install what it needs.
    virtual void Attach(AutoplayRunner&) {}
    /// A loaded, settled level can be started now: nothing of the interface is in the way.
    virtual bool CanStart() const = 0;
    /// Where the finger goes down to start the level (screen pixels); it steers from there.
    virtual Vec2 StartPoint() const;
    /// The finger went down at StartPoint.
    virtual void StartLevel() = 0;
    /// The level ended; from now on until the next level starts, Leave runs every frame.
    virtual void LevelEnded(bool won) = 0;
    /// One frame of leaving what the level's end opened; now is real time.
    virtual void Leave(double now, LevelExit& exit) = 0;
    /// What the flow is waiting for, for the message of a stuck run.
    virtual std::string Describe() const { return {}; }
    /// Why the flow cannot go on at all; empty while it can.
    virtual std::string Fault() const { return {}; }
};

/// For a scene with no interface: the runner itself stands in for the result dialogs (it
/// installs itself as LevelDialogs unless something else is) and does what their buttons would
/// (GMgr.BeginLevel; the next load on a win, the same level again on a failure). This is the
/// runner's doing, not the game's.
class RunnerFlow : public AutoplayFlow, public LevelDialogs {
  public:
    void Attach(AutoplayRunner& runner) override;
    bool CanStart() const override { return true; }
    void StartLevel() override;
    void LevelEnded(bool won) override;
    void Leave(double now, LevelExit& exit) override;
    std::string Describe() const override;

    /// Counts the gems the win stored as credited: no dialog adds any.
    void ShowLevelCompleted(int64_t gems, bool secondCurrency, int64_t secondAmount,
                            StoredWinnings stored) override;
    void ShowLevelFailed() override;

  private:
    bool shown = false;
    bool won = false;
    bool left = false;
    std::optional<int64_t> gems;
    int64_t storedGems = 0;
    double shownAt = -1;
};

/// One finished level as the runner saw it.
struct AutoplayResult {
    int level = 0;  // the level number the player sees (LevelTotal + 1 when it started)
    bool won = false;
    int64_t gems = 0;
    int balloons = 0;
    float box = 0;  // the multiplier applied: the finish box or the prize room, 0 for none
    float seconds = 0;
    int64_t credited = 0;
    /// The level showed its key: whether the character took it; none on a level without one.
    std::optional<bool> key;
    std::string Line() const;
};

/// Fills result's won, box, balloons, seconds (game time since startedAt) and key from the
/// level as it ends (in its win or fail event); gems and credited are left as they are.
void ReadEndedLevel(AutoplayResult& result, bool won, double startedAt);

class AutoplayRunner : public Component {
  public:
    /// No level ending for this long (seconds of game time, or of real time should game time
    /// stand still) stops the run.
    static constexpr double STUCK_AFTER = 300;

    /// Drives pointer input through script (the engine's input source), stops after levels
    /// finished levels (0: never), reports each line to report. Without a flow it picks one as
    /// it is made: InterfaceFlow when the scene has the interface, else RunnerFlow.
    AutoplayRunner(InputScript& script, int levels, std::function<void(const std::string&)> report,
                   std::unique_ptr<AutoplayFlow> flow = nullptr);

    /// Plays in style from now on (the pilot until told); the noisy hand's wobble and how long
    /// the player looks at a level before starting it are drawn from seed.
    void UseStyle(PlayStyle style, uint64_t seed);
    PlayStyle Style() const { return style; }

    AutoplayFlow* Flow() const { return flow.get(); }
    InputScript& Script() const { return *script; }

    /// Every level asked for has finished, or the run is stuck.
    bool Done() const { return Stuck() || (levels > 0 && static_cast<int>(results.size()) >= levels); }
    bool AllWon() const;
    /// Why the run stopped before its levels were done; empty while it runs or once done.
    const std::string& Fault() const { return fault; }
    bool Stuck() const { return !fault.empty(); }
    const std::vector<AutoplayResult>& Results() const { return results; }

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

  private:
    enum class Stage { Loading, Settling, Starting, Playing, Ended };
    void OnLevelLoaded();
    void OnBeforeLevelLoaded();
    void OnLevelBegin();
    void OnLevelWin();
    void OnLevelFail();
    void LevelEnded(bool won);
    void Finish();
    void Watch(double now);
    void Steer();
    float PilotX(const std::vector<CourseFeature>& course, const PilotView& view);
    void Press(float x);
    void Release();
    std::string Describe() const;

    InputScript* script;
    int levels;
    std::function<void(const std::string&)> report;
    std::unique_ptr<AutoplayFlow> flow;
    AutoplayPilot pilot;
    PlayStyle style = PlayStyle::Pilot;
    NaiveSteering greedy{NaiveSteering::Taste::MostBalloons};
    NaiveSteering steady{NaiveSteering::Taste::NearStart};
    HumanHand hand{0};
    std::mt19937_64 patience{0};
    std::vector<AutoplayResult> results;
    AutoplayResult current;
    LevelExit exit;
    Stage stage = Stage::Loading;
    bool pending = false;  // an ended level not yet reported
    bool pressed = false;
    float pointerX = 0;
    float pointerY = 0;
    double waitUntil = 0;
    double startedAt = 0;
    double nextPlan = 0;
    // The last progress (the run's start, a level's end): game and real time.
    double progressGame = 0;
    double progressReal = 0;
    std::string fault;
    // UPFLOAT_AUTOPLAY_TRACE set: the plan is written to the debug log as it is made.
    bool trace = false;
};
