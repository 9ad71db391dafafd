#pragma once
// The autoplay's steering: it looks at the course ahead the way a player reads the screen and
// decides where the character should be across the lane. A plan is searched over the choices
// that change the flight (which gate of a row, whether to take a group of loose balloons, a
// prize room or the secret trigger), by playing the lift model forward for each (a beam of the
// most promising flights); the steering then keeps the character inside the chosen gates and
// out of poles, fans, jump pads and the groups it passes by.

#include <map>
#include <memory>
#include <vector>

#include "game/autoplay/course_scan.h"

/// The character as the pilot sees it (read from the game every frame).
struct PilotView {
    Vec3 position{};
    int balloons = 0;
    float lift = 0;  // BalloonLift
    bool grounded = true;
    float ramp = 1;            // fallingAcceleration
    float fallMultiplier = 1;  // fallingSpeedMultiplier
    float airSpeed = 14;       // ForwardSpeedInAir
    float groundSpeed = 8;     // ForwardSpeed
    float halfWidth = 4.5f;    // ClampingWidth
    float gameTime = 0;
};

/// A stretch of the course where the character must be inside (or keep out of) an x range.
struct PilotCommit {
    float zmin = 0, zmax = 0;
    float xmin = 0, xmax = 0;
    bool must = true;
    bool soft = false;
};

/// The outcome the plan expects.
struct PilotOutlook {
    bool wins = false;
    bool secret = false;
    float factor = 0;
    float endZ = 0, endY = 0;
    int endBalloons = 0;
};

class AutoplayPilot {
  public:
    /// Searches a plan for the rest of the course from the character's state.
    void Plan(const std::vector<CourseFeature>& course, const PilotView& view);
    /// The x the character should head for now (within the lane).
    float SteerX(const std::vector<CourseFeature>& course, const PilotView& view);

    const std::vector<PilotCommit>& Commits() const { return commits; }
    const PilotOutlook& Outlook() const { return outlook; }

    /// Where a moving pole will be after seconds, from where it is and where it was a frame ago.
    static float PoleXAfter(float x, float previousX, float width, float seconds);

  private:
    std::vector<PilotCommit> commits;
    PilotOutlook outlook;
    // The x of each moving pole in the last frame.
    std::map<const void*, float> lastPoleX;
};
