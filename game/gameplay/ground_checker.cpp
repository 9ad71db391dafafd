/*
 * Tracks whether the character stands on ground and announces changes through two static events.
 * OnFrame compares a ray test with IsGrounded and raises on a difference, while a level load
 * forces the grounded state.
 */
#include "game/gameplay/ground_checker.h"

#include "game/core/g_mgr.h"
#include "platform/core/run_state.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/scene_object.h"

Event<GroundChecker> GroundChecker::OnGrounded;
Event<GroundChecker> GroundChecker::OnLeavingGround;

const bool GroundChecker::eventsReset = RunState::AtReset([] {
    OnGrounded.Clear();
    OnLeavingGround.Clear();
});

GroundChecker::GroundChecker() : m_Results{} {}

void GroundChecker::OnCreate() {
    (void)eventsReset;
    GMgr::OnLevelLoaded.Remove(this, &GroundChecker::OnLevelLoaded);
    GMgr::OnLevelLoaded.Add(this, &GroundChecker::OnLevelLoaded);
}

void GroundChecker::OnDestroy() {
    GMgr::OnLevelLoaded.Remove(this, &GroundChecker::OnLevelLoaded);
}

void GroundChecker::OnFrame() {
    PhysicsWorld* world = PhysicsWorld::Current();
    int count = 0;
    // Without a physics world the count stays 0, which is treated as no ground.
    if (world != nullptr)
        count = world->Raycast(GetTransform().Position() + Vec3{0, 1, 0}, {0, -1, 0}, 2.0f, m_Results);
    for (int i = 0; i < count; ++i) {
        Collider* hit = m_Results[static_cast<size_t>(i)].collider.Get();
        if (hit == nullptr || !hit->Object().HasTag("Ground")) continue;
        if (IsGrounded) return;
        IsGrounded = true;
        OnGrounded.Raise();
        return;
    }
    if (!IsGrounded) return;
    IsGrounded = false;
    OnLeavingGround.Raise();
}

void GroundChecker::OnLevelLoaded() {
    // Set before the raise so handlers read the new state; the raise happens even if it was
    // already true.
    IsGrounded = true;
    OnGrounded.Raise();
}
