#pragma once
// The broadphase of PhysicsWorld; private to platform/physics.
//
// Bullet's tree broadphase, with the pair rules of the world built into where proxies live.
// A pair is only of use when one side is a dynamic body or a trigger ("pinned" proxies here):
// kinematic solids (characters) meet neither static solids nor each other. So kinematic
// solids get a tree of their own, searched each step against the dynamic set only, where the
// pinned proxies always stay (Bullet would move a sleeping body or a resting trigger into the
// fixed set, out of the kinematic tree's reach). Static solids keep to Bullet's fixed set.
// A step with many moving characters then pays for pair search in proportion to its bodies
// and triggers, not to its characters; queries walk all three trees.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <vector>

namespace heist {

class PhysicsBroadphase : public btDbvtBroadphase {
public:
    PhysicsBroadphase();

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                 btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    /// rayTest without the kinematic solids (characters): level geometry, bodies, triggers.
    void rayTestWithoutCharacters(const btVector3& rayFrom, btBroadphaseRayCallback& rayCallback);
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;

private:
    /// Stage mark of a proxy in the kinematic tree (Bullet's stages are 0 .. STAGECOUNT).
    static constexpr int kKinematicStage = STAGECOUNT + 1;
    /// Whether the ray (swept by the box aabbMin .. aabbMax) enters the node before the
    /// callback's reach, and where (a fraction of the ray).
    static bool enters(const btDbvtNode* node, const btVector3& from,
                       const btBroadphaseRayCallback& cb, const btVector3& aabbMin,
                       const btVector3& aabbMax, btScalar& at);

    void walkRay(const btVector3& from, btBroadphaseRayCallback& cb, const btVector3& aabbMin,
                 const btVector3& aabbMax, bool characters);

    struct RayEntry {
        const btDbvtNode* node;
        btScalar at;
    };
    btDbvt kinematic_;
    std::vector<btDbvtProxy*> pinned_;
    std::vector<RayEntry> rayStack_;
};

}  // namespace heist
