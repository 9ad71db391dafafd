#pragma once
// The autoplay's steering: it looks at the course ahead the way a player reads the screen and
// decides where the character should be across the lane. A plan is searched over the choices
// that change the flight (which gate of a row, whether to take a group of loose balloons, a
// prize room or the secret trigger), by playing the lift model forward for each (a beam of the
// most promising flights); the steering then keeps the character inside the chosen gates and
// out of poles, fans, jump pads and the groups it passes by.
//
// Plan flies FlightModel forward in 0.1 s steps, keeping a beam of 48 flights (a third reaching
// for a prize room or secret ahead), and keeps the best ending: a win, then the secret, then the
// higher box, less for every gate met at its edge, balloons popped, a gate out of the finger's
// reach (PilotView::dragSpeed) or a block met well below its top. When no flight wins, a wider
// search over five heights runs beside it. ClimbBias learns the climb the character makes beyond
// the model; PassPole turns a moving pole into one branch per side the character can keep, with
// what the pole would still pop (PoppedShare) taken off. Replanned every 0.25 s; SteerX turns the
// plan into an x across the lane.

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
    float ceiling = 1e9f;      // Ceiling
    float gameTime = 0;
    /// How fast the finger moves the character across the lane, units per second.
    float dragSpeed = 12;
    /// The balloons as they float around the character: the span of their centres, relative
    /// to the character's position (what a player sees of the cluster).
    Vec3 clusterLow{-2.6f, 7.2f, -7.5f}, clusterHigh{2.6f, 12.7f, -1.8f};
};

/// A stretch of the course where the character must be inside (or keep out of) an x range.
struct PilotCommit {
    float zmin = 0, zmax = 0;
    float xmin = 0, xmax = 0;
    bool must = true;
    bool soft = false;
    /// A keep-out that gives way to a gate or pickup the character must be in meanwhile.
    bool yields = false;
    /// A side of a pole: the character waits at its edge nearest to what comes next.
    bool side = false;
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
    /// How much faster (units per second) the character has been seen to climb than the lift
    /// model says, over the steady stretches between plans (a push the body keeps from a
    /// contact); the flights are played with it.
    float ClimbBias() const { return climbBias; }
    /// Where the character will be after one step of dt seconds from view, by the same motion
    /// the plan's flights make (x as it is: the steering is apart).
    static Vec3 PredictStep(const PilotView& view, float dt);
    /// Forgets what was seen of the last level.
    void NewLevel();
    /// The x the character should head for now (within the lane).
    float SteerX(const std::vector<CourseFeature>& course, const PilotView& view);

    const std::vector<PilotCommit>& Commits() const { return commits; }
    const PilotOutlook& Outlook() const { return outlook; }

    /// Where a moving pole will be after seconds, from where it is and where it was a frame ago.
    static float PoleXAfter(float x, float previousX, float width, float seconds);

    /// How the character gets past a pole (moving or still) that reaches its height or its
    /// cluster's.
    struct PolePass {
        /// The pole reaches the character's height or its cluster's at all, ahead of now.
        bool meets = false;
        /// Left of bodyLeftMax or right of bodyRightMin the character keeps off the pole while
        /// it goes by (touching the pole fails the level); no bound while it has gone by.
        float bodyLeftMax = 1e9f, bodyRightMin = -1e9f;
        /// The cluster meets the pole's height, and the pole's x ranges over sweepMin..sweepMax
        /// while the cluster goes by.
        bool cluster = false;
        float sweepMin = 1e9f, sweepMax = -1e9f;
        /// The z range of the character over which that holds.
        float zmin = 0, zmax = 0;
    };
    /// Where the pole whose sweep is described by x, previousX and width (its box the pole's
    /// own at its depth; width 0 for a still pole) will be while a character reaching
    /// z = box.min.z in seconds at speed, at height y, and its cluster go by.
    static PolePass PassPole(const CourseBox& box, float x, float previousX, float width, float seconds,
                             float speed, float y, const PilotView& view);
    /// The share of a cluster of radius radius (centred on the character) that a pole sweeping
    /// the line distance away pops, for a pole and balloon of reach together.
    static float PoppedShare(float radius, float reach, float distance);

  private:
    std::vector<PilotCommit> commits;
    PilotOutlook outlook;
    // The x of each moving pole in the last frame.
    std::map<const void*, float> lastPoleX;
    // The climb seen beyond the model, and the state at the last plan it is measured from.
    void Observe(const PilotView& view);
    float climbBias = 0;
    struct Seen {
        bool steady = false;
        float time = 0, y = 0, modelSpeed = 0;
        int balloons = 0;
    } seen;
};
