#pragma once
// A rigid body: makes its object (and the colliders on it and below it) move under physics.
// Dynamic bodies are moved by the world and written back to the transform after each step;
// kinematic bodies follow their transform (or MoveKinematicTo / TurnKinematicTo) and push dynamic
// ones out of the way. Velocities are world units (or radians) per second.

#include <cstdint>
#include <optional>

#include "platform/core/vec.h"
#include "platform/scene/component.h"

class PhysicsWorld;

/// Which solver moves a body. Cluster bodies (the balloons of a bunch) are members of the
/// world's BalloonCrowd, not Bullet's: spheres (the one their solid colliders fit in) that push
/// each other apart and meet the colliders and triggers of the level; they never turn by a
/// contact (their rotation follows TurnKinematicTo or the transform) and take no torque.
/// Everything else is Bullet's.
enum class BodyGroup : uint8_t { Default, Cluster };

/// Axes a body may not move along or turn about.
enum Freeze : uint8_t {
    kFreezeNone = 0,
    kFreezePositionX = 1 << 0,
    kFreezePositionY = 1 << 1,
    kFreezePositionZ = 1 << 2,
    kFreezeRotationX = 1 << 3,
    kFreezeRotationY = 1 << 4,
    kFreezeRotationZ = 1 << 5,
    kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
};

class RigidBody : public Component {
  public:
    using Kinds = ComponentKinds<RigidBody>;
    RigidBody() = default;
    ~RigidBody() override;

    /// Mass in kilograms, above 0 (smaller values are refused and logged).
    float Mass() const { return mass; }
    void SetMass(float kg);
    /// Kinematic bodies are moved by their transform, never by forces; switchable at run time.
    bool IsKinematic() const { return kinematic; }
    void SetKinematic(bool value);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool value);
    BodyGroup Group() const { return group; }
    void SetGroup(BodyGroup value);

    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    /// Radians per second about each world axis.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    /// Fraction of the velocity lost per second (Bullet's damping, 0..1).
    float LinearDamping() const { return linearDamping; }
    void SetLinearDamping(float value);
    float AngularDamping() const { return angularDamping; }
    void SetAngularDamping(float value);
    /// Friction and bounciness of the body's colliders. Two touching colliders use the smaller
    /// friction of the two.
    float Friction() const { return friction; }
    void SetFriction(float value);
    float Restitution() const { return restitution; }
    void SetRestitution(float value);
    /// A combination of Freeze flags.
    uint8_t Constraints() const { return constraints; }
    void SetConstraints(uint8_t freezeFlags);

    /// The world position the body goes to in the next step (kinematic: moving there, so it
    /// pushes what lies in the way; dynamic: placed there). The transform follows after the step.
    void MoveKinematicTo(Vec3 world);
    void TurnKinematicTo(Quat world);

    /// A force (newtons) through the centre of mass for the next step.
    void AddForce(Vec3 force);
    /// A torque (newton metres, world axes) for the next step.
    void AddTorque(Vec3 torque);
    /// A force for the next step pointing from the centre to the body, whose size falls off
    /// linearly with the distance from strength at the centre to 0 at the radius (a radius of
    /// 0: no falloff). liftOffset moves the centre that far below its place for the
    /// direction only, so the push also lifts. Bodies beyond the radius feel nothing. The
    /// force goes through the centre of mass: it pushes and never spins the body (the linear
    /// part of the usual explosion, which is what the game asks of it).
    void AddBlastPush(float strength, Vec3 center, float radius, float liftOffset = 0);

    bool InWorld() const { return world != nullptr; }
    /// Allowed to sleep when at rest (default); set false to keep it always simulated.
    bool CanSleep() const { return canSleep; }
    void SetCanSleep(bool value);

    void OnEnable() final;
    void OnDisable() final;

  private:
    friend class PhysicsWorld;
    void Refresh();  // pushes the body settings into Bullet
    float mass = 1;
    bool kinematic = false;
    bool useGravity = true;
    bool canSleep = true;
    BodyGroup group = BodyGroup::Default;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    float friction = 0.5f;
    float restitution = 0;
    uint8_t constraints = kFreezeNone;
    // Values set while outside a world, handed to Bullet on entry.
    Vec3 velocity{};
    Vec3 angularVelocity{};
    std::optional<Vec3> movePosition;
    std::optional<Quat> moveRotation;
    // The pose last written to the transform: a different pose there is a teleport.
    Vec3 writtenPosition{};
    Quat writtenRotation{};
    PhysicsWorld* world = nullptr;
    void* native = nullptr;  // the world's record of this body (Bullet objects)
    int index = -1;          // place in the world's list of its group
    bool queued = false;     // waiting in the world's list of things to rebuild
};
