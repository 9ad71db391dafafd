/*
 * Keeps a body's settings and passes changes on to its physics world. Most setters store the value
 * and then call Refresh, so settings made outside a world stay in the component until OnEnable
 * joins one. Movement targets are only stored here, for the next step to use.
 */
#include "platform/physics/rigid_body.h"

#include <string>

#include "platform/device/debug_log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/scene_object.h"

// The world keeps plain pointers to its bodies, so one destroyed while still joined has to leave
// first.
RigidBody::~RigidBody() {
    if (world) world->Remove(*this);
}

void RigidBody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void RigidBody::OnDisable() {
    if (world) world->Remove(*this);
}

void RigidBody::SetMass(float kg) {
    // Written as a negation so that NaN is refused along with 0 and negatives; the old mass stays.
    if (!(kg > 0)) {
        DebugLog::Warning("rigid body on '" + Object().Name() + "': mass " + std::to_string(kg) +
                          " refused, expected more than 0");
        return;
    }
    mass = kg;
    Refresh();
}

void RigidBody::SetKinematic(bool value) {
    if (kinematic == value) return;
    kinematic = value;
    Refresh();
}

void RigidBody::SetUseGravity(bool value) {
    useGravity = value;
    Refresh();
}

void RigidBody::SetLinearDamping(float value) {
    linearDamping = value;
    Refresh();
}

void RigidBody::SetAngularDamping(float value) {
    angularDamping = value;
    Refresh();
}

void RigidBody::SetFriction(float value) {
    friction = value;
    Refresh();
}

void RigidBody::SetRestitution(float value) {
    restitution = value;
    Refresh();
}

void RigidBody::SetConstraints(uint8_t freezeFlags) {
    constraints = freezeFlags;
    Refresh();
}

void RigidBody::SetCanSleep(bool value) {
    canSleep = value;
    Refresh();
}

void RigidBody::SetGroup(BodyGroup value) {
    if (group == value) return;
    if (world) {
        PhysicsWorld* w = world;
        // The group decides which of the world's lists holds the body, so it leaves under the old
        // group and joins under the new.
        w->Remove(*this);
        group = value;
        w->Add(*this);
    } else {
        group = value;
    }
}

void RigidBody::MoveKinematicTo(Vec3 p) {
    movePosition = p;
}

void RigidBody::TurnKinematicTo(Quat q) {
    moveRotation = q.Normalized();
}
