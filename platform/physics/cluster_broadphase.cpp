#include "platform/physics/internal/cluster_broadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace {
// Marks a proxy of the cluster tree; the main broadphase uses stages 0 to STAGECOUNT.
constexpr int kClusterStage = 1000;
}  // namespace

// Hands every overlapping pair of leaves to the shared pair cache, the way the main broadphase
// does for its own (the cache asks the pair filter first).
struct ClusterBroadphase::PairFinder : btDbvt::ICollide {
    btDbvtBroadphase* main;
    btDbvtProxy* proxy = nullptr;  // the leaf tested against a tree with collideTV

    explicit PairFinder(btDbvtBroadphase* m) : main(m) {}
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        if (a == b) return;
        main->m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data),
                                              static_cast<btDbvtProxy*>(b->data));
        ++main->m_newpairs;
    }
    void Process(const btDbvtNode* n) override { Process(n, proxy->leaf); }
};

ClusterBroadphase::ClusterBroadphase(int flag, const bool* pairs) : clusterFlag(flag), clusterPairs(pairs) {}

ClusterBroadphase::~ClusterBroadphase() = default;

bool ClusterBroadphase::IsCluster(const btBroadphaseProxy* proxy) {
    return static_cast<const btDbvtProxy*>(proxy)->stage == kClusterStage;
}

btBroadphaseProxy* ClusterBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                                  int shapeType, void* userPtr, int group, int mask,
                                                  btDispatcher* dispatcher) {
    const auto* object = static_cast<const btCollisionObject*>(userPtr);
    const btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    PairFinder finder(&main);
    if (!object || !(object->getUserIndex2() & clusterFlag)) {
        auto* proxy = static_cast<btDbvtProxy*>(
            main.createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher));
        finder.proxy = proxy;
        cluster.collideTV(cluster.m_root, volume, finder);
        return proxy;
    }
    auto* proxy =
        new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
    proxy->stage = kClusterStage;
    proxy->m_uniqueId = ++main.m_gid;  // one sequence for both trees: the pair cache keys on it
    proxy->leaf = cluster.insert(volume, proxy);
    finder.proxy = proxy;
    main.m_sets[0].collideTV(main.m_sets[0].m_root, volume, finder);
    main.m_sets[1].collideTV(main.m_sets[1].m_root, volume, finder);
    if (*clusterPairs) cluster.collideTV(cluster.m_root, volume, finder);
    return proxy;
}

void ClusterBroadphase::destroyProxy(btBroadphaseProxy* absproxy, btDispatcher* dispatcher) {
    if (!IsCluster(absproxy)) {
        main.destroyProxy(absproxy, dispatcher);
        return;
    }
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    cluster.remove(proxy->leaf);
    main.m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    btAlignedFree(proxy);
    main.m_needcleanup = true;
}

void ClusterBroadphase::FindPairsOfMoved(btDbvtProxy* proxy) {
    PairFinder finder(&main);
    main.m_needcleanup = true;
    main.m_sets[1].collideTTpersistentStack(main.m_sets[1].m_root, proxy->leaf, finder);
    main.m_sets[0].collideTTpersistentStack(main.m_sets[0].m_root, proxy->leaf, finder);
    if (*clusterPairs) cluster.collideTTpersistentStack(cluster.m_root, proxy->leaf, finder);
}

void ClusterBroadphase::setAabb(btBroadphaseProxy* absproxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absproxy);
    if (!IsCluster(proxy)) {
        // The main tree finds the pairs within itself; when the proxy's box in it grew or
        // moved, the cluster tree is asked too.
        const btDbvtNode* leafBefore = proxy->leaf;
        const btDbvtVolume before = proxy->leaf->volume;
        main.setAabb(proxy, aabbMin, aabbMax, dispatcher);
        if (proxy->leaf != leafBefore || NotEqual(proxy->leaf->volume, before)) {
            PairFinder finder(&main);
            cluster.collideTTpersistentStack(cluster.m_root, proxy->leaf, finder);
        }
        return;
    }
    // As the main tree updates its moving proxies: the leaf keeps a margin around the box and
    // is only moved (and its pairs looked for) when the box leaves it.
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool moved = true;
    if (Intersect(proxy->leaf->volume, volume))
        moved = cluster.update(proxy->leaf, volume, btVector3(0, 0, 0), gDbvtMargin);
    else
        cluster.update(proxy->leaf, volume);
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    if (moved) FindPairsOfMoved(proxy);
}

void ClusterBroadphase::getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const {
    aabbMin = proxy->m_aabbMin;
    aabbMax = proxy->m_aabbMax;
}

namespace {
struct RayTester : btDbvt::ICollide {
    btBroadphaseRayCallback& callback;
    explicit RayTester(btBroadphaseRayCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btDbvtProxy*>(leaf->data)); }
};
struct AabbTester : btDbvt::ICollide {
    btBroadphaseAabbCallback& callback;
    explicit AabbTester(btBroadphaseAabbCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btDbvtProxy*>(leaf->data)); }
};
}  // namespace

void ClusterBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                                btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                                const btVector3& aabbMax) {
    main.rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    if (!cluster.m_root) return;
    btAlignedObjectArray<const btDbvtNode*> stack;
    RayTester tester(rayCallback);
    cluster.rayTestInternal(cluster.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse,
                            rayCallback.m_signs, rayCallback.m_lambda_max, aabbMin, aabbMax, stack, tester);
}

void ClusterBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
    main.aabbTest(aabbMin, aabbMax, callback);
    AabbTester tester(callback);
    cluster.collideTV(cluster.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), tester);
}

void ClusterBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The main broadphase's pass keeps its trees balanced a little each step and drops pairs
    // whose boxes no longer meet, the cluster's among them (they are proxies of the same kind).
    cluster.optimizeIncremental(1 + (cluster.m_leaves * main.m_dupdates) / 100);
    main.calculateOverlappingPairs(dispatcher);
}

btOverlappingPairCache* ClusterBroadphase::getOverlappingPairCache() {
    return main.getOverlappingPairCache();
}

const btOverlappingPairCache* ClusterBroadphase::getOverlappingPairCache() const {
    return main.getOverlappingPairCache();
}

void ClusterBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    main.getBroadphaseAabb(aabbMin, aabbMax);
    if (!cluster.m_root) return;
    aabbMin.setMin(cluster.m_root->volume.Mins());
    aabbMax.setMax(cluster.m_root->volume.Maxs());
}

void ClusterBroadphase::PairClusterNow() {
    if (!cluster.m_root) return;
    PairFinder finder(&main);
    main.m_needcleanup = true;
    cluster.collideTT(cluster.m_root, cluster.m_root, finder);
}
