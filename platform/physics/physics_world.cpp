// The physics world over Bullet (see physics_world.h). In this file, in order:
//   helpers                conversions to and from Bullet, friction, awake tests, pair keys
//   records                ColliderRecord, BodyRecord, PairEvent; PairFilter (which layers and
//                          bodies pair), Dispatcher (volumes tested while one side is awake),
//                          Native (Bullet's world and broadphase)
//   The world              making and ending a world, Current, InstallPhysics, gravity, layers,
//                          counts
//   Joining and leaving    Add and Remove of colliders and bodies, MarkDirty, unhooking
//   Building the Bullet side  shapes (MakeShape), Sync, BuildCollider, BuildBody,
//                          RigidBody::Refresh
//   Body state             velocities, forces, torques, AddBlastPush
//   Stepping               PushPoses (what moved goes to Bullet), PullPoses (dynamic bodies
//                          back to their transforms), Step, CollectContacts
//   Delivering contacts    DispatchContacts (exits, enters, hits), SendExitsOf, DropPairsOf
//   Queries                Raycast, ColliderAtPoint

#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"

namespace {

// What a Bullet object stands for, in its user index 2.
enum ObjectFlags : int {
    kBodyObject = 1 << 0,  // a btRigidBody of a RigidBody; user pointer: the RigidBody
    kMoving = 1 << 1,      // belongs to a body (dynamic or kinematic); else static
    kTrigger = 1 << 2,     // a trigger collider's own object; user pointer: the Collider
};

// Contact points closer than this count as touching (Bullet keeps points up to its breaking
// threshold apart, 0.02 by default).
constexpr float kTouchSlop = 0.005f;
// Rays and point queries never reach further than this.
constexpr float kQueryReach = 1.0e5f;

btVector3 Bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion Bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
Quat FromBt(const btQuaternion& q) {
    return Quat{q.x(), q.y(), q.z(), q.w()}.Normalized();
}
btTransform Pose(Vec3 p, Quat q) {
    return btTransform(Bt(q), Bt(p));
}

// Two touching colliders use the smaller friction of the two.
btScalar SmallerFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return btFabs(btMin(a->getFriction(), b->getFriction()));
}

RigidBody* BodyOf(const btCollisionObject* o) {
    if (o->getUserIndex2() & kBodyObject) return static_cast<RigidBody*>(o->getUserPointer());
    return static_cast<Collider*>(o->getUserPointer())->AttachedBody();
}

bool IsAwake(const btCollisionObject* o) {
    return (o->getUserIndex2() & kMoving) && o->isActive();
}

uint64_t PairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

}  // namespace

struct PhysicsWorld::ColliderRecord {
    std::unique_ptr<btCollisionShape> shape;
    // The collider's own Bullet object: for static colliders and triggers (parts of a body's
    // shape live in the body's object instead).
    std::unique_ptr<btCollisionObject> object;
    // The object's transform version last taken in, and the world scale the shape was built at.
    uint64_t seenVersion = 0;
    Vec3 builtScale{1, 1, 1};
    int child = -1;  // its child index in the body's compound, when it is one of several parts
};

struct PhysicsWorld::BodyRecord {
    std::unique_ptr<btRigidBody> rb;  // none for a cluster body (a member of the crowd)
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<Collider*> parts;  // child i of the compound, or the one shape used directly
    uint64_t pushedVersion = 0;    // the transform version Bullet's pose was last taken from
};

struct PhysicsWorld::PairEvent {
    enum Kind : uint8_t { None, Exit, Enter, Hit } kind = None;
    Ref<Collider> a, b;
    Vec3 point, normal, relativeVelocity;  // normal points from b to a; velocity a minus b
    uint64_t key = 0;
};

namespace {
// Pairs objects of layers that meet, when one of them belongs to a body, and never two parts
// of one body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const int fa = a->getUserIndex2(), fb = b->getUserIndex2();
        if (!((fa | fb) & kMoving)) return false;
        if ((fa & fb & kBodyObject) == 0 && (fa & kMoving) && (fb & kMoving) && BodyOf(a) == BodyOf(b))
            return false;
        return true;
    }
};

// Triggers are tested while one side is awake, whatever kind of body that is: Bullet on its own
// never tests a kinematic body against a static object. Solid pairs need a dynamic side.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        const int fa = a->getUserIndex2(), fb = b->getUserIndex2();
        if ((fa | fb) & kTrigger) return IsAwake(a) || IsAwake(b);
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};
}  // namespace

// Bullet's default pools hold 4,096 contact manifolds and collision algorithms, megabytes that a
// start allocates and clears. With the balloons in the crowd a level keeps a few dozen pairs in
// Bullet; past the pools' size Bullet takes memory from the heap, so nothing is refused.
static btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

struct PhysicsWorld::Native {
    btDefaultCollisionConfiguration config{SmallPools()};
    Dispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
};

// ---------------------------------------------------------------------------------------------
// The world

PhysicsWorld::PhysicsWorld(Engine& e) : engine(&e), context(e.SharedContext()), native(std::make_unique<Native>()) {
    std::fill(std::begin(layerMatrix), std::end(layerMatrix), kAllLayers);
    gCalculateCombinedFrictionCallback = &SmallerFriction;
    native->world.getPairCache()->setOverlapFilterCallback(&native->filter);
    // Only awake objects get new bounds each step; moved static colliders are updated one by one.
    native->world.setForceUpdateAllAabbs(false);
    native->world.setGravity(Bt(gravity));
    context->physics.Enter(this);
}

PhysicsWorld::~PhysicsWorld() {
    context->physics.Leave(this);
    for (RigidBody* b : bodies) {
        auto* rec = static_cast<BodyRecord*>(b->native);
        b->velocity = FromBt(rec->rb->getLinearVelocity());
        native->world.removeRigidBody(rec->rb.get());
        delete rec;
        b->native = nullptr;
        b->world = nullptr;
    }
    for (RigidBody* b : clusterBodies) {
        auto* rec = static_cast<BodyRecord*>(b->native);
        b->velocity = crowd.Velocity(static_cast<uint32_t>(b->index));
        delete rec;
        b->native = nullptr;
        b->world = nullptr;
    }
    for (Collider* c : colliders) {
        if (!c) continue;
        DetachNative(*c);
        delete static_cast<ColliderRecord*>(c->native);
        c->native = nullptr;
        c->world = nullptr;
        c->attachedBody = nullptr;
        c->slot = -1;
    }
}

PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::CurrentOrNull();
    return e != nullptr ? e->Context().physics.Newest() : nullptr;
}

std::unique_ptr<PhysicsWorld> InstallPhysics(Engine& engine) {
    auto world = std::make_unique<PhysicsWorld>(engine);
    // Attached once per engine; the work outlives neither side: it finds the engine's newest
    // world each time, and a world destroyed before the engine simply leaves nothing to step.
    ContextSlot<PhysicsWorld>& worlds = engine.Context().physics;
    if (worlds.workAttached) return world;
    worlds.workAttached = true;
    auto newest = [&worlds] { return worlds.Newest(); };
    engine.Attach(FramePhase::Physics, [newest] {
        if (PhysicsWorld* w = newest()) w->Step(Time::FixedDeltaTime());
    });
    engine.Attach(FramePhase::Contacts, [newest] {
        if (PhysicsWorld* w = newest()) w->DispatchContacts();
    });
    return world;
}

void PhysicsWorld::SetGravity(Vec3 g) {
    gravity = g;
    native->world.setGravity(Bt(g));
    for (RigidBody* b : bodies) b->Refresh();
    for (RigidBody* b : clusterBodies) b->Refresh();
}

bool PhysicsWorld::LayersMeet(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMatrix[a] >> b) & 1u;
}

void PhysicsWorld::SetLayersMeet(int a, int b, bool meet) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto set = [&](int row, int col) {
        if (meet)
            layerMatrix[row] |= 1u << col;
        else
            layerMatrix[row] &= ~(1u << col);
    };
    set(a, b);
    set(b, a);
    // Every object's mask changes; pairs now refused go at once, allowed ones come next step.
    for (Collider* c : colliders)
        if (c) MarkDirty(*c);
}

int PhysicsWorld::BulletObjectCount() const {
    return native->world.getNumCollisionObjects();
}
int PhysicsWorld::ContactManifoldCount() const {
    return native->dispatcher.getNumManifolds();
}
int PhysicsWorld::BodyCount() const {
    return static_cast<int>(bodies.size() + clusterBodies.size());
}

// ---------------------------------------------------------------------------------------------
// Joining and leaving

void PhysicsWorld::Add(Collider& c) {
    if (c.world) return;
    c.world = this;
    c.native = new ColliderRecord();
    if (!freeSlots.empty()) {
        c.slot = freeSlots.back();
        freeSlots.pop_back();
        colliders[static_cast<size_t>(c.slot)] = &c;
    } else {
        c.slot = static_cast<int>(colliders.size());
        colliders.push_back(&c);
    }
    MarkDirty(c);
}

void PhysicsWorld::Remove(Collider& c) {
    if (c.world != this) return;
    SendExitsOf(c);
    DropPairsOf(c.slot);
    // Events of this step that name it are void now.
    for (auto* list : {&pending, &delivering})
        for (PairEvent& e : *list)
            if (e.kind != PairEvent::Exit && (e.a.Get() == &c || e.b.Get() == &c)) e.kind = PairEvent::None;
    if (c.attachedBody) {
        UnhookBody(*c.attachedBody);
        MarkDirty(*c.attachedBody);
    }
    DetachNative(c);
    delete static_cast<ColliderRecord*>(c.native);
    c.native = nullptr;
    if (c.queued) std::erase(dirtyColliders, &c);
    c.queued = false;
    colliders[static_cast<size_t>(c.slot)] = nullptr;
    freeSlots.push_back(c.slot);
    c.slot = -1;
    c.attachedBody = nullptr;
    c.world = nullptr;
}

void PhysicsWorld::Add(RigidBody& b) {
    if (b.world) return;
    b.world = this;
    auto* rec = new BodyRecord();
    b.native = rec;
    b.writtenPosition = b.GetTransform().Position();
    b.writtenRotation = b.GetTransform().Rotation();
    if (b.group == BodyGroup::Cluster) {
        // A member of the crowd; it meets nothing until BuildBody gives it its sphere.
        b.index = static_cast<int>(crowd.Add(b.writtenPosition, 0, 0));
        crowd.SetVelocity(static_cast<uint32_t>(b.index), b.velocity);
        crowdForces.push_back({});
        clusterBodies.push_back(&b);
        MarkDirty(b);
        for (Collider* c : b.Object().FindAllBelow<Collider>(false))
            if (c->world == this) MarkDirty(*c);
        return;
    }
    btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0 : b.mass, nullptr, &rec->empty);
    info.m_startWorldTransform = Pose(b.GetTransform().Position(), b.GetTransform().Rotation());
    rec->rb = std::make_unique<btRigidBody>(info);
    rec->rb->setUserPointer(&b);
    rec->rb->setLinearVelocity(Bt(b.velocity));
    rec->rb->setAngularVelocity(Bt(b.angularVelocity));
    b.writtenPosition = b.GetTransform().Position();
    b.writtenRotation = b.GetTransform().Rotation();
    auto& list = b.group == BodyGroup::Cluster ? clusterBodies : bodies;
    b.index = static_cast<int>(list.size());
    list.push_back(&b);
    MarkDirty(b);
    // Colliders on the object and below it that were static become parts of this body.
    for (Collider* c : b.Object().FindAllBelow<Collider>(false))
        if (c->world == this) MarkDirty(*c);
}

void PhysicsWorld::Remove(RigidBody& b) {
    if (b.world != this) return;
    auto* rec = static_cast<BodyRecord*>(b.native);
    if (rec->rb) {
        b.velocity = FromBt(rec->rb->getLinearVelocity());
        b.angularVelocity = FromBt(rec->rb->getAngularVelocity());
        if (rec->rb->isInWorld()) native->world.removeRigidBody(rec->rb.get());
    } else {
        // The crowd moves its last member into the gap, as the list does below.
        const auto at = static_cast<uint32_t>(b.index);
        b.velocity = crowd.Velocity(at);
        crowd.Remove(at);
        crowdForces[at] = crowdForces.back();
        crowdForces.pop_back();
    }
    // Its colliders stay, as static colliders or parts of a body further up.
    for (Collider* c : colliders)
        if (c && c->attachedBody == &b) {
            if (!c->trigger) DetachNative(*c);
            c->attachedBody = nullptr;
            MarkDirty(*c);
        }
    auto& list = b.group == BodyGroup::Cluster ? clusterBodies : bodies;
    // Swap-remove keeps the loops of the step tight.
    RigidBody* last = list.back();
    list[static_cast<size_t>(b.index)] = last;
    last->index = b.index;
    list.pop_back();
    if (b.queued) std::erase(dirtyBodies, &b);
    b.queued = false;
    delete rec;
    b.native = nullptr;
    b.index = -1;
    b.world = nullptr;
}

void PhysicsWorld::MarkDirty(Collider& c) {
    if (c.queued) return;
    c.queued = true;
    dirtyColliders.push_back(&c);
}

void PhysicsWorld::MarkDirty(RigidBody& b) {
    if (b.queued) return;
    b.queued = true;
    dirtyBodies.push_back(&b);
}

void PhysicsWorld::UnhookBody(RigidBody& b) {
    auto* rec = static_cast<BodyRecord*>(b.native);
    if (!rec->rb) {
        crowd.SetRadius(static_cast<uint32_t>(b.index), 0);
        rec->parts.clear();
        MarkDirty(b);
        return;
    }
    if (rec->rb->isInWorld()) native->world.removeRigidBody(rec->rb.get());
    rec->rb->setCollisionShape(&rec->empty);
    rec->compound.reset();
    rec->parts.clear();
    MarkDirty(b);
}

void PhysicsWorld::DetachNative(Collider& c) {
    auto* rec = static_cast<ColliderRecord*>(c.native);
    if (!rec || !rec->object) return;
    native->world.removeCollisionObject(rec->object.get());
    rec->object.reset();
}

// ---------------------------------------------------------------------------------------------
// Building the Bullet side

namespace {
Vec3 AbsScale(const Transform& t) {
    Vec3 s = t.LossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c) {
    const Vec3 s = AbsScale(c.Object().GetTransform());
    switch (c.ShapeKind()) {
        case Collider::Shape::Box: {
            Vec3 size = static_cast<const BoxCollider&>(c).Size().Scaled(s);
            auto shape = std::make_unique<btBoxShape>(Bt(size * 0.5f));
            return shape;
        }
        case Collider::Shape::Sphere: {
            float r = static_cast<const SphereCollider&>(c).Radius() * std::max({s.x, s.y, s.z});
            return std::make_unique<btSphereShape>(std::max(r, 0.0f));
        }
        case Collider::Shape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            const float axisScale[3] = {s.x, s.y, s.z};
            const int d = cap.Direction();
            const float across = std::max(axisScale[(d + 1) % 3], axisScale[(d + 2) % 3]);
            const float r = std::max(cap.Radius() * across, 0.0f);
            const float cylinder = std::max(cap.Height() * axisScale[d] - 2 * r, 0.0f);
            if (d == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (d == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    return nullptr;
}

// The collider's own pose in the world: its object's, moved by the (scaled) centre.
btTransform ColliderPose(const Collider& c) {
    const Transform& t = c.Object().GetTransform();
    const Quat q = t.Rotation();
    return Pose(t.Position() + q * c.Center().Scaled(t.LossyScale()), q);
}

}  // namespace

RigidBody* PhysicsWorld::NearestBody(const Collider& c) const {
    for (const Transform* t = &c.Object().GetTransform(); t != nullptr; t = t->Parent())
        for (RigidBody* b : t->Object().FindAll<RigidBody>())
            if (b->world == this && b->IsLiveAndEnabled()) return b;
    return nullptr;
}

void PhysicsWorld::Sync() {
    // Colliders first: they decide which body they belong to; bodies then gather their parts.
    while (!dirtyColliders.empty()) {
        auto batch = std::move(dirtyColliders);
        dirtyColliders.clear();
        for (Collider* c : batch) {
            c->queued = false;
            BuildCollider(*c);
        }
    }
    auto batch = std::move(dirtyBodies);
    dirtyBodies.clear();
    for (RigidBody* b : batch) {
        b->queued = false;
        BuildBody(*b);
    }
}

void PhysicsWorld::BuildCollider(Collider& c) {
    auto* rec = static_cast<ColliderRecord*>(c.native);
    RigidBody* body = NearestBody(c);
    // The shape is about to go: a body built from it lets go first.
    if (c.attachedBody) UnhookBody(*c.attachedBody);
    if (c.attachedBody && c.attachedBody != body) MarkDirty(*c.attachedBody);
    DetachNative(c);
    rec->shape = MakeShape(c);
    rec->seenVersion = c.Object().GetTransform().Version();
    rec->builtScale = AbsScale(c.Object().GetTransform());
    rec->child = -1;
    c.attachedBody = body;
    if (body && !c.trigger) {
        MarkDirty(*body);
        return;
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(rec->shape.get());
    obj->setWorldTransform(ColliderPose(c));
    obj->setUserPointer(&c);
    int flags = (body ? kMoving : 0) | (c.trigger ? kTrigger : 0);
    obj->setUserIndex2(flags);
    int cf = obj->getCollisionFlags();
    if (c.trigger) cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    cf |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    obj->setCollisionFlags(cf);
    if (body) {
        obj->setActivationState(DISABLE_DEACTIVATION);
        obj->setFriction(body->friction);
        obj->setRestitution(body->restitution);
    } else {
        // Static colliders count as asleep: two sleeping sides need no new test.
        obj->setActivationState(ISLAND_SLEEPING);
        obj->setFriction(0.5f);
    }
    native->world.addCollisionObject(obj.get(), static_cast<int>(1u << c.layer),
                                     static_cast<int>(layerMatrix[c.layer]));
    rec->object = std::move(obj);
}

void PhysicsWorld::BuildBody(RigidBody& b) {
    auto* rec = static_cast<BodyRecord*>(b.native);
    rec->parts.clear();
    for (Collider* c : b.Object().FindAllBelow<Collider>(false))
        if (c->attachedBody == &b && !c->trigger) rec->parts.push_back(c);
    if (!rec->rb) {
        // The crowd's sphere: the one the parts fit in around the body's origin.
        float reach = 0;
        const Vec3 origin = b.GetTransform().Position();
        for (Collider* c : rec->parts) {
            const btTransform pose = ColliderPose(*c);
            btVector3 lo, hi;
            static_cast<ColliderRecord*>(c->native)->shape->getAabb(pose, lo, hi);
            const float offset = Vec3::Distance(FromBt(pose.getOrigin()), origin);
            float r = 0.5f * (FromBt(hi) - FromBt(lo)).Length();
            if (c->ShapeKind() == Collider::Shape::Sphere) r = static_cast<float>(hi.x() - lo.x()) * 0.5f;
            reach = std::max(reach, offset + r);
        }
        crowd.SetRadius(static_cast<uint32_t>(b.index), reach);
        b.Refresh();
        return;
    }
    btRigidBody& rb = *rec->rb;
    if (rb.isInWorld()) native->world.removeRigidBody(&rb);
    rec->compound.reset();
    btCollisionShape* shape = &rec->empty;
    const Transform& bt = b.GetTransform();
    if (rec->parts.size() == 1 && &rec->parts[0]->Object() == &b.Object() &&
        rec->parts[0]->Center() == Vec3{}) {
        shape = static_cast<ColliderRecord*>(rec->parts[0]->native)->shape.get();
    } else if (!rec->parts.empty()) {
        rec->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(rec->parts.size()));
        const btTransform inverse = Pose(bt.Position(), bt.Rotation()).inverse();
        for (Collider* c : rec->parts) {
            auto* part = static_cast<ColliderRecord*>(c->native);
            part->child = rec->compound->getNumChildShapes();
            rec->compound->addChildShape(inverse * ColliderPose(*c), part->shape.get());
        }
        shape = rec->compound.get();
    }
    rb.setCollisionShape(shape);
    const int layer = rec->parts.empty() ? 0 : rec->parts[0]->layer;
    b.Refresh();
    native->world.addRigidBody(&rb, static_cast<int>(1u << layer), static_cast<int>(layerMatrix[layer]));
}

// Pushes the body's settings into Bullet; the body leaves and rejoins the world when its kind
// changes, so Bullet files it again.
void RigidBody::Refresh() {
    if (!world) return;
    auto* rec = static_cast<PhysicsWorld::BodyRecord*>(native);
    if (!rec->rb) {
        BalloonCrowd& crowd = world->crowd;
        const auto at = static_cast<uint32_t>(index);
        crowd.SetInverseMass(at, kinematic ? 0 : 1 / mass);
        crowd.SetFriction(at, friction);
        const int layer = rec->parts.empty() ? 0 : rec->parts[0]->Layer();
        crowd.SetLayers(at, 1u << layer, world->layerMatrix[layer]);
        crowd.SetFrozenAxes(at, constraints & (kFreezePositionX | kFreezePositionY | kFreezePositionZ));
        return;
    }
    btRigidBody& rb = *rec->rb;
    btDiscreteDynamicsWorld& w = world->native->world;
    const bool inWorld = rb.isInWorld();
    if (inWorld) w.removeRigidBody(&rb);
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = rb.getCollisionShape();
    if (!kinematic) {
        if (shape == &rec->empty)
            inertia = btVector3(1, 1, 1) * (0.1f * mass);
        else
            shape->calculateLocalInertia(mass, inertia);
    }
    rb.setMassProps(kinematic ? 0 : mass, inertia);
    int cf = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) cf |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(cf);
    int flags = kBodyObject | kMoving;
    rb.setUserIndex2(flags);
    rb.setFlags(useGravity ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                           : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(useGravity ? Bt(world->gravity) : btVector3(0, 0, 0));
    rb.setDamping(linearDamping, angularDamping);
    rb.setFriction(friction);
    rb.setRestitution(restitution);
    auto free = [&](uint8_t bit) { return (constraints & bit) ? 0.0f : 1.0f; };
    rb.setLinearFactor({free(kFreezePositionX), free(kFreezePositionY), free(kFreezePositionZ)});
    rb.setAngularFactor({free(kFreezeRotationX), free(kFreezeRotationY), free(kFreezeRotationZ)});
    rb.updateInertiaTensor();
    rb.forceActivationState(kinematic || !canSleep ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    rb.setDeactivationTime(0);
    if (inWorld) {
        const int layer = rec->parts.empty() ? 0 : rec->parts[0]->Layer();
        w.addRigidBody(&rb, static_cast<int>(1u << layer), static_cast<int>(world->layerMatrix[layer]));
        // addRigidBody hands world gravity to every body that does not refuse it.
        if (!useGravity) rb.setGravity(btVector3(0, 0, 0));
    }
}

// ---------------------------------------------------------------------------------------------
// Body state

namespace {
btRigidBody* Native(const RigidBody& b, void* native) {
    (void)b;
    return native ? static_cast<PhysicsWorld::BodyRecord*>(native)->rb.get() : nullptr;
}
}  // namespace

Vec3 RigidBody::Velocity() const {
    if (btRigidBody* rb = Native(*this, native)) return FromBt(rb->getLinearVelocity());
    if (world && native) return world->crowd.Velocity(static_cast<uint32_t>(index));
    return velocity;
}

void RigidBody::SetVelocity(Vec3 v) {
    velocity = v;
    if (world && native && group == BodyGroup::Cluster) world->crowd.SetVelocity(static_cast<uint32_t>(index), v);
    if (btRigidBody* rb = Native(*this, native)) {
        rb->setLinearVelocity(Bt(v));
        if (v != Vec3{}) rb->activate();
    }
}

Vec3 RigidBody::AngularVelocity() const {
    if (btRigidBody* rb = Native(*this, native)) return FromBt(rb->getAngularVelocity());
    return angularVelocity;
}

void RigidBody::SetAngularVelocity(Vec3 w) {
    angularVelocity = w;
    if (btRigidBody* rb = Native(*this, native)) {
        rb->setAngularVelocity(Bt(w));
        if (w != Vec3{}) rb->activate();
    }
}

void RigidBody::AddForce(Vec3 force) {
    if (world && native && group == BodyGroup::Cluster && !kinematic)
        world->crowdForces[static_cast<size_t>(index)] += force;
    btRigidBody* rb = Native(*this, native);
    if (!rb || kinematic) return;
    rb->applyCentralForce(Bt(force));
    rb->activate();
}

void RigidBody::AddTorque(Vec3 torque) {
    btRigidBody* rb = Native(*this, native);
    if (!rb || kinematic) return;
    rb->applyTorque(Bt(torque));
    rb->activate();
}

void RigidBody::AddBlastPush(float strength, Vec3 center, float radius, float liftOffset) {
    btRigidBody* rb = Native(*this, native);
    const bool member = world && native && group == BodyGroup::Cluster;
    if ((!rb && !member) || kinematic) return;
    const Vec3 p = member ? world->crowd.Position(static_cast<uint32_t>(index)) : FromBt(rb->getCenterOfMassPosition());
    const float distance = Vec3::Distance(p, center);
    if (radius > 0 && distance >= radius) return;
    const float falloff = radius > 0 ? 1 - distance / radius : 1;
    const Vec3 from = center - Vec3::Up() * liftOffset;
    Vec3 dir = (p - from).Normalized();
    if (dir == Vec3{}) dir = Vec3::Up();  // at the centre itself: straight up
    if (member) {
        world->crowdForces[static_cast<size_t>(index)] += dir * (strength * falloff);
        return;
    }
    rb->applyCentralForce(Bt(dir * (strength * falloff)));
    rb->activate();
}

// ---------------------------------------------------------------------------------------------
// Stepping

namespace {
// A part's placement in its body changed by more than float noise (the body's and the part's
// world placements are recomputed separately, so the same placement may differ in its last bits).
bool PlacementMoved(const btTransform& was, const btTransform& now) {
    constexpr btScalar kSlop = 1e-5f;
    const btScalar reach = 1 + btMax(was.getOrigin().length(), now.getOrigin().length());
    if ((was.getOrigin() - now.getOrigin()).length() > kSlop * reach) return true;
    for (int r = 0; r < 3; ++r)
        if ((was.getBasis()[r] - now.getBasis()[r]).length() > kSlop) return true;
    return false;
}
}  // namespace

void PhysicsWorld::PushPoses(bool applyMoves) {
    btCollisionWorld& w = native->world;
    // Only what moved since it was last taken in: an unchanged transform version means the same
    // world placement, so a still level costs one compare per collider.
    for (Collider* c : colliders) {
        if (!c) continue;
        auto* rec = static_cast<ColliderRecord*>(c->native);
        if (!rec->shape) continue;
        const Transform& t = c->Object().GetTransform();
        const uint64_t version = t.Version();
        if (version == rec->seenVersion) continue;
        rec->seenVersion = version;
        if (const Vec3 scale = AbsScale(t); scale != rec->builtScale) {
            // The shape's size follows the object's scale. A collider with an object of its own
            // (a static one, a trigger) keeps that object and takes a shape of the new size, so
            // a pulsing pickup costs no new broadphase proxy and keeps its pairs; parts of a
            // body build the body's shape again.
            if (rec->object && NearestBody(*c) == c->attachedBody) {
                std::unique_ptr<btCollisionShape> shape = MakeShape(*c);
                rec->object->setCollisionShape(shape.get());
                rec->shape = std::move(shape);
                rec->builtScale = scale;
                rec->object->setWorldTransform(ColliderPose(*c));
                w.updateSingleAabb(rec->object.get());
                ++posesPushed;
                continue;
            }
            MarkDirty(*c);
            continue;
        }
        if (rec->object) {
            rec->object->setWorldTransform(ColliderPose(*c));
            w.updateSingleAabb(rec->object.get());
            ++posesPushed;
            continue;
        }
        // A part of a compound below its body's object may have moved inside the body.
        RigidBody* b = c->attachedBody;
        if (!b || &b->Object() == &c->Object()) continue;
        auto* brec = static_cast<BodyRecord*>(b->native);
        if (!brec->compound || rec->child < 0 || rec->child >= brec->compound->getNumChildShapes() ||
            brec->parts[static_cast<size_t>(rec->child)] != c)
            continue;
        const Transform& bt = b->GetTransform();
        const btTransform inBody = Pose(bt.Position(), bt.Rotation()).inverse() * ColliderPose(*c);
        if (!PlacementMoved(brec->compound->getChildTransform(rec->child), inBody)) continue;
        brec->compound->updateChildTransform(rec->child, inBody, true);
        brec->rb->activate();
        if (brec->rb->isInWorld()) w.updateSingleAabb(brec->rb.get());
        ++posesPushed;
    }
    // Rescaled colliders get new shapes; a new object is placed where its object is now.
    if (!dirtyColliders.empty()) Sync();
    auto push = [&](RigidBody* b) {
        auto* rec = static_cast<BodyRecord*>(b->native);
        if (!rec->rb) {
            // A crowd member: a moved transform or a move asked for places it.
            const Transform& t = b->GetTransform();
            const Vec3 p = t.Position();
            const bool moving = applyMoves && b->movePosition;
            if (!moving && t.Version() == rec->pushedVersion) return;
            rec->pushedVersion = t.Version();
            if (!moving && p == b->writtenPosition) return;
            crowd.SetPosition(static_cast<uint32_t>(b->index), moving ? *b->movePosition : p);
            b->writtenPosition = p;
            ++posesPushed;
            return;
        }
        btRigidBody& rb = *rec->rb;
        const Transform& t = b->GetTransform();
        const bool moving = applyMoves && (b->movePosition || b->moveRotation);
        const uint64_t version = t.Version();
        if (!moving && version == rec->pushedVersion) return;
        rec->pushedVersion = version;
        if (b->kinematic) {
            const Vec3 p = applyMoves ? b->movePosition.value_or(t.Position()) : t.Position();
            const Quat q = applyMoves ? b->moveRotation.value_or(t.Rotation()) : t.Rotation();
            // Bullet takes a kinematic body's velocity from the pose it had at the last step to
            // this one, so only the pose is set.
            rb.setWorldTransform(Pose(p, q));
            ++posesPushed;
            return;
        }
        const Vec3 p = t.Position();
        const Quat q = t.Rotation();
        const bool teleported = p != b->writtenPosition || !(q == b->writtenRotation);
        if (!teleported && !moving) return;
        b->writtenPosition = p;
        b->writtenRotation = q;
        const btTransform pose =
            moving ? Pose(b->movePosition.value_or(p), b->moveRotation.value_or(q)) : Pose(p, q);
        rb.setWorldTransform(pose);
        rb.setInterpolationWorldTransform(pose);
        rb.activate();
        w.updateSingleAabb(&rb);
        ++posesPushed;
    };
    for (RigidBody* b : bodies) push(b);
    for (RigidBody* b : clusterBodies) push(b);
}

void PhysicsWorld::GatherObstacles() {
    obstacles.clear();
    obstacleColliders.clear();
    obstacleObjects.clear();
    Vec3 lo, hi;
    if (!crowd.Bounds(lo, hi)) return;
    struct Found : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*> objects;
        bool process(const btBroadphaseProxy* proxy) override {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } found;
    native->broadphase.aabbTest(Bt(lo), Bt(hi), found);
    const btCollisionObject* from = nullptr;
    float inverseMass = 0;
    auto add = [&](const btCollisionShape* shape, const btTransform& pose, Collider* c, Vec3 velocity,
                   float friction, auto& self) -> void {
        BalloonCrowd::Obstacle o;
        o.inverseMass = inverseMass;
        o.centre = FromBt(pose.getOrigin());
        o.rotation = FromBt(pose.getRotation());
        o.velocity = velocity;
        o.friction = friction;
        o.trigger = c->trigger;
        o.layerBit = 1u << c->layer;
        o.key = static_cast<uint32_t>(c->slot);
        switch (shape->getShapeType()) {
            case SPHERE_SHAPE_PROXYTYPE:
                o.kind = BalloonCrowd::Obstacle::Kind::Sphere;
                o.radius = static_cast<const btSphereShape*>(shape)->getRadius();
                break;
            case CAPSULE_SHAPE_PROXYTYPE: {
                auto* capsule = static_cast<const btCapsuleShape*>(shape);
                o.kind = BalloonCrowd::Obstacle::Kind::Capsule;
                o.radius = capsule->getRadius();
                o.halfSize.y = capsule->getHalfHeight();
                o.axis = capsule->getUpAxis();
                break;
            }
            case BOX_SHAPE_PROXYTYPE:
                o.kind = BalloonCrowd::Obstacle::Kind::Box;
                o.halfSize = FromBt(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
                break;
            case COMPOUND_SHAPE_PROXYTYPE: {
                auto* compound = static_cast<const btCompoundShape*>(shape);
                auto* body = static_cast<BodyRecord*>(c->AttachedBody() ? c->AttachedBody()->native : nullptr);
                for (int k = 0; k < compound->getNumChildShapes(); ++k) {
                    Collider* part = body && k < static_cast<int>(body->parts.size())
                                         ? body->parts[static_cast<size_t>(k)]
                                         : c;
                    self(compound->getChildShape(k), pose * compound->getChildTransform(k), part, velocity,
                         friction, self);
                }
                return;
            }
            default:
                return;  // an empty body
        }
        obstacles.push_back(o);
        obstacleColliders.push_back(c);
        obstacleObjects.push_back(from);
    };
    for (const btCollisionObject* o : found.objects) {
        const int flags = o->getUserIndex2();
        from = o;
        inverseMass = 0;
        if (flags & kBodyObject) {
            // A dynamic body is pushed by the members as they are by it.
            if (!o->isStaticOrKinematicObject()) inverseMass = static_cast<const btRigidBody*>(o)->getInvMass();
            auto* body = static_cast<RigidBody*>(o->getUserPointer());
            auto* rec = static_cast<BodyRecord*>(body->native);
            if (rec->parts.empty()) continue;
            const Vec3 v = FromBt(static_cast<const btRigidBody*>(o)->getLinearVelocity());
            add(o->getCollisionShape(), o->getWorldTransform(), rec->parts[0], v, o->getFriction(), add);
            continue;
        }
        Collider* c = static_cast<Collider*>(o->getUserPointer());
        // A cluster body's own trigger (a released balloon) is not in the way of the bunch.
        if (const RigidBody* owner = c->AttachedBody(); owner && owner->group == BodyGroup::Cluster) continue;
        Vec3 v{};
        if (const RigidBody* owner = c->AttachedBody()) v = owner->Velocity();
        add(o->getCollisionShape(), o->getWorldTransform(), c, v, o->getFriction(), add);
    }
}

void PhysicsWorld::StepCrowd(float dt) {
    if (clusterBodies.empty()) return;
    for (size_t i = 0; i < clusterBodies.size(); ++i) {
        const RigidBody& b = *clusterBodies[i];
        const auto at = static_cast<uint32_t>(i);
        if (b.kinematic) {
            crowd.SetVelocity(at, {});
            crowdForces[i] = {};
            continue;
        }
        Vec3 v = crowd.Velocity(at);
        v += (crowdForces[i] * (1 / b.mass) + (b.useGravity ? gravity : Vec3{})) * dt;
        if (b.linearDamping > 0) v *= std::pow(1 - std::clamp(b.linearDamping, 0.0f, 1.0f), dt);
        crowd.SetVelocity(at, v);
        crowdForces[i] = {};
    }
    GatherObstacles();
    crowd.Step(dt, obstacles);
    // What the members did to the level's dynamic bodies goes to Bullet for its next step.
    for (size_t k = 0; k < obstacles.size(); ++k) {
        if (!(obstacles[k].inverseMass > 0)) continue;
        const Vec3 change = crowd.ObstacleVelocity(k) - obstacles[k].velocity;
        if (change == Vec3{}) continue;
        auto* body = const_cast<btRigidBody*>(static_cast<const btRigidBody*>(obstacleObjects[k]));
        body->setLinearVelocity(body->getLinearVelocity() + Bt(change) * body->getLinearFactor());
        body->activate();
    }
}

void PhysicsWorld::PullPoses() {
    auto pull = [](RigidBody* b) {
        btRigidBody& rb = *static_cast<BodyRecord*>(b->native)->rb;
        const bool moved = b->movePosition || b->moveRotation;
        if (b->kinematic ? !moved : !rb.isActive() && !moved) return;
        b->movePosition.reset();
        b->moveRotation.reset();
        Transform& t = b->GetTransform();
        const btTransform& pose = rb.getWorldTransform();
        t.SetPosition(FromBt(pose.getOrigin()));
        t.SetRotation(FromBt(pose.getRotation()));
        b->writtenPosition = t.Position();
        b->writtenRotation = t.Rotation();
        // Written from Bullet's pose: nothing to hand back before the next step.
        static_cast<BodyRecord*>(b->native)->pushedVersion = t.Version();
    };
    for (RigidBody* b : bodies) pull(b);
    // The crowd's members all move every step: written back without a question.
    for (size_t i = 0; i < clusterBodies.size(); ++i) {
        RigidBody* b = clusterBodies[i];
        Transform& t = b->GetTransform();
        const Vec3 p = crowd.Position(static_cast<uint32_t>(i));
        if (p != t.Position()) t.SetPosition(p);
        if (b->moveRotation) t.SetRotation(*b->moveRotation);
        b->movePosition.reset();
        b->moveRotation.reset();
        b->writtenPosition = t.Position();
        b->writtenRotation = t.Rotation();
        static_cast<BodyRecord*>(b->native)->pushedVersion = t.Version();
    }
}

void PhysicsWorld::Step(float dt) {
    Sync();
    PushPoses(true);
    native->world.stepSimulation(dt, 0, dt);
    StepCrowd(dt);
    PullPoses();
    CollectContacts();
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int child) {
    if (!(o->getUserIndex2() & kBodyObject)) return static_cast<Collider*>(o->getUserPointer());
    auto* rec = static_cast<BodyRecord*>(static_cast<RigidBody*>(o->getUserPointer())->native);
    if (rec->parts.empty()) return nullptr;
    if (rec->compound && child >= 0 && child < static_cast<int>(rec->parts.size()))
        return rec->parts[static_cast<size_t>(child)];
    return rec->parts[0];
}

void PhysicsWorld::CollectContacts() {
    triggerPairsNow.clear();
    touchPairsNow.clear();
    std::vector<PairEvent> hits;
    // A solid touch this step: a hit event when the pair did not touch last step (its place and
    // speeds for the caller to fill), else none.
    auto touch = [&](Collider* ca, Collider* cb, uint64_t key) -> PairEvent* {
        touchPairsNow.push_back(key);
        if (std::binary_search(touchPairs.begin(), touchPairs.end(), key)) return nullptr;
        PairEvent& e = hits.emplace_back();
        e.kind = PairEvent::Hit;
        e.a = ca;
        e.b = cb;
        e.key = key;
        return &e;
    };
    btDispatcher& d = native->dispatcher;
    const int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        const int fa = a->getUserIndex2(), fb = b->getUserIndex2();
        int deepest = 0;
        for (int k = 1; k < points; ++k)
            if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
        const btManifoldPoint& pt = m->getContactPoint(deepest);
        if (pt.getDistance() > kTouchSlop) continue;
        Collider* ca = ColliderOf(a, pt.m_index0);
        Collider* cb = ColliderOf(b, pt.m_index1);
        if (!ca || !cb || ca == cb) continue;
        const uint64_t key = PairKey(ca->slot, cb->slot);
        if ((fa | fb) & kTrigger) {
            if (pt.getDistance() <= 0) triggerPairsNow.push_back(key);
            continue;
        }
        PairEvent* e = touch(ca, cb, key);
        if (e == nullptr) continue;
        e->point = FromBt(pt.getPositionWorldOnB());
        e->normal = FromBt(pt.m_normalWorldOnB);
        auto velocityAt = [](const btCollisionObject* o, const btVector3& at) {
            if (auto* rb = btRigidBody::upcast(o))
                return rb->getVelocityInLocalPoint(at - rb->getCenterOfMassPosition());
            return btVector3(0, 0, 0);
        };
        e->relativeVelocity =
            FromBt(velocityAt(a, pt.getPositionWorldOnA()) - velocityAt(b, pt.getPositionWorldOnB()));
    }
    // What the crowd's members met this step.
    for (const BalloonCrowd::Report& r : crowd.Reports()) {
        auto* rec = static_cast<BodyRecord*>(clusterBodies[r.member]->native);
        if (rec->parts.empty()) continue;
        Collider* ca = rec->parts[0];
        Collider* cb = obstacleColliders[r.obstacle];
        const uint64_t key = PairKey(ca->slot, cb->slot);
        if (cb->trigger) {
            triggerPairsNow.push_back(key);
            continue;
        }
        if (PairEvent* e = touch(ca, cb, key)) {
            e->point = r.point;
            e->normal = r.normal;
            e->relativeVelocity = r.relativeVelocity;
        }
    }
    // Several manifolds may join one pair of colliders (parts of compounds): one event each.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const PairEvent& x, const PairEvent& y) { return x.key < y.key; });
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](const PairEvent& x, const PairEvent& y) { return x.key == y.key; }),
               hits.end());
    std::sort(touchPairsNow.begin(), touchPairsNow.end());
    touchPairsNow.erase(std::unique(touchPairsNow.begin(), touchPairsNow.end()), touchPairsNow.end());
    std::swap(touchPairs, touchPairsNow);
    std::sort(triggerPairsNow.begin(), triggerPairsNow.end());
    triggerPairsNow.erase(std::unique(triggerPairsNow.begin(), triggerPairsNow.end()), triggerPairsNow.end());
    // Exits, then enters, ahead of the hits.
    auto add = [&](PairEvent::Kind kind, uint64_t key) {
        PairEvent e;
        e.kind = kind;
        e.key = key;
        e.a = colliders[static_cast<size_t>(key >> 32)];
        e.b = colliders[static_cast<size_t>(key & 0xffffffffu)];
        pending.push_back(std::move(e));
    };
    std::vector<uint64_t> diff;
    std::set_difference(triggerPairs.begin(), triggerPairs.end(), triggerPairsNow.begin(),
                        triggerPairsNow.end(), std::back_inserter(diff));
    for (uint64_t k : diff) add(PairEvent::Exit, k);
    diff.clear();
    std::set_difference(triggerPairsNow.begin(), triggerPairsNow.end(), triggerPairs.begin(),
                        triggerPairs.end(), std::back_inserter(diff));
    for (uint64_t k : diff) add(PairEvent::Enter, k);
    // A pair counts as inside once its enter is delivered (see DispatchContacts), so a side
    // that leaves before then is never told of an exit it had no enter for.
    std::vector<uint64_t> kept;
    std::set_intersection(triggerPairs.begin(), triggerPairs.end(), triggerPairsNow.begin(),
                          triggerPairsNow.end(), std::back_inserter(kept));
    triggerPairs = std::move(kept);
    for (PairEvent& e : hits) pending.push_back(std::move(e));
}

// ---------------------------------------------------------------------------------------------
// Delivering contacts

namespace {
// Calls hook on every component of the object (and of the body's object when another), unless
// the object is on its way out.
template <class Hook>
void DeliverTo(Collider& self, const Hook& hook) {
    SceneObject* targets[2] = {&self.Object(), nullptr};
    if (RigidBody* b = self.AttachedBody(); b && &b->Object() != &self.Object()) targets[1] = &b->Object();
    Ref<SceneObject> refs[2] = {targets[0], targets[1]};
    for (auto& ref : refs) {
        SceneObject* obj = ref.Get();
        if (!obj || obj->DestroyPending()) continue;
        std::vector<Ref<Component>> comps;
        for (Component* c : obj->FindAll<Component>()) comps.emplace_back(c);
        for (auto& cref : comps) {
            Component* c = cref.Get();
            SceneObject* o = ref.Get();
            if (!c || !o || o->DestroyPending()) continue;
            hook(*c);
        }
    }
}
}  // namespace

void PhysicsWorld::DispatchContacts() {
    delivering = std::move(pending);
    pending.clear();
    // Index loop: a callback may void later events (a collider left the world).
    for (size_t i = 0; i < delivering.size(); ++i) {
        PairEvent e = delivering[i];
        if (e.kind == PairEvent::None) continue;
        auto bothSides = [&](auto&& deliver) {
            if (Collider* a = e.a.Get(); a && e.b.Get()) deliver(*a, *e.b.Get(), false);
            if (Collider* b = e.b.Get(); b && e.a.Get() && delivering[i].kind != PairEvent::None)
                deliver(*b, *e.a.Get(), true);
        };
        switch (e.kind) {
            case PairEvent::Exit:
                bothSides([](Collider& self, Collider& other, bool) {
                    Ref<Collider> o = other;
                    DeliverTo(self, [&](Component& c) {
                        if (Collider* live = o.Get()) c.OnVolumeExit(*live);
                    });
                });
                break;
            case PairEvent::Enter:
                if (!e.a || !e.b) break;
                triggerPairs.insert(std::lower_bound(triggerPairs.begin(), triggerPairs.end(), e.key), e.key);
                enterKey = e.key;
                bothSides([&](Collider& self, Collider& other, bool flipped) {
                    // Until the second side's turn only the first has heard of this pair.
                    enterToldOnly = flipped ? nullptr : &self;
                    Ref<Collider> o = other;
                    DeliverTo(self, [&](Component& c) {
                        if (Collider* live = o.Get()) c.OnVolumeEnter(*live);
                    });
                });
                enterKey = kNoPair;
                enterToldOnly = nullptr;
                break;
            case PairEvent::Hit:
                bothSides([&](Collider& self, Collider& other, bool flipped) {
                    Collision hit;
                    hit.collider = other;
                    hit.body = other.AttachedBody();
                    hit.point = e.point;
                    hit.normal = flipped ? -e.normal : e.normal;
                    hit.relativeVelocity = flipped ? -e.relativeVelocity : e.relativeVelocity;
                    DeliverTo(self, [&](Component& c) { c.OnHit(hit); });
                });
                break;
            case PairEvent::None:
                break;
        }
    }
    delivering.clear();
}

void PhysicsWorld::SendExitsOf(Collider& c) {
    if (c.slot < 0) return;
    const uint32_t me = static_cast<uint32_t>(c.slot);
    std::vector<std::pair<Ref<Collider>, Collider*>> others;  // the other side, and who alone heard the enter
    std::erase_if(triggerPairs, [&](uint64_t key) {
        const uint32_t lo = static_cast<uint32_t>(key & 0xffffffffu), hi = static_cast<uint32_t>(key >> 32);
        if (lo != me && hi != me) return false;
        others.emplace_back(colliders[lo == me ? hi : lo], key == enterKey ? enterToldOnly : nullptr);
        return true;
    });
    Ref<Collider> self = c;
    for (auto& pair : others) {
        Ref<Collider>& other = pair.first;
        Collider* toldOnly = pair.second;
        if (Collider* o = other.Get(); o && self && (!toldOnly || toldOnly == o))
            DeliverTo(*o, [&](Component& comp) {
                if (Collider* s = self.Get()) comp.OnVolumeExit(*s);
            });
        // The leaving side hears it too, unless its object is being destroyed.
        if (Collider* s = self.Get();
            s && other && !s->Object().DestroyPending() && (!toldOnly || toldOnly == s))
            DeliverTo(*s, [&](Component& comp) {
                if (Collider* o = other.Get()) comp.OnVolumeExit(*o);
            });
    }
}

void PhysicsWorld::DropPairsOf(int slot) {
    if (slot < 0) return;
    const uint32_t me = static_cast<uint32_t>(slot);
    auto involves = [&](uint64_t key) {
        return static_cast<uint32_t>(key & 0xffffffffu) == me || static_cast<uint32_t>(key >> 32) == me;
    };
    std::erase_if(triggerPairs, involves);
    std::erase_if(touchPairs, involves);
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {
struct HitCollector : btCollisionWorld::RayResultCallback {
    std::span<RaycastHit> out;
    std::vector<float>* fractions;
    int count = 0;
    uint32_t mask;
    bool triggers;
    float length;
    btVector3 from, to;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!triggers && (o->getUserIndex2() & kTrigger)) return false;
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        Collider* c =
            PhysicsWorld::ColliderOf(o, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (!c) return m_closestHitFraction;
        if (!((mask >> c->Layer()) & 1u)) return m_closestHitFraction;
        const float f = r.m_hitFraction;
        // Insert by distance; when the buffer is full the farthest falls out.
        int at = count;
        while (at > 0 && (*fractions)[static_cast<size_t>(at - 1)] > f) --at;
        const int cap = static_cast<int>(out.size());
        if (at >= cap) return m_closestHitFraction;
        const int last = std::min(count, cap - 1);
        for (int k = last; k > at; --k) {
            out[static_cast<size_t>(k)] = std::move(out[static_cast<size_t>(k - 1)]);
            (*fractions)[static_cast<size_t>(k)] = (*fractions)[static_cast<size_t>(k - 1)];
        }
        btVector3 normal =
            normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit& h = out[static_cast<size_t>(at)];
        h.collider = c;
        h.body = c->AttachedBody();
        h.point = FromBt(from.lerp(to, f));
        h.normal = FromBt(normal.normalized());
        h.distance = f * length;
        (*fractions)[static_cast<size_t>(at)] = f;
        count = std::min(count + 1, cap);
        m_collisionObject = o;
        // Full: nothing farther than the farthest kept can get in.
        if (count == cap) m_closestHitFraction = (*fractions)[static_cast<size_t>(cap - 1)];
        return m_closestHitFraction;
    }
};
}  // namespace

int PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::span<RaycastHit> hits,
                          uint32_t layerMask, TriggerHits triggers) {
    const Vec3 dir = direction.Normalized();
    if (hits.empty() || dir == Vec3{} || !(maxDistance > 0)) return 0;
    const float length = std::min(maxDistance, kQueryReach);
    Sync();
    PushPoses(false);
    native->world.updateAabbs();
    std::vector<float> fractions(hits.size());
    HitCollector cb;
    cb.out = hits;
    cb.fractions = &fractions;
    cb.mask = layerMask;
    cb.triggers = triggers == TriggerHits::Include;
    cb.length = length;
    cb.from = Bt(origin);
    cb.to = Bt(origin + dir * length);
    native->world.rayTest(cb.from, cb.to, cb);
    // The crowd's members, merged in by distance.
    rayMembers.clear();
    crowd.Raycast(origin, dir, length, layerMask, rayMembers);
    std::sort(rayMembers.begin(), rayMembers.end());
    const int cap = static_cast<int>(hits.size());
    for (const auto& [distance, member] : rayMembers) {
        auto* rec = static_cast<BodyRecord*>(clusterBodies[member]->native);
        if (rec->parts.empty()) continue;
        int at = cb.count;
        while (at > 0 && hits[static_cast<size_t>(at - 1)].distance > distance) --at;
        if (at >= cap) break;
        for (int k = std::min(cb.count, cap - 1); k > at; --k)
            hits[static_cast<size_t>(k)] = std::move(hits[static_cast<size_t>(k - 1)]);
        RaycastHit& h = hits[static_cast<size_t>(at)];
        h.collider = rec->parts[0];
        h.body = clusterBodies[member];
        h.point = origin + dir * distance;
        const Vec3 centre = crowd.Position(member);
        h.normal = (h.point - centre).Normalized();
        if (h.normal == Vec3{}) h.normal = -dir;
        h.distance = distance;
        cb.count = std::min(cb.count + 1, cap);
    }
    return cb.count;
}

Collider* PhysicsWorld::ColliderAtPoint(Vec3 point, Vec3 viewDirection, uint32_t layerMask) {
    const Vec3 dir = viewDirection.Normalized();
    if (dir == Vec3{}) return nullptr;
    RaycastHit hit;
    const float reach = kQueryReach * 0.5f;
    if (Raycast(point - dir * reach, dir, 2 * reach, {&hit, 1}, layerMask, TriggerHits::Include) == 0)
        return nullptr;
    return hit.collider.Get();
}
