#pragma once
// The physics world of one engine, over Bullet: steps the bodies at the fixed step, keeps
// colliders in step with their objects, finds trigger and collision contacts and delivers them
// after the step, and answers ray and point queries.
//
// Bodies of the Cluster group (the balloons of a bunch) are not Bullet's: they are members of
// the world's BalloonCrowd, which moves them, keeps them apart and meets the level's colliders
// and triggers near them (see balloon_crowd.h); their contacts and volumes with the rest are
// reported like any other. A cluster body's trigger colliders (a released balloon) stay Bullet
// objects following their transforms, like every other trigger.
//
// One world serves both scenes of an engine (the loaded one and the one of objects kept across
// loads), so a kept character still meets the level. Components join it in OnEnable and leave
// it in OnDisable (which also runs before OnDestroy); a collider or body enabled while no world
// is installed stays outside physics.
//
// Hook-up: the engine's physics phase calls Step(Time::FixedDeltaTime()) and then
// DispatchContacts() once per fixed step. Until the engine has a phase of its own for it,
// InstallPhysics(engine) attaches exactly that to the engine's Physics and Contacts phases.
//
// - Before each step (and each query) the world takes in what moved: static colliders, volumes
//   and kinematic bodies whose transform Version() changed since they were last pushed, so an
//   unmoved level costs one compare per collider (PosesPushed counts them). Dynamic bodies are
//   written back after the step; a transform moved by game code places its body (a teleport).
// - Shapes, sizes, layers and the volume flag rebuild before the next step; a static collider or
//   volume whose world scale changes keeps its Bullet object and takes a shape of the new size.
// - Contacts come from the dispatcher's manifolds after the step, no per-call pair tests. Volumes
//   are tested whenever one side is awake, so a kinematic character crossing a static volume is
//   seen. DispatchContacts delivers exits, enters, then hits (OnHit once when a touch begins) to
//   every component of both objects and of the objects owning their bodies. A collider leaving
//   the world inside a volume sends the exit at once.
// - Cluster bodies (BodyGroup::Cluster: the balloons) are no Bullet bodies: the world's balloon
//   crowd (internal/balloon_crowd.h) steps them after Bullet, keeps them apart and meets them
//   with the colliders and volumes Bullet's broadphase finds within their bounds, one query a
//   step; what it finds goes through the same pair lists, so components get the same hooks.
//   Rays see both.
// - Layers 0..31 all meet unless SetLayersMeet says otherwise; two objects without a body never
//   pair. Raycast fills the caller's buffer nearest first; ColliderAtPoint picks the frontmost
//   collider whose outline across the view holds the point (touch picking).

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/engine_context.h"
#include "platform/core/vec.h"
#include "platform/physics/internal/balloon_crowd.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigid_body.h"

class Engine;
class btCollisionObject;

class PhysicsWorld {
  public:
    /// A world for this engine; it becomes the engine's world (Current() while the engine is
    /// current) until destroyed. Components already enabled are not picked up: install first.
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of the current engine, or nullptr.
    static PhysicsWorld* Current();

    Vec3 Gravity() const { return gravity; }
    void SetGravity(Vec3 g);

    /// Whether colliders on two layers meet (collide, or see each other as triggers and in
    /// queries of the other's layer). Every pair meets by default; symmetric.
    bool LayersMeet(int a, int b) const;
    /// Sets whether layers a and b meet, both ways.
    void SetLayersMeet(int a, int b, bool meet);

    /// One step of dt seconds: the static colliders, triggers and kinematic bodies whose
    /// transforms changed since they were last taken in go to Bullet (a collider whose world
    /// scale changed gets a new shape, a part moved inside its body moves in the compound),
    /// Bullet steps, the crowd steps against the colliders around it, dynamic and cluster
    /// bodies are written back to their transforms, and the contacts found are buffered for
    /// DispatchContacts.
    void Step(float dt);
    /// Delivers the contacts buffered by the last Step: OnVolumeExit, then OnVolumeEnter, then
    /// OnHit, to every component of both objects involved (and of the objects owning their
    /// bodies). Safe when a callback destroys, disables or moves either side.
    void DispatchContacts();

    /// Casts a ray (direction need not be unit length) up to maxDistance and fills hits with
    /// the nearest ones first; returns how many it wrote, never more than hits.size().
    /// Only colliders on layers in layerMask count; triggers only with TriggerHits::Include.
    int Raycast(Vec3 origin, Vec3 direction, float maxDistance, std::span<RaycastHit> hits,
                uint32_t layerMask = kAllLayers, TriggerHits triggers = TriggerHits::Ignore);
    /// The collider under a point as seen along viewDirection (the camera's forward): the one
    /// whose shape, projected on the plane across viewDirection, contains the point's
    /// projection; of several, the nearest to the viewer. nullptr when none. Triggers count.
    Collider* ColliderAtPoint(Vec3 point, Vec3 viewDirection, uint32_t layerMask = kAllLayers);

    /// Counts of what Bullet holds (for tests and diagnostics).
    int BulletObjectCount() const;
    int ContactManifoldCount() const;
    int BodyCount() const;
    /// The cluster bodies' solver (for tests and benchmarks).
    const BalloonCrowd& Crowd() const { return crowd; }
    /// Poses handed from transforms to Bullet since the world was made: static colliders,
    /// triggers, kinematic bodies, teleported dynamic bodies and parts moved inside their body.
    /// Only what moved is handed over, so an unmoved level adds nothing (for tests).
    uint64_t PosesPushed() const { return posesPushed; }

    // The Bullet side, private to the physics sources.
    struct Native;
    struct ColliderRecord;
    struct BodyRecord;
    /// The collider a Bullet object (and, for a compound body, its child) stands for.
    static Collider* ColliderOf(const btCollisionObject* object, int child);

  private:
    friend class Collider;
    friend class RigidBody;
    struct PairEvent;

    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(RigidBody& b);
    void Remove(RigidBody& b);
    void MarkDirty(Collider& c);
    void MarkDirty(RigidBody& b);
    void Sync();
    void BuildCollider(Collider& c);
    void BuildBody(RigidBody& b);
    void DetachNative(Collider& c);
    void PushPoses(bool applyMoves);
    void UnhookBody(RigidBody& b);
    RigidBody* NearestBody(const Collider& c) const;
    void PullPoses();
    void StepCrowd(float dt);
    void GatherObstacles();
    void CollectContacts();
    void SendExitsOf(Collider& c);
    void DropPairsOf(int slot);

    Engine* engine;
    std::shared_ptr<EngineContext> context;  // where this world entered itself (engine_context.h)
    std::unique_ptr<Native> native;
    Vec3 gravity{0, -9.81f, 0};
    uint32_t layerMatrix[32];
    BalloonCrowd crowd;  // member i is clusterBodies[i]
    std::vector<Vec3> crowdForces;  // by member: force for the next step
    std::vector<BalloonCrowd::Obstacle> obstacles;  // this step's, for the crowd
    std::vector<Collider*> obstacleColliders;
    std::vector<const btCollisionObject*> obstacleObjects;  // the Bullet object each came from
    std::vector<std::pair<float, uint32_t>> rayMembers;
    uint64_t posesPushed = 0;

    std::vector<Collider*> colliders;  // by slot; nullptr for a free slot
    std::vector<int> freeSlots;
    std::vector<RigidBody*> bodies;         // Default group
    std::vector<RigidBody*> clusterBodies;  // Cluster group, stepped in their own loop
    std::vector<Collider*> dirtyColliders;
    std::vector<RigidBody*> dirtyBodies;

    // Pairs of collider slots (low slot in the high half), sorted; the last step's and this one's.
    std::vector<uint64_t> triggerPairs, triggerPairsNow;
    std::vector<uint64_t> touchPairs, touchPairsNow;
    std::vector<PairEvent> pending;  // found by the last step, for DispatchContacts
    std::vector<PairEvent> delivering;
    static constexpr uint64_t kNoPair = ~uint64_t{0};
    uint64_t enterKey = kNoPair;        // the pair whose enter is being delivered
    Collider* enterToldOnly = nullptr;  // while only this side of it has heard the enter
};

/// Installs a physics world on the engine and attaches its step and its contact delivery to
/// the engine's Physics and Contacts phases (once per engine). The caller keeps the world; it must outlive
/// nothing, since components leave it on their own and a destroyed world lets them go.
std::unique_ptr<PhysicsWorld> InstallPhysics(Engine& engine);
