#pragma once
// The physics world's broadphase: Bullet's dynamic tree for everything but the cluster bodies
// (the balloons of a bunch), which live in a tree of their own.
//
// A bunch's balloons overlap each other all the time, so in one tree every moving balloon would
// visit every neighbour before the pair filter drops the pair. Here a moving cluster body is
// tested only against the main tree (poles, fans, triggers, the character, the level), and a
// moving object of the main tree against the cluster tree as well; cluster bodies meet each
// other only while their mutual contacts are solved by Bullet. Every pair found goes to the one
// pair cache of the main broadphase, through the world's pair filter as before.
//
// Private to the physics sources (it speaks Bullet).

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

class ClusterBroadphase : public btBroadphaseInterface {
  public:
    /// clusterFlag: the bit of a Bullet object's user index 2 that marks a cluster body (read
    /// when its proxy is made); clusterPairs: whether cluster bodies pair with each other.
    ClusterBroadphase(int clusterFlag, const bool* clusterPairs);
    ~ClusterBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                   btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override;
    const btOverlappingPairCache* getOverlappingPairCache() const override;
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    /// Finds every pair of overlapping cluster bodies now (when their contacts go back to Bullet).
    void PairClusterNow();
    /// Cluster bodies in the cluster tree (for tests).
    int ClusterProxyCount() const { return cluster.m_leaves; }

  private:
    struct PairFinder;
    static bool IsCluster(const btBroadphaseProxy* proxy);
    void FindPairsOfMoved(btDbvtProxy* proxy);

    btDbvtBroadphase main;
    btDbvt cluster;
    int clusterFlag;
    const bool* clusterPairs;
};
