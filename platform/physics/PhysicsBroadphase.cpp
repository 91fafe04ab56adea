#include "platform/physics/PhysicsBroadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <algorithm>

#include "platform/physics/PhysicsInternal.h"

namespace heist {

namespace {

/// Slack around a kinematic solid's bounds, and how far ahead of its motion they reach (as a
/// share of its half size): a character then changes its tree leaf every few frames rather
/// than at every move. Queries test the exact shape inside, so only their walks see the slack.
constexpr btScalar kKinematicMargin = 0.1f;
constexpr btScalar kKinematicLead = 0.5f;

enum class Kind { Fixed, Pinned, Kinematic };

Kind kindOf(void* userPtr) {
    const auto* co = static_cast<const btCollisionObject*>(userPtr);
    const auto* o = co ? static_cast<const PhysOwner*>(co->getUserPointer()) : nullptr;
    if (!o) return Kind::Fixed;
    if (o->trigger || o->dynamic) return Kind::Pinned;
    if (o->movable && !o->isBody) return Kind::Kinematic;
    return Kind::Fixed;
}

// Bullet's stage lists: doubly linked through links[0] (previous) and links[1] (next).
void listAppend(btDbvtProxy* item, btDbvtProxy*& list) {
    item->links[0] = nullptr;
    item->links[1] = list;
    if (list) list->links[0] = item;
    list = item;
}

void listRemove(btDbvtProxy* item, btDbvtProxy*& list) {
    if (item->links[0])
        item->links[0]->links[1] = item->links[1];
    else
        list = item->links[1];
    if (item->links[1]) item->links[1]->links[0] = item->links[0];
}

struct PairCollider : btDbvt::ICollide {
    explicit PairCollider(btDbvtBroadphase& b) : bp(b) {}
    btDbvtBroadphase& bp;
    void Process(const btDbvtNode* a, const btDbvtNode* b) override {
        bp.m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(a->data),
                                           static_cast<btDbvtProxy*>(b->data));
        ++bp.m_newpairs;
    }
};

struct AabbTester : btDbvt::ICollide {
    explicit AabbTester(btBroadphaseAabbCallback& c) : cb(c) {}
    btBroadphaseAabbCallback& cb;
    void Process(const btDbvtNode* leaf) override {
        cb.process(static_cast<btDbvtProxy*>(leaf->data));
    }
};

}  // namespace

PhysicsBroadphase::PhysicsBroadphase() {
    // Pairs are looked for once per step, tree against tree, rather than at every bounds
    // update: moving colliders are posed before every query and again by the step.
    m_deferedcollide = true;
}

btBroadphaseProxy* PhysicsBroadphase::createProxy(const btVector3& aabbMin,
                                                  const btVector3& aabbMax, int shapeType,
                                                  void* userPtr, int group, int mask,
                                                  btDispatcher* dispatcher) {
    const Kind kind = kindOf(userPtr);
    if (kind != Kind::Kinematic) {
        btBroadphaseProxy* p = btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr,
                                                             group, mask, dispatcher);
        if (kind == Kind::Pinned) pinned_.push_back(static_cast<btDbvtProxy*>(p));
        return p;
    }
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16))
        btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
    proxy->stage = kKinematicStage;
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = kinematic_.insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
    return proxy;
}

void PhysicsBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    if (proxy->stage != kKinematicStage) {
        if (auto it = std::find(pinned_.begin(), pinned_.end(), proxy); it != pinned_.end()) {
            *it = pinned_.back();
            pinned_.pop_back();
        }
        btDbvtBroadphase::destroyProxy(absProxy, dispatcher);
        return;
    }
    kinematic_.remove(proxy->leaf);
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    btAlignedFree(proxy);
    m_needcleanup = true;
}

void PhysicsBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin,
                                const btVector3& aabbMax, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    if (proxy->stage != kKinematicStage) {
        btDbvtBroadphase::setAabb(absProxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
    bool changed;
    if (Intersect(proxy->leaf->volume, box)) {
        const btVector3 delta = aabbMin - proxy->m_aabbMin;
        btVector3 lead = (proxy->m_aabbMax - proxy->m_aabbMin) * (btScalar(0.5) * kKinematicLead);
        for (int i = 0; i < 3; ++i)
            if (delta[i] < 0) lead[i] = -lead[i];
        changed = kinematic_.update(proxy->leaf, box, lead, kKinematicMargin);
    } else {
        kinematic_.update(proxy->leaf, box);  // a jump: no lead
        changed = true;
    }
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    // Its pairs may have ended: the step's clean-up looks at them.
    if (changed) m_needcleanup = true;
}

bool PhysicsBroadphase::enters(const btDbvtNode* node, const btVector3& from,
                               const btBroadphaseRayCallback& cb, const btVector3& aabbMin,
                               const btVector3& aabbMax, btScalar& at) {
    const btVector3 bounds[2] = {node->volume.Mins() - aabbMax, node->volume.Maxs() - aabbMin};
    at = 1;
    return btRayAabb2(from, cb.m_rayDirectionInverse, cb.m_signs, bounds, at, 0, cb.m_lambda_max);
}

void PhysicsBroadphase::rayTest(const btVector3& rayFrom, const btVector3& /*rayTo*/,
                                btBroadphaseRayCallback& cb, const btVector3& aabbMin,
                                const btVector3& aabbMax) {
    walkRay(rayFrom, cb, aabbMin, aabbMax, true);
}

void PhysicsBroadphase::rayTestWithoutCharacters(const btVector3& rayFrom,
                                                 btBroadphaseRayCallback& cb) {
    const btVector3 zero(0, 0, 0);
    walkRay(rayFrom, cb, zero, zero, false);
}

void PhysicsBroadphase::walkRay(const btVector3& rayFrom, btBroadphaseRayCallback& cb,
                                const btVector3& aabbMin, const btVector3& aabbMax,
                                bool characters) {
    // Bullet's walk of its trees (the characters' one too), nearest node first, reading the
    // callback's reach at every node: a nearest-hit callback that shortens it as it finds hits
    // skips whatever lies behind its nearest hit so far, and one that drops it to 0 ends the
    // walk.
    rayStack_.clear();
    auto push = [&](const btDbvtNode* node) {
        btScalar at;
        if (node && enters(node, rayFrom, cb, aabbMin, aabbMax, at))
            rayStack_.push_back({node, at});
    };
    push(m_sets[1].m_root);
    push(m_sets[0].m_root);
    if (characters) push(kinematic_.m_root);
    // Farther entries lower on the stack: the nearer comes off first.
    std::sort(rayStack_.begin(), rayStack_.end(),
              [](const RayEntry& a, const RayEntry& b) { return a.at > b.at; });
    const bool reach = cb.m_lambda_max > 0;
    while (!rayStack_.empty() && (!reach || cb.m_lambda_max > 0)) {
        const RayEntry e = rayStack_.back();
        rayStack_.pop_back();
        if (!(e.at < cb.m_lambda_max)) continue;  // behind the nearest hit found since
        if (!e.node->isinternal()) {
            cb.process(static_cast<btDbvtProxy*>(e.node->data));
            continue;
        }
        btScalar a0, a1;
        const bool in0 = enters(e.node->childs[0], rayFrom, cb, aabbMin, aabbMax, a0);
        const bool in1 = enters(e.node->childs[1], rayFrom, cb, aabbMin, aabbMax, a1);
        if (in0 && in1) {
            if (a0 < a1) {
                rayStack_.push_back({e.node->childs[1], a1});
                rayStack_.push_back({e.node->childs[0], a0});
            } else {
                rayStack_.push_back({e.node->childs[0], a0});
                rayStack_.push_back({e.node->childs[1], a1});
            }
        } else if (in0) {
            rayStack_.push_back({e.node->childs[0], a0});
        } else if (in1) {
            rayStack_.push_back({e.node->childs[1], a1});
        }
    }
}

void PhysicsBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                                 btBroadphaseAabbCallback& callback) {
    AabbTester tester(callback);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(aabbMin, aabbMax);
    kinematic_.collideTV(kinematic_.m_root, bounds, tester);
    m_sets[0].collideTV(m_sets[0].m_root, bounds, tester);
    m_sets[1].collideTV(m_sets[1].m_root, bounds, tester);
}

void PhysicsBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Bodies and triggers stay in the dynamic set, where the characters' tree meets them.
    for (btDbvtProxy* p : pinned_) {
        if (p->stage == m_stageCurrent) continue;
        if (p->stage == STAGECOUNT) {
            m_sets[1].remove(p->leaf);
            p->leaf = m_sets[0].insert(btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax), p);
            m_needcleanup = true;
        }
        listRemove(p, m_stageRoots[p->stage]);
        p->stage = m_stageCurrent;
        listAppend(p, m_stageRoots[m_stageCurrent]);
    }
    collide(dispatcher);
    if (kinematic_.m_root) {
        kinematic_.optimizeIncremental(1);
        if (m_sets[0].m_root) {
            PairCollider c(*this);
            kinematic_.collideTTpersistentStack(kinematic_.m_root, m_sets[0].m_root, c);
        }
    }
    performDeferredRemoval(dispatcher);
}

void PhysicsBroadphase::getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const {
    btDbvtBroadphase::getBroadphaseAabb(aabbMin, aabbMax);
    if (!kinematic_.empty()) {
        if (m_sets[0].empty() && m_sets[1].empty()) {
            aabbMin = kinematic_.m_root->volume.Mins();
            aabbMax = kinematic_.m_root->volume.Maxs();
        } else {
            aabbMin.setMin(kinematic_.m_root->volume.Mins());
            aabbMax.setMax(kinematic_.m_root->volume.Maxs());
        }
    }
}

}  // namespace heist
