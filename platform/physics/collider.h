#pragma once
// Collider components: box, sphere and capsule shapes on a scene object. A collider on an
// object with a RigidBody (or below one) is part of that body; a collider without a body is
// static and follows its object's transform. A trigger collider reports volume enter and exit
// and pushes nothing.

#include <cstdint>

#include "platform/core/vec.h"
#include "platform/physics/collision.h"
#include "platform/scene/component.h"

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
  public:
    using Kinds = ComponentKinds<Collider>;
    enum class Shape { Box, Sphere, Capsule };

    explicit Collider(Shape shape) : shape(shape) {}
    ~Collider() override;

    Shape ShapeKind() const { return shape; }

    /// A trigger reports OnVolumeEnter / OnVolumeExit and takes part in no collision response.
    bool IsVolume() const { return trigger; }
    void SetIsVolume(bool value);
    /// Physics layer, 0..31; the world's collision matrix says which layers meet. Another
    /// value is refused (logged) and the layer kept.
    int Layer() const { return layer; }
    void SetLayer(int value);
    /// Offset of the shape's centre from the object's origin, in the object's local space.
    Vec3 Center() const { return center; }
    void SetCenter(Vec3 value);

    /// The body this collider is part of, while both are in a world; nullptr when static.
    RigidBody* AttachedBody() const { return attachedBody; }
    /// Whether the collider is in a physics world now (enabled, on an active object, with a
    /// world installed on the current engine).
    bool InWorld() const { return world != nullptr; }

    void OnEnable() final;
    void OnDisable() final;

  protected:
    /// Shape sizes changed: the world rebuilds the shape before its next step or query.
    void ShapeChanged();

  private:
    friend class PhysicsWorld;
    Shape shape;
    bool trigger = false;
    int layer = 0;
    Vec3 center{};
    PhysicsWorld* world = nullptr;
    RigidBody* attachedBody = nullptr;
    int slot = -1;           // the world's index for this collider while in it
    bool queued = false;     // waiting in the world's list of things to rebuild
    void* native = nullptr;  // the world's record of this collider (Bullet objects)
};

/// An axis-aligned box in the object's space (scaled by the object's scale when built).
class BoxCollider : public Collider {
  public:
    using Kinds = ComponentKinds<BoxCollider, Collider>;
    BoxCollider() : Collider(Shape::Box) {}
    explicit BoxCollider(Vec3 size) : Collider(Shape::Box), size(size) {}
    /// Full edge lengths, in the object's local units.
    Vec3 Size() const { return size; }
    void SetSize(Vec3 value);

  private:
    Vec3 size{1, 1, 1};
};

class SphereCollider : public Collider {
  public:
    using Kinds = ComponentKinds<SphereCollider, Collider>;
    SphereCollider() : Collider(Shape::Sphere) {}
    explicit SphereCollider(float radius) : Collider(Shape::Sphere), radius(radius) {}
    /// In the object's local units; the largest axis of the object's scale applies.
    float Radius() const { return radius; }
    void SetRadius(float value);

  private:
    float radius = 0.5f;
};

/// A capsule along one local axis (0 = x, 1 = y, 2 = z).
class CapsuleCollider : public Collider {
  public:
    using Kinds = ComponentKinds<CapsuleCollider, Collider>;
    CapsuleCollider() : Collider(Shape::Capsule) {}
    CapsuleCollider(float radius, float height) : Collider(Shape::Capsule), radius(radius), height(height) {}
    float Radius() const { return radius; }
    void SetRadius(float value);
    /// Total height, caps included; never less than twice the radius when built.
    float Height() const { return height; }
    void SetHeight(float value);
    int Direction() const { return direction; }
    void SetDirection(int axis);

  private:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
};
