#pragma once
// The character: moved by the game itself one physics step at a time (forward at a fixed speed,
// sideways by the player's drag, vertically by the lift of its balloons), its animation
// parameters, and its reactions to spiked poles and jump pads.
//
// BalloonCount is the only link from the cluster to the motion (FlightModel). The ceiling is the
// centre of the level's highest finish box, found at every load, so a cluster that climbs for
// good still ends in a box. The character meets a volume with both its capsule and its trigger:
// jump pads count the colliders inside and launch once as the character comes in.

#include <utility>
#include <vector>

#include "game/core/scene_singleton.h"
#include "game/gameplay/flight_model.h"
#include "game/gameplay/ground_checker.h"
#include "platform/anim/pose_machine.h"
#include "platform/core/vec.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/tween.h"

class PlayerController : public SceneSingleton<PlayerController> {
  public:
    PlayerController();

    /// The ground sensor of the character (authored).
    Ref<::GroundChecker> GroundChecker;
    /// The character model's animation; its object is the model, a child of the character.
    Ref<PoseMachine> Animator;
    /// The character's body, looked up at creation.
    Ref<RigidBody> rb;
    /// Forward speed on the ground, units per second; also the forward distance of a jump-pad
    /// launch (authored).
    float ForwardSpeed = 0;
    /// Forward speed in the air, units per second; DefaultSpeedInAir again at every level load.
    float ForwardSpeedInAir = 0;
    float DefaultSpeedInAir = 0;
    /// Half-width of the lane: x stays within -ClampingWidth .. +ClampingWidth (authored).
    float ClampingWidth = 0;
    static constexpr float defaultGravity = FlightModel::GRAVITY;
    /// The vertical base speed in the air, units per second, recomputed every step.
    float activeGravity = 0;
    /// Ramps from -0.3 to 1 after each take-off.
    float fallingAcceleration = 0;
    /// 1 unless a big fall raises it.
    float fallingSpeedMultiplier = 0;
    /// False until the level begins; movement and landing effects run only while true.
    bool MovementEnabled = false;
    /// The latest drag position, screen pixels (z = 0).
    Vec3 touchPos{};
    /// The touch position seen by the previous physics step, screen pixels (z = 0).
    Vec3 prevTouchPos{};
    /// Steering gain: lane units sideways per screen width of drag per second of step time
    /// (authored; the drag counts in shares of the screen's width, not in pixels).
    float SpeedMultiplier = 0;
    /// The highest the character's feet go: the centre of the finish's top box, so a climb of
    /// any speed ends in a box. Set at every level load; no ceiling in a level without boxes.
    float Ceiling = FlightModel::NO_CEILING;

    /// Registers the instance, looks up the body and subscribes to the ground and level events.
    void OnCreate() override;
    void OnDestroy() override;
    /// The movement: drag, clamp, forward and vertical speed, then the balloon waypoint.
    void OnStep() override;
    /// Spiked poles (while the game runs) and jump pads (always). The character meets a pad
    /// with its body and with its trigger volume: it is launched once as it comes in.
    void OnVolumeEnter(Collider& other) override;
    void OnVolumeExit(Collider& other) override;

    /// Movement off, velocities zero, body kinematic.
    void StopMovement();

    /// The vertical speed in the air for this many balloons, before the take-off ramp and the
    /// big-fall multiplier (FlightModel::LiftSpeed).
    static float LiftSpeed(float balloonLift, int balloonCount);
    /// What the next step of the movement starts from.
    FlightModel::State MotionState() const;

  private:
    void OnGrounded();
    void OnLeavingGround();
    void OnLevelLoaded();
    /// The character, its body and its motion back at the origin, where every level starts.
    void PlaceAtStart();
    /// The balloons' waypoint above the character.
    void PlaceWaypoint();
    float CeilingOfLevel() const;
    void OnStart();
    void OnLevelFinished();
    void OnLevelWin();

    /// The take-off ramp of fallingAcceleration; restarted at every take-off.
    Tween fallingRamp;
    /// The jump pads the character is inside, with how many of its colliders are.
    std::vector<std::pair<Ref<SceneObject>, int>> padsInside;
};
