#pragma once
// How the autoplay plays a level: the pilot's careful planning, or one of the ways a person
// plays. Every style ends in the same thing, an x across the lane the runner drags the finger
// towards through the real input path; only how that x is chosen differs.
//
// - pilot:  AutoplayPilot, the planner.
// - greedy: whatever comes first: a gem (or the key) within reach, or at each gate row the gate
//           that leaves the most balloons. Keeps the figure off the poles it sees close ahead,
//           nothing more (no height, fans or balloons considered).
// - steady: at each gate row the gate that leaves the count nearest the level's starting count;
//           holds its line between rows. Keeps off poles as greedy does.
// - noisy:  the pilot's wanted x as it was a reaction time ago, with a wobble in the drag.
// - still:  taps to start and then does nothing at all.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/autoplay/autoplay_pilot.h"
#include "game/autoplay/course_scan.h"

enum class PlayStyle { Pilot, Greedy, Steady, Noisy, Still };

/// The style a name stands for ("pilot", "greedy", "steady", "noisy", "still"); none for any
/// other text (the names are matched exactly).
std::optional<PlayStyle> PlayStyleNamed(std::string_view name);
/// The name of style, as PlayStyleNamed takes it.
const char* PlayStyleName(PlayStyle style);
/// Every style's name, comma-separated in the order above, for messages and help.
std::string PlayStyleNames();

/// The balloons a cluster of count holds after gate (a Gate feature) as the game applies it: a
/// multiplying gate adds Value times the count, adding adds Value, subtracting takes Value away
/// (not below 0).
long long GateResult(const CourseFeature& gate, long long count);

/// The greedy and the steady player: they read the gate rows ahead off the screen and steer for
/// the gate whose result they like, keeping the figure off the poles close ahead, and nothing more.
class NaiveSteering {
  public:
    enum class Taste { MostBalloons, NearStart };
    explicit NaiveSteering(Taste taste) : taste(taste) {}

    /// Forgets the last level: the next SteerX takes its count as the level's starting count.
    void NewLevel() { startCount.reset(); }
    /// The x the character should head for now (within the lane).
    float SteerX(const std::vector<CourseFeature>& course, const PilotView& view);
    /// The level's starting count, once the first SteerX of the level has seen it.
    std::optional<int> StartCount() const { return startCount; }

    /// A gate row is chosen once it is this close ahead (units along z): about what a screen
    /// shows.
    static constexpr float GATE_LOOKAHEAD = 45;
    /// A gem before the next row is gone for (by the greedy player) once it is this close ahead,
    /// at the character's height and within reach of the finger.
    static constexpr float GEM_LOOKAHEAD = 25;
    /// A pole this close ahead that would meet the character is steered around, to the side
    /// the player wanted to be on (as a person keeps the figure off a pole he sees coming; a
    /// moving one where it is now).
    static constexpr float POLE_LOOKAHEAD = 20;

  private:
    /// What the player wants before looking at the poles.
    float Want(const std::vector<CourseFeature>& course, const PilotView& view);
    /// want moved off the poles ahead.
    static float KeepOffPoles(const std::vector<CourseFeature>& course, const PilotView& view, float want);
    /// The character's volume around its feet, and the room a player leaves a pole.
    static constexpr float BODY_HALF = 0.8f, BODY_ABOVE = 2.2f, BODY_BELOW = 0.2f, POLE_ROOM = 0.4f;

    Taste taste;
    std::optional<int> startCount;
};

/// A person's hand on the pilot's steering: the finger heads for the pilot's wanted x as it was
/// REACTION seconds ago, and wobbles around it (a slow random drift, seeded, so a run repeats).
class HumanHand {
  public:
    static constexpr float REACTION = 0.25f;
    /// The wobble's spread (units across the lane, one standard deviation) and how long it
    /// takes to drift (seconds).
    static constexpr float WOBBLE = 0.35f;
    static constexpr float WOBBLE_TIME = 0.4f;

    explicit HumanHand(uint64_t seed);
    /// Forgets what the pilot wanted in the last level.
    void NewLevel();
    /// The x the hand heads for at game time now, the pilot wanting wanted now and the character
    /// at current: the pilot's x of REACTION seconds ago (current until the hand has seen that
    /// far back), plus the wobble. A time that goes back forgets what was seen after it.
    float Follow(float now, float wanted, float current);

  private:
    double Uniform();
    uint64_t state;
    std::deque<std::pair<float, float>> wanted;  // game time, the pilot's x
    float wobble = 0;
    float last = -1;
};
