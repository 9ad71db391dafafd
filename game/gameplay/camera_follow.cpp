/*
 * Desired computes the goal from the target's current position; OnStep closes part of the gap,
 * LerpImmediately all of it, and both check target first because Desired dereferences it
 * unchecked.
 */
#include "game/gameplay/camera_follow.h"

#include <algorithm>

#include "game/core/g_mgr.h"

void CameraFollow::OnCreate() {
    GMgr::OnLevelLoaded.Remove(this, &CameraFollow::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &CameraFollow::OnLevelLoaded);
}

void CameraFollow::OnDestroy() {
    GMgr::OnLevelLoaded.Remove(this, &CameraFollow::OnLevelLoaded);
}

Vec3 CameraFollow::Desired() const {
    return target->GetTransform().Position() + offset + extraOffset * ExtraOffsetMultiplier;
}

void CameraFollow::OnStep() {
    if (!target) return;
    Transform& self = GetTransform();
    const Vec3 p0 = self.Position();
    const float t = std::clamp(smoothSpeed, 0.0f, 1.0f);
    // With the default 0.1 and a gap of 10, one step moves 1 and the next 0.9.
    Vec3 next = p0 + (Desired() - p0) * t;
    if (freezeX) next.x = p0.x;
    if (freezeY) next.y = p0.y;
    if (freezeZ) next.z = p0.z;
    self.SetPosition(next);
}

void CameraFollow::LerpImmediately() {
    if (!target) return;
    GetTransform().SetPosition(Desired());
}

void CameraFollow::OnLevelLoaded() {
    // Cleared before the snap, because Desired reads it.
    extraOffset = {0, 0, 0};
    LerpImmediately();
}
