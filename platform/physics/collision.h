#pragma once
// What the physics layer reports: a contact between two colliders and a ray's hit.

#include <cstdint>

#include "platform/core/lifetime.h"
#include "platform/core/vec.h"

class Collider;
class RigidBody;

/// A collision that began in the last step, as one side sees it.
struct Collision {
    /// The other side's collider, and the body it belongs to (none for a static collider).
    Ref<Collider> collider;
    Ref<RigidBody> body;
    /// The deepest contact point (world), and the contact normal pointing from the other side
    /// towards this one.
    Vec3 point;
    Vec3 normal;
    /// This side's velocity minus the other side's at the contact, in units per second.
    Vec3 relativeVelocity;
};

/// One hit of a ray query.
struct RaycastHit {
    Ref<Collider> collider;
    Ref<RigidBody> body;  // none for a static collider
    Vec3 point;
    Vec3 normal;         // the surface normal at the hit, facing the ray's origin
    float distance = 0;  // from the ray's origin, in world units
};

/// Every layer of a query mask.
inline constexpr uint32_t kAllLayers = 0xffffffffu;

/// Whether a query reports trigger colliders.
enum class TriggerHits { Ignore, Include };
