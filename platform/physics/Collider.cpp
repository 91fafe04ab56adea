/*
 * Ties a collider component to the physics world: enabling it builds a ColliderSpec from the
 * derived class's shapeSpec() and keeps the id that addCollider returns. Setters store their field
 * first and touch the world only while world_ is set, so fields may change before enabling.
 * appendTriangles() takes its own path: it turns the same shapeSpec() into world-space triangles
 * and needs no registration.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace heist {

void Collider::reflect(TypeBuilder<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger_).field("center", &Collider::center_);
}

RigidBody* Collider::attachedRigidBody() const {
    RigidBody* rb = object().getComponent<RigidBody>();
    // A RigidBody that is not running counts as absent, so makeSpec() then gives a static
    // collider.
    return (rb && rb->running()) ? rb : nullptr;
}

ColliderSpec Collider::makeSpec() const {
    ColliderSpec s;
    s.shape = shapeSpec();
    s.isTrigger = isTrigger_;
    s.object = &object();
    s.component = const_cast<Collider*>(this);
    s.group = &object();  // colliders of one object never touch each other
    RigidBody* rb = attachedRigidBody();
    s.kind = !rb ? BodyKind::Static : rb->isKinematic() ? BodyKind::Kinematic : BodyKind::Dynamic;
    return s;
}

void Collider::onEnable() {
    world_ = engine().service<PhysicsWorld>();
    if (!world_) {
        // Shared by all colliders, so a missing service is logged once, not once per collider;
        // world_ stays null and later setters only store their value.
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::warning(type().name + " on '" + object().path() +
                         "': the engine has no PhysicsWorld service; colliders do nothing");
        }
        return;
    }
    RigidBody* rb = attachedRigidBody();
    id_ = world_->addCollider(makeSpec(), rb ? rb->bodyId() : 0);
}

void Collider::onDisable() {
    if (world_ && id_) world_->removeCollider(id_);
    id_ = 0;
    world_ = nullptr;
}

void Collider::setTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    if (world_ && id_) world_->setColliderTrigger(id_, on);
}

void Collider::setCenter(const Vec3& c) {
    center_ = c;
    shapeChanged();
}

void Collider::shapeChanged() {
    // A world with id 0, as after an addCollider that returned 0, makes the new shape a fresh
    // attempt to register; without a world, onEnable() reads the fields later.
    if (world_ && id_)
        world_->setColliderShape(id_, shapeSpec());
    else if (world_)
        id_ = world_->addCollider(makeSpec(),
                                  attachedRigidBody() ? attachedRigidBody()->bodyId() : 0);
}

bool Collider::bounds(Vec3& mn, Vec3& mx) const {
    return world_ && id_ && world_->colliderBounds(id_, mn, mx);
}

namespace {

void addSphereLike(const Mat4& m, const Vec3& c, float radius, float halfCyl, int axis,
                   std::vector<Vec3>& v, std::vector<std::uint32_t>& idx) {
    // Latitude-longitude sphere split at the equator and stretched along `axis` by halfCyl.
    constexpr int kSeg = 8, kRings = 6;
    // Indices start after the vertices already present, so several colliders can append to one
    // pair of buffers.
    auto base = static_cast<std::uint32_t>(v.size());
    for (int r = 0; r <= kRings; ++r) {
        float phi = std::numbers::pi_v<float> * static_cast<float>(r) / kRings;
        // Rings 0 to 3 shift up by halfCyl and rings 4 to 6 down, so the band between rings 3 and
        // 4 spans the cylinder; with halfCyl 0 the sphere stays whole.
        float y = std::cos(phi) * radius + (r <= kRings / 2 ? halfCyl : -halfCyl);
        float rr = std::sin(phi) * radius;
        for (int s = 0; s < kSeg; ++s) {
            float th = 2 * std::numbers::pi_v<float> * static_cast<float>(s) / kSeg;
            Vec3 p(std::cos(th) * rr, y, std::sin(th) * rr);
            if (axis == 0)
                p = Vec3(p.y, p.x, p.z);
            else if (axis == 2)
                p = Vec3(p.x, p.z, p.y);
            v.push_back(Vec3(m * Vec4(c + p, 1)));
        }
    }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSeg; ++s) {
            auto a = base + static_cast<std::uint32_t>(r * kSeg + s);
            auto b = base + static_cast<std::uint32_t>(r * kSeg + (s + 1) % kSeg);
            auto c2 = a + kSeg, d = b + kSeg;
            idx.insert(idx.end(), {a, c2, b, b, c2, d});
        }
}

}  // namespace

void Collider::appendTriangles(std::vector<Vec3>& v, std::vector<std::uint32_t>& idx) const {
    const ShapeSpec s = shapeSpec();
    // Scale is baked into the shape, not the matrix, so spheres stay round.
    Mat4 world = object().localToWorld();
    Vec3 scale(glm::length(Vec3(world[0])), glm::length(Vec3(world[1])),
               glm::length(Vec3(world[2])));
    Mat4 rigid = world;
    // An axis scaled to nearly zero is left undivided, which avoids infinite or NaN columns.
    for (int i = 0; i < 3; ++i)
        if (scale[i] > 1e-12f) rigid[i] /= scale[i];
    // The rigid matrix has lost the scale, so the centre must take it here: an offset of 1 under
    // scale 2 becomes 2.
    Vec3 c = s.center * scale;
    switch (s.type) {
        case ShapeType::Box: {
            Vec3 h = s.size * scale * 0.5f;
            auto base = static_cast<std::uint32_t>(v.size());
            for (int i = 0; i < 8; ++i) {
                // Bits 0, 1 and 2 of i choose the signs of x, y and z: corner 5 is (+, -, +). The
                // faces table relies on this numbering.
                Vec3 p(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
                v.push_back(Vec3(rigid * Vec4(c + p, 1)));
            }
            // Counter-clockwise seen from outside (y up).
            static const std::uint32_t faces[36] = {0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3,
                                                    0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5,
                                                    0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
            for (std::uint32_t f : faces) idx.push_back(base + f);
            break;
        }
        case ShapeType::Sphere:
            addSphereLike(rigid, c, s.radius * std::max({scale.x, scale.y, scale.z}), 0, 1, v, idx);
            break;
        case ShapeType::Capsule: {
            int d = s.direction;
            float radial = d == 0   ? std::max(scale.y, scale.z)
                           : d == 1 ? std::max(scale.x, scale.z)
                                    : std::max(scale.x, scale.y);
            float r = s.radius * radial;
            // Half the cylinder's length: height 2 and radius 0.5 at scale 1 leave 0.5 on each
            // side of the centre. A capsule too short for its caps clamps to 0 and becomes a
            // sphere.
            float half = std::max(s.height * scale[d] * 0.5f - r, 0.f);
            addSphereLike(rigid, c, r, half, d, v, idx);
            break;
        }
        case ShapeType::Mesh: {
            // The checks come before the first push, so a bad mesh adds nothing rather than part
            // of itself.
            if (!s.mesh || s.mesh->indices.size() % 3 != 0) break;
            const auto count = s.mesh->vertices.size();
            if (std::any_of(s.mesh->indices.begin(), s.mesh->indices.end(),
                            [count](std::uint32_t i) { return i >= count; }))
                break;
            auto base = static_cast<std::uint32_t>(v.size());
            // Mesh vertices take the full matrix, since uneven scale can apply to them directly.
            for (const Vec3& p : s.mesh->vertices) v.push_back(Vec3(world * Vec4(s.center + p, 1)));
            for (std::uint32_t i : s.mesh->indices) idx.push_back(base + i);
            break;
        }
    }
}

void ignoreCollision(const Collider& a, const Collider& b, bool ignore) {
    // Both colliders must be registered in the same world, since an id has no meaning in another
    // one.
    if (a.world() && a.world() == b.world() && a.id() && b.id())
        a.world()->ignoreCollision(a.id(), b.id(), ignore);
}

bool collisionIgnored(const Collider& a, const Collider& b) {
    return a.world() && a.world() == b.world() && a.world()->collisionIgnored(a.id(), b.id());
}

}  // namespace heist
