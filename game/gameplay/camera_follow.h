#pragma once
// The camera trails the character at a fixed offset, closing a fraction of the gap every physics
// step, plus an extra offset that gameplay pushes (a spiked-pole hit pulls it back). Every level
// load clears the extra offset and snaps the camera into place.

#include "platform/core/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

class CameraFollow : public Component {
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

    /// Subscribes to GMgr.OnLevelLoaded.
    void OnCreate() override;
    void OnDestroy() override;
    /// Moves smoothSpeed of the way towards the desired position, frozen axes kept.
    void OnStep() override;

    /// Puts the camera at the desired position at once, frozen axes included.
    void LerpImmediately();

  private:
    /// Clears extraOffset and snaps into place.
    void OnLevelLoaded();
    Vec3 Desired() const;
};
