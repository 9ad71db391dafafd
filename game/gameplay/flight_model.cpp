/*
 * Computes character motion as pure functions with no stored state, so equal inputs give equal
 * steps. Step combines steering with either the ground press or VerticalSpeed, which scales
 * LiftSpeed by the two factors in State.
 */
#include "game/gameplay/flight_model.h"

#include <algorithm>
#include <cmath>

namespace FlightModel {

float LiftSpeed(float balloonLift, int balloonCount) {
    const float plain = balloonLift * static_cast<float>(balloonCount) + GRAVITY;
    if (plain <= 0) return plain;
    // Leaves zero at the slope of the plain sum and flattens towards CLIMB_MOST: a plain 5 becomes
    // about 3.16.
    return CLIMB_MOST * (1 - std::exp(-plain / CLIMB_MOST));
}

float Ease(float progress) {
    const float u = std::clamp(progress, 0.0f, 1.0f);
    return 1 - (1 - u) * (1 - u);
}

float RampAt(float progress) {
    return RAMP_FROM + (RAMP_TO - RAMP_FROM) * Ease(progress);
}

float RampProgress(float ramp) {
    const float eased = std::clamp((ramp - RAMP_FROM) / (RAMP_TO - RAMP_FROM), 0.0f, 1.0f);
    // Undoes Ease: a ramp of 0.675 gives eased 0.75, hence progress 0.5.
    return 1 - std::sqrt(1 - eased);
}

float SteerDistance(float dragShare, float gain, float dt) {
    return dragShare * gain * dt;
}

float VerticalSpeed(const State& s) {
    if (s.grounded) return 0;
    // A negative ramp flips the direction: lift -5 at ramp -0.3 rises at 1.5.
    return LiftSpeed(s.balloonLift, s.balloons) * s.ramp * s.fallMultiplier;
}

Vec3 Step(const State& s, float dragShare, float gain, float dt) {
    Vec3 next = s.position;
    next.x = std::clamp(s.position.x + SteerDistance(dragShare, gain, dt), -s.halfWidth, s.halfWidth);
    if (s.grounded) {
        next.z = s.position.z + s.groundSpeed * dt;
        next.y = s.position.y - GROUND_PRESS_SPEED * dt;
    } else {
        next.z = s.position.z + s.airSpeed * dt;
        next.y = s.position.y + VerticalSpeed(s) * dt;
    }
    // A character already above the ceiling (thrown there) comes down to it, not through it.
    next.y = std::min(next.y, s.ceiling);
    return next;
}

}  // namespace FlightModel
