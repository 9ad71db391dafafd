#pragma once
// The camera trails the character at a fixed offset, closing a fraction of the gap every physics
// step, plus an extra offset that gameplay pushes (a spiked-pole hit pulls it back). Every level
// load clears the extra offset and snaps the camera into place.
//
// With frameCluster on, one more term joins the desired position: a pull-out away from the
// character along the offset (so the character keeps its place in the picture), as far as the
// balloons where they are and the character's bounds need (the cluster under the HUD's band, the
// camera clear of the balloons it would fly into, the character inside the frame), plus a share
// of the character's vertical speed; and a lead along y that makes up for the smoothing's lag in
// a steady climb. The pull-out is itself smoothed: it grows quickly and shrinks slowly.

#include <utility>
#include <vector>

#include "game/core/interface_seam.h"
#include "platform/core/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

class Camera;

class CameraFollow : public Component, public CameraPush {
  public:
    /// What the camera follows: the character (authored). Without one the camera stays put.
    Ref<SceneObject> target;
    /// Fraction of the remaining distance covered per physics step, used clamped to 0..1.
    float smoothSpeed = 0.1f;
    /// Camera position relative to the target (authored).
    Vec3 offset{};
    /// Additional offset; (0, 0, 0) after every level load.
    Vec3 extraOffset{};
    /// Scale of extraOffset.
    float ExtraOffsetMultiplier = 1;
    /// Axes on which the camera does not move (authored).
    bool freezeX = false;
    bool freezeY = false;
    bool freezeZ = false;

    /// Frames the cluster (BalloonController::Instance's connected balloons and its main
    /// balloon) and the target's bounds through the camera on this object (authored; off, the
    /// plain rule). Needs a perspective Camera on the object.
    bool frameCluster = false;
    /// The target's bounds relative to its position, in world units (authored).
    Vec3 targetMin{-0.6f, 0, -0.6f};
    Vec3 targetMax{0.6f, 2.2f, 0.6f};
    /// Share of the screen's height at the top kept clear of the cluster: during a level (the
    /// HUD's row) and from a level load until the level begins (the level strip too), 0..0.45.
    float hudBand = 0;
    float hudBandBeforeBegin = 0;
    /// Share of the screen's height at the bottom and of its width at each side that the
    /// framed bounds keep clear of, 0..0.45.
    float frameMargin = 0.04f;
    /// Least distance along the view from the camera to a balloon's surface, in units.
    float clusterClearance = 3;
    /// Pull-out in units per unit/s of the target's vertical speed (smoothed).
    float climbPullOut = 0;
    /// Largest pull-out, in units.
    float maxPullOut = 40;
    /// Fraction of its gap the pull-out closes per step while it grows / while it shrinks.
    float pullOutRise = 0.3f;
    float pullOutFall = 0.03f;
    /// Leads the desired y by the target's vertical speed times the smoothing's steady lag, so a
    /// steady climb or fall keeps the framing (authored; off by default).
    bool leadClimb = false;
    /// A target moving faster than this (units/s) in one step was placed, not moved: it counts
    /// as still for the speed the camera reads.
    static constexpr float TELEPORT_SPEED = 120;

    /// Subscribes to GMgr.OnLevelLoaded and GMgr.OnLevelBegin and takes gameplay's camera pushes.
    void OnCreate() override;
    void AddExtraOffset(Vec3 delta) override { extraOffset = extraOffset + delta; }
    void OnDestroy() override;
    /// Moves smoothSpeed of the way towards the desired position, frozen axes kept.
    void OnStep() override;

    /// Puts the camera at the desired position at once, frozen axes included; the pull-out
    /// jumps to what the frame needs now and the target counts as still.
    void LerpImmediately();

    /// The framing term in the desired position now (the pull-out along -forward plus the
    /// climb's lead); zero with frameCluster off.
    Vec3 FramingOffset() const;
    /// The pull-out the cluster and the target need this moment from the desired position
    /// without it, before smoothing and the climb's share, clamped to 0..maxPullOut.
    float NeededPullOut() const;
    /// The unit direction the pull-out moves the camera: along offset, away from the target
    /// (backwards along the view when offset is zero or does not lie behind the camera).
    Vec3 PullDirection() const;
    /// The target's vertical speed as the camera reads it (smoothed), units/s.
    float ClimbSpeed() const { return climbSpeed; }

  private:
    /// Clears extraOffset and snaps into place.
    void OnLevelLoaded();
    void OnLevelBegin();
    /// target + offset + extraOffset x ExtraOffsetMultiplier, plus the climb's lead.
    Vec3 Base() const;
    Vec3 Desired() const;
    float Lead() const;
    const Camera* Lens() const;
    /// Reads the target's vertical speed from its move since the last step.
    void TrackTarget();

    float pullOut = 0;
    // The balloons in view space; kept between steps so its storage is reused.
    mutable std::vector<std::pair<Vec3, float>> spheres;
    float climbSpeed = 0;
    Vec3 lastTarget{};
    bool tracking = false;
    bool begun = false;
};
