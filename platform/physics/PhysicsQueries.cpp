// Ray, line and sphere casts of PhysicsWorld.
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsInternal.h"

namespace heist {

namespace {

/// Rays longer than this are cut to it (an "infinite" ray).
constexpr float kMaxQueryDistance = 100000.f;

bool hitsTriggers(QueryTriggers q, bool global) {
    return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && global);
}

/// Child index of a compound hit, or -1.
int childOf(const btCollisionWorld::LocalShapeInfo* info) {
    return (info && info->m_shapePart == -1) ? info->m_triangleIndex : -1;
}

bool acceptProxy(const btBroadphaseProxy* p, std::uint32_t mask, bool triggers) {
    if (!(static_cast<std::uint32_t>(p->m_collisionFilterGroup) & mask)) return false;
    if (!triggers) {
        auto* co = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    }
    return true;
}

void fill(RaycastHit& h, const ColliderRec& r, const Vec3& point, const Vec3& normal, float distance) {
    h.object = r.spec.object;
    h.collider = r.spec.component;
    h.colliderId = r.id;
    h.point = point;
    h.normal = normal;
    h.distance = distance;
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    ClosestRay(const PhysicsWorld::Impl& m, std::uint32_t mask, bool triggers) : impl(m), mask(mask), triggers(triggers) {}
    const PhysicsWorld::Impl& impl;
    std::uint32_t mask;
    bool triggers;
    ColliderRec* rec = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* p) const override { return acceptProxy(p, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderRec* c = impl.recOf(r.m_collisionObject, childOf(r.m_localShapeInfo));
        if (!c || PhysicsWorld::Impl::deadComponent(*c)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        rec = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct AllRay : btCollisionWorld::RayResultCallback {
    AllRay(const PhysicsWorld::Impl& m, std::uint32_t mask, bool triggers, std::vector<RaycastHit>& out,
           const btVector3& from, const btVector3& to, float length)
        : impl(m), mask(mask), triggers(triggers), out(out), from(from), to(to), length(length) {}
    const PhysicsWorld::Impl& impl;
    std::uint32_t mask;
    bool triggers;
    std::vector<RaycastHit>& out;
    btVector3 from, to;
    float length;

    bool needsCollision(btBroadphaseProxy* p) const override { return acceptProxy(p, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderRec* c = impl.recOf(r.m_collisionObject, childOf(r.m_localShapeInfo));
        if (!c || PhysicsWorld::Impl::deadComponent(*c)) return m_closestHitFraction;
        float d = r.m_hitFraction * length;
        RaycastHit* slot = nullptr;
        for (RaycastHit& h : out)
            if (h.colliderId == c->id) {
                if (h.distance <= d) return m_closestHitFraction;  // keep the nearer hit of a mesh
                slot = &h;
                break;
            }
        if (!slot) slot = &out.emplace_back();
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        btVector3 p = from.lerp(to, r.m_hitFraction);
        fill(*slot, *c, fromBt(p), fromBt(n), d);
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;  // 1: keep collecting
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    ClosestSweep(const PhysicsWorld::Impl& m, std::uint32_t mask, bool triggers) : impl(m), mask(mask), triggers(triggers) {}
    const PhysicsWorld::Impl& impl;
    std::uint32_t mask;
    bool triggers;
    ColliderRec* rec = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* p) const override { return acceptProxy(p, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        ColliderRec* c = impl.recOf(r.m_hitCollisionObject, childOf(r.m_localShapeInfo));
        if (!c || PhysicsWorld::Impl::deadComponent(*c)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        rec = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

/// Normalises a query direction and length; false for a query that cannot hit anything.
bool prepare(const Vec3& direction, float& maxDistance, Vec3& unit) {
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance > 0)) return false;
    unit = direction / len;
    if (!(maxDistance < kMaxQueryDistance)) maxDistance = kMaxQueryDistance;  // also NaN, infinity
    return true;
}

}  // namespace

bool PhysicsWorld::Impl::deadComponent(const ColliderRec& r) { return r.spec.component && r.spec.component->destroyed(); }

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit* hit,
                           std::uint32_t layerMask, QueryTriggers triggers) {
    Vec3 unit;
    if (!prepare(direction, maxDistance, unit)) return false;
    Impl& m = *impl_;
    m.syncMoving();
    btVector3 from = toBt(origin), to = toBt(origin + unit * maxDistance);
    ClosestRay cb(m, layerMask, hitsTriggers(triggers, queriesHitTriggers));
    m.world->rayTest(from, to, cb);
    if (!cb.rec) return false;
    if (hit) fill(*hit, *cb.rec, fromBt(from.lerp(to, cb.m_closestHitFraction)), fromBt(cb.normal), cb.m_closestHitFraction * maxDistance);
    return true;
}

std::size_t PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     std::vector<RaycastHit>& out, std::uint32_t layerMask, QueryTriggers triggers) {
    out.clear();
    Vec3 unit;
    if (!prepare(direction, maxDistance, unit)) return 0;
    Impl& m = *impl_;
    m.syncMoving();
    btVector3 from = toBt(origin), to = toBt(origin + unit * maxDistance);
    AllRay cb(m, layerMask, hitsTriggers(triggers, queriesHitTriggers), out, from, to, maxDistance);
    m.world->rayTest(from, to, cb);
    return out.size();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 std::uint32_t layerMask, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    raycastAll(origin, direction, maxDistance, out, layerMask, triggers);
    return out;
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, RaycastHit* hit, std::uint32_t layerMask,
                            QueryTriggers triggers) {
    return raycast(from, to - from, glm::length(to - from), hit, layerMask, triggers);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              RaycastHit* hit, std::uint32_t layerMask, QueryTriggers triggers) {
    Vec3 unit;
    if (!prepare(direction, maxDistance, unit) || !(radius > 0) || !std::isfinite(radius)) return false;
    Impl& m = *impl_;
    m.syncMoving();
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + unit * maxDistance));
    ClosestSweep cb(m, layerMask, hitsTriggers(triggers, queriesHitTriggers));
    m.world->convexSweepTest(&sphere, from, to, cb, 0.f);
    if (!cb.rec) return false;
    if (hit) fill(*hit, *cb.rec, fromBt(cb.point), fromBt(cb.normal.safeNormalize()), cb.m_closestHitFraction * maxDistance);
    return true;
}

}  // namespace heist
