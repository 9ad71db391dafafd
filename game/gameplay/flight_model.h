#pragma once
// How the character moves, in one place: the game's PlayerController steps it with these rules
// and the autoplay predicts flights with the same ones, the way a game and its client-side
// predictor share one movement code. Every number of the motion lives here.
//
// One physics step: sideways by the drag (a share of the screen's width, so one drag across the
// whole screen crosses the whole lane at any window size), clamped to the lane; on the ground
// forward at the ground speed and pressed down a little; in the air forward at the air speed and
// vertically at the lift speed x the take-off ramp x the big-fall multiplier, never above the
// level's ceiling.

#include <limits>

#include "platform/core/vec.h"

namespace FlightModel {

/// The fixed pull down, units per second: the vertical speed with no balloons.
inline constexpr float GRAVITY = -15;
/// On the ground the character is pressed down this fast so it keeps touching it.
inline constexpr float GROUND_PRESS_SPEED = 2;

/// The climb never gets faster than this (units per second): the lift beyond what it takes to
/// float gives less and less climb as the cluster grows, so a cluster multiplied to hundreds
/// climbs briskly but not out of the level. Sinking is not limited.
inline constexpr float CLIMB_MOST = 5;

/// The take-off ramp: after every take-off the vertical factor runs from RAMP_FROM to RAMP_TO
/// over RAMP_SECONDS, out-quad (a character without enough lift first rises a little).
inline constexpr float RAMP_FROM = -0.3f, RAMP_TO = 1, RAMP_SECONDS = 1.3f;

/// A jump pad throws the character this far up, and on by its ground speed, over this long
/// (out-quad), on top of its own motion.
inline constexpr float THROW_UP = 20, THROW_SECONDS = 1;

/// A big-fall trigger raises the vertical factor from 1 to this over this long (out-quad).
inline constexpr float BIG_FALL_MULTIPLIER = 2, BIG_FALL_SECONDS = 1.5f;

/// A speed trigger raises the air speed to this over this long (linear).
inline constexpr float BOOSTED_SPEED_IN_AIR = 45, BOOST_SECONDS = 3.5f;

/// No ceiling.
inline constexpr float NO_CEILING = std::numeric_limits<float>::infinity();

/// The vertical speed in the air for this many balloons, before the take-off ramp and the
/// big-fall multiplier: lift per balloon x count - 15, the climb eased towards CLIMB_MOST
/// (about equal to the plain sum for small climbs: 1 unit a second becomes 0.91).
float LiftSpeed(float balloonLift, int balloonCount);

/// The out-quad ease every motion of the character uses (0..1 to 0..1).
float Ease(float progress);
/// The take-off ramp's factor after this share (0..1) of its time.
float RampAt(float progress);
/// The share of its time the ramp has run when its factor is ramp (the inverse of RampAt).
float RampProgress(float ramp);

/// What one step of the character's motion depends on.
struct State {
    Vec3 position{};
    bool grounded = true;
    int balloons = 0;
    float balloonLift = 0;
    /// The take-off ramp's factor (fallingAcceleration) and the big-fall multiplier.
    float ramp = 1;
    float fallMultiplier = 1;
    float groundSpeed = 0;
    float airSpeed = 0;
    /// Half-width of the lane.
    float halfWidth = 0;
    /// The highest the character's feet go (the level's ceiling).
    float ceiling = NO_CEILING;
};

/// The steering: the drag of one step as a share of the screen's width (pixels dragged /
/// screen width) times the gain (lane units per screen width per second of step time) times
/// the step. The lane is then clamped.
float SteerDistance(float dragShare, float gain, float dt);

/// The vertical speed of the character in state s (0 on the ground: the press down is apart).
float VerticalSpeed(const State& s);

/// Where one step of dt seconds with this drag share takes the character.
Vec3 Step(const State& s, float dragShare, float gain, float dt);

}  // namespace FlightModel
