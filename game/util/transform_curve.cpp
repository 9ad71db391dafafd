/*
 * Builds a coroutine that moves a transform a step per frame along a quadratic curve, checking a
 * reference to the scene object before each write through the plain transform pointer.
 */
#include "game/util/transform_curve.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace {

// Takes everything by value: the routine outlives the caller's arguments.
Routine Arc(Ref<SceneObject> owner, Transform* t, Vec3 control, Vec3 target, float duration,
            AnimationCurve curve) {
    float elapsed = 0;
    const Vec3 start = t->Position();
    for (;;) {
        if (!owner) co_return;
        if (elapsed >= duration) {
            t->SetPosition(target);
            co_return;
        }
        // Capping at duration keeps the quotient at 1 or below. The test above has already ended a
        // duration of 0, so this never divides by zero.
        elapsed = std::min(elapsed + Time::DeltaTime(), duration);
        const float p = curve.Evaluate(elapsed / duration);
        const float q = 1.0f - p;
        // The three weights add up to 1; at p = 0.5 they are 0.25, 0.5 and 0.25.
        t->SetPosition(start * (q * q) + control * (2.0f * q * p) + target * (p * p));
        co_await NextFrame{};
    }
}

}  // namespace

Routine TransformCurve::Curve(Transform& t, Vec3 cPoint, Vec3 targetPos, float duration,
                              const AnimationCurve& curve) {
    // NaN would never reach the end.
    if (std::isnan(duration)) duration = 0;
    return Arc(Ref<SceneObject>(t.Object()), &t, cPoint, targetPos, duration, curve);
}
