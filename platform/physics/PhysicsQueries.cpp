// Ray, line and sphere casts of PhysicsWorld.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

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

void fill(RaycastHit& h, const ColliderRec& r, const Vec3& point, const Vec3& normal,
          float distance) {
    h.object = r.spec.object;
    h.collider = r.spec.component;
    h.colliderId = r.id;
    h.point = point;
    h.normal = normal;
    h.distance = distance;
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
    ClosestRay(const PhysicsWorld::Impl& m, std::uint32_t mask, bool triggers)
        : impl(m), mask(mask), triggers(triggers) {}
    const PhysicsWorld::Impl& impl;
    std::uint32_t mask;
    bool triggers;
    ColliderRec* rec = nullptr;
    btVector3 normal{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* p) const override {
        return acceptProxy(p, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        ColliderRec* c = impl.recOf(r.m_collisionObject, childOf(r.m_localShapeInfo));
        if (!c || PhysicsWorld::Impl::deadComponent(*c)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        rec = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

struct AllRay : btCollisionWorld::RayResultCallback {
    AllRay(const PhysicsWorld::Impl& m, std::uint32_t mask, bool triggers,
           std::vector<RaycastHit>& out, const btVector3& from, const btVector3& to, float length)
        : impl(m), mask(mask), triggers(triggers), out(out), from(from), to(to), length(length) {}
    const PhysicsWorld::Impl& impl;
    std::uint32_t mask;
    bool triggers;
    std::vector<RaycastHit>& out;
    btVector3 from, to;
    float length;
    /// The piece of the ray handed to Bullet for the current collider, as fractions of the
    /// whole ray (see PiecewiseRay).
    float pieceStart = 0, pieceLength = 1;

    bool needsCollision(btBroadphaseProxy* p) const override {
        return acceptProxy(p, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        ColliderRec* c = impl.recOf(r.m_collisionObject, childOf(r.m_localShapeInfo));
        if (!c || PhysicsWorld::Impl::deadComponent(*c)) return m_closestHitFraction;
        float f = pieceStart + r.m_hitFraction * pieceLength;  // fraction of the whole ray
        float d = f * length;
        RaycastHit* slot = nullptr;
        for (RaycastHit& h : out)
            if (h.colliderId == c->id) {
                if (h.distance <= d) return m_closestHitFraction;  // keep the nearer hit of a mesh
                slot = &h;
                break;
            }
        if (!slot) slot = &out.emplace_back();
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        btVector3 p = from.lerp(to, f);
        fill(*slot, *c, fromBt(p), fromBt(n), d);
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;  // 1: keep collecting
    }
};

/// Exact ray tests against the primitive shapes, in the shape's own frame: `o` the ray's start,
/// `d` the ray's whole length and direction (fraction 1 at its end). Each gives the entry
/// fraction and the outward normal, and - as Bullet's convex ray test - no hit for a ray that
/// starts inside the shape.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& he, btScalar& t,
            btVector3& n) {
    btScalar t0 = 0, t1 = 1;
    int axis = -1;
    btScalar sign = 0;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (o[i] < -he[i] || o[i] > he[i]) inside = false;
        if (d[i] == 0) {
            if (o[i] < -he[i] || o[i] > he[i]) return false;
            continue;
        }
        btScalar a = (-he[i] - o[i]) / d[i], b = (he[i] - o[i]) / d[i];
        btScalar s = -1;
        if (a > b) {
            std::swap(a, b);
            s = 1;
        }
        if (a > t0) {
            t0 = a;
            axis = i;
            sign = s;
        }
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (inside || axis < 0) return false;
    t = t0;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

bool raySphere(const btVector3& o, const btVector3& d, btScalar r, btScalar& t, btVector3& n) {
    const btScalar a = d.length2();
    const btScalar b = o.dot(d);
    const btScalar c = o.length2() - r * r;
    if (c <= 0 || a <= 0) return false;  // starts inside (or no ray)
    const btScalar disc = b * b - a * c;
    if (disc < 0 || b > 0) return false;
    const btScalar hit = (-b - std::sqrt(disc)) / a;
    if (hit < 0 || hit > 1) return false;
    t = hit;
    n = (o + d * hit).normalized();
    return true;
}

/// A capsule around the segment from -h to +h along `axis`, of radius `r`.
bool rayCapsule(const btVector3& o, const btVector3& d, int axis, btScalar h, btScalar r,
                btScalar& t, btVector3& n) {
    // Inside: closer than r to the segment.
    {
        btVector3 c(0, 0, 0);
        c[axis] = std::clamp(o[axis], -h, h);
        if ((o - c).length2() <= r * r) return false;
    }
    bool found = false;
    btScalar best = 2;
    // The side: the cylinder part, an infinite cylinder clipped to |y| <= h.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const btScalar a = d[u] * d[u] + d[v] * d[v];
    if (a > 0) {
        const btScalar b = o[u] * d[u] + o[v] * d[v];
        const btScalar c = o[u] * o[u] + o[v] * o[v] - r * r;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar hit = (-b - std::sqrt(disc)) / a;
            const btScalar y = o[axis] + d[axis] * hit;
            if (hit >= 0 && hit <= 1 && y >= -h && y <= h) {
                best = hit;
                found = true;
                n = o + d * hit;
                n[axis] = 0;
                n.normalize();
            }
        }
    }
    // The caps.
    for (btScalar end : {-h, h}) {
        btVector3 c(0, 0, 0);
        c[axis] = end;
        btScalar hit;
        btVector3 nn;
        if (raySphere(o - c, d, r, hit, nn) && hit < best) {
            best = hit;
            n = nn;
            found = true;
        }
    }
    if (!found) return false;
    t = best;
    return true;
}

/// The exact hit of a box, sphere or capsule collision object by the ray from `from` to `to`:
/// true with the fraction and the world normal, false for a miss. `handled` is false for
/// other shapes (meshes, compounds), which Bullet's own per-object test takes.
bool exactHit(const btCollisionObject* co, const btVector3& from, const btVector3& to,
              bool& handled, btScalar& t, btVector3& worldNormal) {
    const btCollisionShape* shape = co->getCollisionShape();
    const int type = shape->getShapeType();
    handled = type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE ||
              type == CAPSULE_SHAPE_PROXYTYPE;
    if (!handled) return false;
    const btTransform inv = co->getWorldTransform().inverse();
    const btVector3 o = inv * from;
    const btVector3 d = inv.getBasis() * (to - from);
    btVector3 n;
    bool hit = false;
    if (type == BOX_SHAPE_PROXYTYPE) {
        hit = rayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t, n);
    } else if (type == SPHERE_SHAPE_PROXYTYPE) {
        hit = raySphere(o, d, static_cast<const btSphereShape*>(shape)->getRadius(), t, n);
    } else {
        const auto* cap = static_cast<const btCapsuleShape*>(shape);
        hit = rayCapsule(o, d, cap->getUpAxis(), cap->getHalfHeight(), cap->getRadius(), t, n);
    }
    if (hit) worldNormal = co->getWorldTransform().getBasis() * n;
    return hit;
}

/// The per-object ray test of the walks below: the exact test for boxes, spheres and capsules
/// (Bullet's convex cast loses its precision on very large boxes, such as the town's ground,
/// and closes in on every primitive by iterations), Bullet's own for the rest. `a` and `b` are
/// the piece of the ray handed over.
void rayTestObject(const btVector3& a, const btVector3& b, btCollisionObject* co,
                   btCollisionWorld::RayResultCallback& cb) {
    bool handled = false;
    btScalar f = 0;
    btVector3 n;
    if (exactHit(co, a, b, handled, f, n)) {
        if (f > cb.m_closestHitFraction) return;
        btCollisionWorld::LocalRayResult r(co, nullptr, n, f);
        cb.addSingleResult(r, true);
        return;
    }
    if (handled) return;
    btTransform ta(btMatrix3x3::getIdentity(), a), tb(btMatrix3x3::getIdentity(), b);
    btCollisionWorld::rayTestSingle(ta, tb, co, co->getCollisionShape(), co->getWorldTransform(),
                                    cb);
}

/// Broadphase walk of a nearest-hit ray (Bullet's own walk, with the exact tests above).
struct NearestRay : btBroadphaseRayCallback {
    btCollisionWorld::RayResultCallback& cb;
    btVector3 from, to;
    NearestRay(btCollisionWorld::RayResultCallback& c, const btVector3& f, const btVector3& t)
        : cb(c), from(f), to(t) {
        btVector3 d = t - f;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = 1;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.m_closestHitFraction == 0) return false;
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(co->getBroadphaseHandle())) return true;
        rayTestObject(from, to, co, cb);
        m_lambda_max = cb.m_closestHitFraction;  // nothing farther can win now
        return true;
    }
};

/// Broadphase walk of an all-hits ray that hands Bullet's per-object ray test only the piece of
/// the ray inside the collider's broadphase bounds. Bullet's own walk casts the whole ray
/// against every candidate, and its convex cast then spends iterations closing in from the
/// ray's start; the piece gives the same hits (the shape lies inside its bounds) for less.
/// A broadphase walk along the segment from `from` to `to` that can also test bounds with the
/// ray run backwards (from `to`), to find where the segment leaves them.
struct ReversibleRayWalk : btBroadphaseRayCallback {
    btVector3 from, to;
    btVector3 backInverse;  // inverse direction of the ray run backwards, from `to`
    unsigned backSigns[3];

    ReversibleRayWalk(const btVector3& f, const btVector3& t) : from(f), to(t) {
        btVector3 d = t - f;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1 / d[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
            backInverse[i] = -m_rayDirectionInverse[i];
            backSigns[i] = backInverse[i] < 0;
        }
        m_lambda_max = 1;
    }
};

struct PiecewiseRay : ReversibleRayWalk {
    /// Slack around the bounds, so that a piece never starts on a collider's surface.
    static constexpr btScalar kSlack = 0.05f;
    AllRay& cb;

    PiecewiseRay(AllRay& c, const btVector3& f, const btVector3& t)
        : ReversibleRayWalk(f, t), cb(c) {}

    bool process(const btBroadphaseProxy* proxy) override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(co->getBroadphaseHandle())) return true;
        const btVector3 slack(kSlack, kSlack, kSlack);
        const btVector3 bounds[2] = {proxy->m_aabbMin - slack, proxy->m_aabbMax + slack};
        // Entry along the ray, and entry along the ray run backwards (= exit).
        btScalar enter = 0, enterBack = 0;
        if (!btRayAabb2(from, m_rayDirectionInverse, m_signs, bounds, enter, 0, 1) ||
            !btRayAabb2(to, backInverse, backSigns, bounds, enterBack, 0, 1))
            return true;
        btScalar t0 = std::max<btScalar>(enter, 0), t1 = std::min<btScalar>(1 - enterBack, 1);
        if (!(t1 > t0)) return true;
        cb.pieceStart = t0;
        cb.pieceLength = t1 - t0;
        rayTestObject(from.lerp(to, t0), from.lerp(to, t1), co, cb);
        return true;
    }
};

/// The first hit that `counts` accepts, for raycastAny: each candidate gets the exact test on
/// the piece of the ray inside its bounds (as PiecewiseRay), and an accepted hit ends the walk.
struct AnyRay : btCollisionWorld::RayResultCallback {
    AnyRay(const PhysicsWorld::Impl& m, std::uint32_t mask, bool triggers, bool staticOnly,
           const std::function<bool(const RaycastHit&)>& counts, const btVector3& from,
           const btVector3& to, float length)
        : impl(m),
          mask(mask),
          triggers(triggers),
          staticOnly(staticOnly),
          counts(counts),
          from(from),
          to(to),
          length(length) {}
    const PhysicsWorld::Impl& impl;
    std::uint32_t mask;
    bool triggers, staticOnly;
    const std::function<bool(const RaycastHit&)>& counts;
    btVector3 from, to;
    float length;
    float pieceStart = 0, pieceLength = 1;
    bool found = false;

    bool needsCollision(btBroadphaseProxy* p) const override {
        if (!acceptProxy(p, mask, triggers)) return false;
        if (!staticOnly) return true;
        const auto* co = static_cast<const btCollisionObject*>(p->m_clientObject);
        const auto* o = static_cast<const PhysOwner*>(co->getUserPointer());
        return o && !o->movable;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        ColliderRec* c = impl.recOf(r.m_collisionObject, childOf(r.m_localShapeInfo));
        if (!c || PhysicsWorld::Impl::deadComponent(*c)) return m_closestHitFraction;
        RaycastHit h;
        const float f = pieceStart + r.m_hitFraction * pieceLength;
        const btVector3 n =
            normalInWorldSpace
                ? r.m_hitNormalLocal
                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        fill(h, *c, fromBt(from.lerp(to, f)), fromBt(n), f * length);
        if (!counts || counts(h)) found = true;
        return m_closestHitFraction;
    }
};

struct AnyRayWalk : ReversibleRayWalk {
    AnyRay& cb;

    AnyRayWalk(AnyRay& c, const btVector3& f, const btVector3& t)
        : ReversibleRayWalk(f, t), cb(c) {}

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.found) return false;
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!cb.needsCollision(co->getBroadphaseHandle())) return true;
        const btScalar slack = PiecewiseRay::kSlack;
        const btVector3 s(slack, slack, slack);
        const btVector3 bounds[2] = {proxy->m_aabbMin - s, proxy->m_aabbMax + s};
        btScalar enter = 0, enterBack = 0;
        if (!btRayAabb2(from, m_rayDirectionInverse, m_signs, bounds, enter, 0, 1) ||
            !btRayAabb2(to, backInverse, backSigns, bounds, enterBack, 0, 1))
            return true;
        btScalar t0 = std::max<btScalar>(enter, 0), t1 = std::min<btScalar>(1 - enterBack, 1);
        if (!(t1 > t0)) return true;
        cb.pieceStart = t0;
        cb.pieceLength = t1 - t0;
        rayTestObject(from.lerp(to, t0), from.lerp(to, t1), co, cb);
        if (cb.found) m_lambda_max = 0;  // ends the walk
        return !cb.found;
    }
};

/// True when the proxy belongs to one of the ignored colliders, or to a collider whose
/// collisions with the first of them (the querying body) are switched off. Compound bodies
/// are never ignored as a whole.
bool ignoredProxy(const PhysicsWorld::Impl& impl, const btBroadphaseProxy* p,
                  const QueryIgnore* ignore) {
    if (!ignore || !ignore->ids[0]) return false;
    auto* co = static_cast<const btCollisionObject*>(p->m_clientObject);
    auto* o = static_cast<const PhysOwner*>(co->getUserPointer());
    if (!o || o->isBody) return false;
    const ColliderId id = static_cast<const ColliderRec*>(o)->id;
    return ignore->contains(id) ||
           (!impl.ignored.empty() &&
            impl.ignored.count(PhysicsWorld::Impl::pairKey(ignore->ids[0], id)) > 0);
}

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    ClosestSweep(const PhysicsWorld::Impl& m, std::uint32_t mask, bool triggers,
                 const QueryIgnore* ignore = nullptr)
        : impl(m), mask(mask), triggers(triggers), ignore(ignore) {}
    const PhysicsWorld::Impl& impl;
    std::uint32_t mask;
    bool triggers;
    const QueryIgnore* ignore;
    ColliderRec* rec = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* p) const override {
        return acceptProxy(p, mask, triggers) && !ignoredProxy(impl, p, ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        ColliderRec* c = impl.recOf(r.m_hitCollisionObject, childOf(r.m_localShapeInfo));
        if (!c || PhysicsWorld::Impl::deadComponent(*c)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        rec = c;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

/// Collects the deepest contact per collider of a shape test.
struct Contacts : btCollisionWorld::ContactResultCallback {
    Contacts(const PhysicsWorld::Impl& m, std::uint32_t mask, bool triggers,
             const QueryIgnore& ignore, const btCollisionObject* self,
             std::vector<ShapeContact>& out, float margin)
        : impl(m),
          mask(mask),
          triggers(triggers),
          ignore(ignore),
          self(self),
          out(out),
          margin(margin) {}
    const PhysicsWorld::Impl& impl;
    std::uint32_t mask;
    bool triggers;
    const QueryIgnore& ignore;
    const btCollisionObject* self;
    std::vector<ShapeContact>& out;
    float margin;

    bool needsCollision(btBroadphaseProxy* p) const override {
        return acceptProxy(p, mask, triggers) && !ignoredProxy(impl, p, &ignore);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // One side is the probe; the normal points from the other side's surface to the probe.
        const bool probeFirst = w0->getCollisionObject() == self;
        const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
        const int child = probeFirst ? index1 : index0;
        ColliderRec* c =
            impl.recOf(other->getCollisionObject(),
                       other->getCollisionObject()->getCollisionShape()->isCompound() ? child : -1);
        if (!c || PhysicsWorld::Impl::deadComponent(*c)) return 0;
        const float dist = cp.getDistance();
        if (dist > margin) return 0;
        // m_normalWorldOnB points from B toward A.
        btVector3 n = probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        const btVector3 onOther = probeFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
        const float depth = dist < 0 ? -dist : 0.f;
        for (ShapeContact& k : out)
            if (k.colliderId == c->id) {
                if (depth > k.depth) {
                    k.depth = depth;
                    k.normal = fromBt(n.safeNormalize());
                    k.point = fromBt(onOther);
                }
                return 0;
            }
        ShapeContact& k = out.emplace_back();
        k.object = c->spec.object;
        k.collider = c->spec.component;
        k.colliderId = c->id;
        k.normal = fromBt(n.safeNormalize());
        k.depth = depth;
        k.point = fromBt(onOther);
        return 0;
    }
};

/// A query shape built on the stack: sphere, capsule or box. Null for a mesh.
class ProbeShape {
public:
    explicit ProbeShape(const ShapeSpec& s) {
        switch (s.type) {
            case ShapeType::Sphere:
                shape_ = &sphere_.emplace(std::max(s.radius, 1e-4f));
                break;
            case ShapeType::Capsule: {
                const float r = std::max(s.radius, 1e-4f);
                const float h = std::max(s.height - 2 * r, 0.f);
                if (s.direction == 0)
                    shape_ = &capsuleX_.emplace(r, h);
                else if (s.direction == 2)
                    shape_ = &capsuleZ_.emplace(r, h);
                else
                    shape_ = &capsule_.emplace(r, h);
                break;
            }
            case ShapeType::Box:
                shape_ = &box_.emplace(toBt(glm::max(s.size * 0.5f, Vec3(1e-4f))));
                break;
            case ShapeType::Mesh:
                break;
        }
    }
    btConvexShape* get() const { return shape_; }

private:
    std::optional<btSphereShape> sphere_;
    std::optional<btCapsuleShape> capsule_;
    std::optional<btCapsuleShapeX> capsuleX_;
    std::optional<btCapsuleShapeZ> capsuleZ_;
    std::optional<btBoxShape> box_;
    btConvexShape* shape_ = nullptr;
};

/// Normalises a query direction and length; false for a query that cannot hit anything.
bool prepare(const Vec3& direction, float& maxDistance, Vec3& unit) {
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance > 0)) return false;
    unit = direction / len;
    if (!(maxDistance < kMaxQueryDistance)) maxDistance = kMaxQueryDistance;  // also NaN, infinity
    return true;
}

/// Adds the query's wall time to the world's measure while PhysicsWorld::timeQueries is on.
class QueryTimer {
public:
    explicit QueryTimer(PhysicsWorld& w) : w_(w.timeQueries ? &w : nullptr) {
        if (w_) start_ = std::chrono::steady_clock::now();
    }
    ~QueryTimer() {
        if (!w_) return;
        w_->queryWallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        ++w_->queryCount;
    }
    QueryTimer(const QueryTimer&) = delete;
    QueryTimer& operator=(const QueryTimer&) = delete;

private:
    PhysicsWorld* w_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

bool PhysicsWorld::Impl::deadComponent(const ColliderRec& r) {
    return r.spec.component && r.spec.component->destroyed();
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit* hit, std::uint32_t layerMask, QueryTriggers triggers) {
    QueryTimer timer(*this);
    Vec3 unit;
    if (!prepare(direction, maxDistance, unit)) return false;
    Impl& m = *impl_;
    m.syncMoving();
    btVector3 from = toBt(origin), to = toBt(origin + unit * maxDistance);
    ClosestRay cb(m, layerMask, hitsTriggers(triggers, queriesHitTriggers));
    NearestRay walk(cb, from, to);
    m.world->getBroadphase()->rayTest(from, to, walk);
    if (!cb.rec) return false;
    if (hit)
        fill(*hit, *cb.rec, fromBt(from.lerp(to, cb.m_closestHitFraction)), fromBt(cb.normal),
             cb.m_closestHitFraction * maxDistance);
    return true;
}

std::size_t PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     std::vector<RaycastHit>& out, std::uint32_t layerMask,
                                     QueryTriggers triggers) {
    QueryTimer timer(*this);
    out.clear();
    Vec3 unit;
    if (!prepare(direction, maxDistance, unit)) return 0;
    Impl& m = *impl_;
    m.syncMoving();
    btVector3 from = toBt(origin), to = toBt(origin + unit * maxDistance);
    AllRay cb(m, layerMask, hitsTriggers(triggers, queriesHitTriggers), out, from, to, maxDistance);
    PiecewiseRay walk(cb, from, to);
    m.world->getBroadphase()->rayTest(from, to, walk);
    return out.size();
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction,
                                                 float maxDistance, std::uint32_t layerMask,
                                                 QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    raycastAll(origin, direction, maxDistance, out, layerMask, triggers);
    return out;
}

bool PhysicsWorld::raycastAny(const Vec3& origin, const Vec3& direction, float maxDistance,
                              const std::function<bool(const RaycastHit&)>& counts, AnyOf of,
                              std::uint32_t layerMask, QueryTriggers triggers) {
    QueryTimer timer(*this);
    Vec3 unit;
    if (!prepare(direction, maxDistance, unit)) return false;
    Impl& m = *impl_;
    const bool staticOnly = of == AnyOf::StaticOnly;
    m.syncMoving();
    btVector3 from = toBt(origin), to = toBt(origin + unit * maxDistance);
    AnyRay cb(m, layerMask, hitsTriggers(triggers, queriesHitTriggers), staticOnly, counts, from,
              to, maxDistance);
    AnyRayWalk walk(cb, from, to);
    if (staticOnly)
        m.broadphase->rayTestWithoutCharacters(from, walk);
    else
        m.broadphase->rayTest(from, to, walk);
    return cb.found;
}

bool PhysicsWorld::linecast(const Vec3& from, const Vec3& to, RaycastHit* hit,
                            std::uint32_t layerMask, QueryTriggers triggers) {
    return raycast(from, to - from, glm::length(to - from), hit, layerMask, triggers);
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, RaycastHit* hit, std::uint32_t layerMask,
                              QueryTriggers triggers) {
    Vec3 unit;
    if (!prepare(direction, maxDistance, unit) || !(radius > 0) || !std::isfinite(radius))
        return false;
    Impl& m = *impl_;
    m.syncMoving();
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + unit * maxDistance));
    ClosestSweep cb(m, layerMask, hitsTriggers(triggers, queriesHitTriggers));
    m.world->convexSweepTest(&sphere, from, to, cb, 0.f);
    if (!cb.rec) return false;
    if (hit)
        fill(*hit, *cb.rec, fromBt(cb.point), fromBt(cb.normal.safeNormalize()),
             cb.m_closestHitFraction * maxDistance);
    return true;
}

bool PhysicsWorld::shapeCast(const ShapeSpec& shape, const Vec3& position, const Quat& rotation,
                             const Vec3& direction, float maxDistance, RaycastHit* hit,
                             std::uint32_t layerMask, QueryTriggers triggers,
                             const QueryIgnore& ignore) {
    Vec3 unit;
    if (!prepare(direction, maxDistance, unit)) return false;
    ProbeShape probe(shape);
    if (!probe.get()) return false;
    Impl& m = *impl_;
    m.syncMoving();
    const Vec3 start = position + rotation * shape.center;
    const btQuaternion q = toBt(rotation);
    btTransform from(q, toBt(start));
    btTransform to(q, toBt(start + unit * maxDistance));
    ClosestSweep cb(m, layerMask, hitsTriggers(triggers, queriesHitTriggers), &ignore);
    m.world->convexSweepTest(probe.get(), from, to, cb, 0.f);
    if (!cb.rec) return false;
    if (hit)
        fill(*hit, *cb.rec, fromBt(cb.point), fromBt(cb.normal.safeNormalize()),
             cb.m_closestHitFraction * maxDistance);
    return true;
}

std::size_t PhysicsWorld::shapeContacts(const ShapeSpec& shape, const Vec3& position,
                                        const Quat& rotation, std::vector<ShapeContact>& out,
                                        float margin, std::uint32_t layerMask,
                                        QueryTriggers triggers, const QueryIgnore& ignore) {
    out.clear();
    ProbeShape probe(shape);
    if (!probe.get()) return 0;
    Impl& m = *impl_;
    m.syncMoving();
    btCollisionObject self;
    self.setCollisionShape(probe.get());
    self.setWorldTransform(btTransform(toBt(rotation), toBt(position + rotation * shape.center)));
    Contacts cb(m, layerMask, hitsTriggers(triggers, queriesHitTriggers), ignore, &self, out,
                margin);
    cb.m_closestDistanceThreshold = margin;
    m.world->contactTest(&self, cb);
    return out.size();
}

}  // namespace heist
