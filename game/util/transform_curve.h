#pragma once
// Arcing moves: a transform travels a quadratic Bezier curve to a target, its progress along
// the path shaped by an animation curve. The caller starts the routine on a component of its own.

#include "platform/core/vec.h"
#include "platform/routine/routine.h"
#include "platform/tween/animation_curve.h"

class Transform;

class TransformCurve {
  public:
    /// Moves t's world position from where it is when the routine starts, past the control
    /// point cPoint, to targetPos (world coordinates) over duration seconds of game time.
    /// progress = curve(elapsed / duration) is not clamped, so a curve that leaves 0..1
    /// overshoots along the extended path. The frame after elapsed reaches duration snaps to
    /// targetPos exactly and ends the routine; a duration of 0 (or NaN) snaps at once. The curve is
    /// copied. If t's object is destroyed first, the routine ends without touching it.
    static Routine Curve(Transform& t, Vec3 cPoint, Vec3 targetPos, float duration,
                         const AnimationCurve& curve);
};
