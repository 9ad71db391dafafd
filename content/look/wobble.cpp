/*
 * Swings an object's local scale and position on one sine, computed each frame from the stored
 * rest values.
 */
#include "content/look/wobble.h"

#include <cmath>
#include <numbers>

#include "platform/scene/transform.h"
#include "platform/time/time.h"

void LookWobble::OnReady() {
    restScale = GetTransform().LocalScale();
    restPosition = GetTransform().LocalPosition();
}

void LookWobble::OnFrame() {
    clock += Time::DeltaTime();
    const float s = std::sin(2 * std::numbers::pi_v<float> * Rate * clock);
    // At s = 1 with Stretch 0.12 the height factor is 1.12 and the sides 0.94.
    const float y = 1 + Stretch * s, side = 1 - Stretch * 0.5f * s;
    GetTransform().SetLocalScale({restScale.x * side, restScale.y * y, restScale.z * side});
    GetTransform().SetLocalPosition(restPosition + Vec3{0, Bob * s, 0});
}
