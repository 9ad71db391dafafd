/*
 * Keeps a collider's settings and tells its physics world when one of them changes. Enabling the
 * component adds it to the current world if there is one; disabling or destroying it takes it out
 * again. An accepted setter value is stored first and then passes through ShapeChanged, which
 * marks the collider dirty so that the world can rebuild it later. Outside a world that call does
 * nothing.
 */
#include "platform/physics/collider.h"

#include <string>

#include "platform/device/debug_log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/scene_object.h"

Collider::~Collider() {
    if (world) world->Remove(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Collider::OnDisable() {
    if (world) world->Remove(*this);
}

void Collider::ShapeChanged() {
    if (world) world->MarkDirty(*this);
}

void Collider::SetIsVolume(bool value) {
    // Setting the same value again must not end running overlaps, so it returns before any exits
    // are sent.
    if (trigger == value) return;
    if (world) {
        // Leaving trigger duty ends the overlaps it reported; taking it up starts fresh.
        world->SendExitsOf(*this);
        world->DropPairsOf(slot);
    }
    trigger = value;
    ShapeChanged();
}

void Collider::SetLayer(int value) {
    // Layers are bits of a 32-bit query mask, so 0..31 is what fits.
    if (value < 0 || value > 31) {
        DebugLog::Warning("collider on '" + Object().Name() + "': layer " + std::to_string(value) +
                          " refused, expected 0..31");
        return;
    }
    layer = value;
    ShapeChanged();
}

void Collider::SetCenter(Vec3 value) {
    center = value;
    ShapeChanged();
}

void BoxCollider::SetSize(Vec3 value) {
    size = value;
    ShapeChanged();
}

void SphereCollider::SetRadius(float value) {
    radius = value;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float value) {
    radius = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    height = value;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        DebugLog::Warning("capsule on '" + Object().Name() + "': direction " + std::to_string(axis) +
                          " refused, expected 0, 1 or 2");
        return;
    }
    direction = axis;
    ShapeChanged();
}
