#pragma once
// Tweens of a transform's position, rotation and scale. Each is bound to the transform's scene
// object (it ends silently once the object is destroyed) and has the transform as its target,
// so TweenEngine::KillTweensOf(&transform) stops them. Without an engine argument they run on
// the running engine's tweens.
//
//   TransformTweens::LocalMoveAxisTo(arrow, Axis::X, 360, 0.7f).Eased(Ease::InOutSine).Repeat(-1,
//   Loop::PingPong);

#include <cstdint>

#include "platform/core/vec.h"
#include "platform/tween/tween_engine.h"

class Transform;

enum class Axis : uint8_t { X, Y, Z };

/// Shortest: a quaternion tween, the short way round (a turn to -4 degrees from 356 is 8
/// degrees). AsAngles: the Euler angles themselves are tweened, so -360 is one full turn.
enum class TurnPath : uint8_t { Shortest, AsAngles };

class TransformTweens {
  public:
    /// World position.
    static Tween MoveTo(Transform& t, Vec3 position, float duration, TweenEngine& engine = CurrentTweens());
    static Tween LocalMoveTo(Transform& t, Vec3 position, float duration,
                             TweenEngine& engine = CurrentTweens());
    /// One axis of the world position; the other two are left to whatever else moves them.
    static Tween MoveAxisTo(Transform& t, Axis axis, float value, float duration,
                            TweenEngine& engine = CurrentTweens());
    static Tween LocalMoveAxisTo(Transform& t, Axis axis, float value, float duration,
                                 TweenEngine& engine = CurrentTweens());

    /// World rotation.
    static Tween RotateTo(Transform& t, Quat rotation, float duration, TweenEngine& engine = CurrentTweens());
    static Tween LocalRotateTo(Transform& t, Quat rotation, float duration,
                               TweenEngine& engine = CurrentTweens());
    /// World rotation given as Euler angles in degrees. AsAngles reads the start angles back
    /// from the rotation (each in 0..360), which is exact for turns about one axis.
    static Tween RotateTo(Transform& t, Vec3 eulerDegrees, float duration, TurnPath mode = TurnPath::Shortest,
                          TweenEngine& engine = CurrentTweens());
    static Tween LocalRotateTo(Transform& t, Vec3 eulerDegrees, float duration,
                               TurnPath mode = TurnPath::Shortest, TweenEngine& engine = CurrentTweens());

    /// Local scale.
    static Tween ScaleTo(Transform& t, Vec3 scale, float duration, TweenEngine& engine = CurrentTweens());
    static Tween ScaleTo(Transform& t, float uniform, float duration, TweenEngine& engine = CurrentTweens());
    static Tween ScaleAxisTo(Transform& t, Axis axis, float value, float duration,
                             TweenEngine& engine = CurrentTweens());

    /// Shakes the local position (so it follows a moving parent); see TweenEngine::Shake.
    static Tween ShakeLocalPosition(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                                    float randomness = 90, bool fadeOut = true,
                                    TweenEngine& engine = CurrentTweens());

    /// Ends the transform's tweens (killed, or completed with their callbacks); returns how many.
    static int Kill(Transform& t, bool complete = false, TweenEngine& engine = CurrentTweens());
};
