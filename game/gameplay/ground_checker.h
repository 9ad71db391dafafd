#pragma once
// The character's ground sensor: a short ray straight down every frame, and two game-wide
// events for the moments the character comes onto ground and leaves it.

#include <array>

#include "platform/event/event.h"
#include "platform/physics/collision.h"
#include "platform/scene/component.h"

class GroundChecker : public Component {
  public:
    GroundChecker();

    /// Raised when the character comes onto ground, and at every level load. Subscribers are
    /// dropped when an engine starts or ends.
    static Event<GroundChecker> OnGrounded;
    /// Raised when the character leaves the ground.
    static Event<GroundChecker> OnLeavingGround;

    /// The current ground state.
    bool IsGrounded = false;

    /// Subscribes to GMgr.OnLevelLoaded.
    void OnCreate() override;
    void OnDestroy() override;
    /// The ground test: a ray from 1 unit above the checker straight down, 2 units long; the
    /// first hit whose collider's object is tagged "Ground" means grounded. Raises an event
    /// only on a change.
    void OnFrame() override;

  private:
    /// A level load puts the character on the ground: IsGrounded true and OnGrounded raised.
    void OnLevelLoaded();
    static const bool eventsReset;

    /// Reused buffer of the ground ray: at most 5 hits are seen.
    std::array<RaycastHit, 5> m_Results;
};
