/*
 * Keeps a Bullet dynamics world in step with the scene: colliders and rigid bodies are built from
 * specs, held in records that own their Bullet shapes and objects, and addressed by integer ids.
 * Scene changes flow in through trackers, which remember transform versions and re-pose only what
 * has moved; simulated poses flow back in writeBackBodies. Trackers sit in a moving or a resting
 * list and each record stores its index there, so whatever shifts an entry must update that index.
 * To change a collider's kind, shape or trigger flag, it is torn down, its spec edited and setup
 * run again under the same id. Bullet holds raw pointers throughout, so the order of detaching and
 * freeing matters.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace heist {

namespace {

/// A dynamic body's colliders stay at rest this many frame starts before they are checked
/// only at frame starts and steps.
constexpr std::uint64_t kRestFrames = 2;

/// Broadphase pair filter: the layer matrix, one-body groups, the rules "a solid pair needs a
/// dynamic body, a trigger pair a rigid body, on at least one side" and the ignored pairs.
struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsWorld::Impl& m) : impl(m) {}
    const PhysicsWorld::Impl& impl;
    // Bullet asks this when it is about to create a pair, not while the pair lives. A later change
    // to layers or ignored pairs therefore reaches an existing pair only when an object is
    // reinserted or the pair is removed by hand.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* c0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* c1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        auto* o0 = static_cast<const PhysOwner*>(c0->getUserPointer());
        auto* o1 = static_cast<const PhysOwner*>(c1->getUserPointer());
        // An object whose user pointer holds no owner record gets no pairs at all.
        if (!o0 || !o1) return false;
        // A null group means no group, so two ungrouped objects are not filtered out here.
        if (o0->group && o0->group == o1->group) return false;
        // Movable is the weaker condition: a static trigger pairs with a kinematic collider, but a
        // static wall and a kinematic collider, both solid, do not.
        if (o0->trigger || o1->trigger) {
            if (!o0->movable && !o1->movable) return false;
        } else if (!o0->dynamic && !o1->dynamic) {
            return false;
        }
        // The cheap empty test goes first because ignoredObjects may have to walk all the children
        // of two bodies.
        if (!impl.ignored.empty() && impl.ignoredObjects(c0, c1)) return false;
        return true;
    }
};

std::string ownerName(const ColliderSpec& s) {
    return s.object ? "collider on '" + s.object->path() + "'" : std::string("collider");
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Empty when the shape is usable, else what is wrong with it.
std::string shapeProblem(const ShapeSpec& s) {
    if (!finite(s.center)) return "center is not a finite vector";
    switch (s.type) {
        case ShapeType::Box:
            // Zero is allowed on purpose: buildShape raises degenerate sizes to a small minimum.
            if (!finite(s.size) || s.size.x < 0 || s.size.y < 0 || s.size.z < 0)
                return "box size must be three finite numbers >= 0";
            break;
        case ShapeType::Sphere:
            if (!std::isfinite(s.radius) || s.radius < 0)
                return "sphere radius must be a finite number >= 0";
            break;
        case ShapeType::Capsule:
            if (!std::isfinite(s.radius) || s.radius < 0 || !std::isfinite(s.height) ||
                s.height < 0)
                return "capsule radius and height must be finite numbers >= 0";
            if (s.direction < 0 || s.direction > 2)
                return "capsule direction must be 0 (x), 1 (y) or 2 (z)";
            break;
        case ShapeType::Mesh: {
            if (!s.mesh || s.mesh->indices.empty()) return "mesh has no triangles";
            if (s.mesh->indices.size() % 3 != 0) return "mesh index count is not a multiple of 3";
            // buildShape gives Bullet raw pointers to these arrays, and Bullet does not check
            // indices, so one that is too large would read past the vertices.
            for (std::uint32_t i : s.mesh->indices)
                if (i >= s.mesh->vertices.size())
                    return "mesh index " + std::to_string(i) + " is out of range (" +
                           std::to_string(s.mesh->vertices.size()) + " vertices)";
            for (const Vec3& v : s.mesh->vertices)
                if (!finite(v)) return "mesh has a vertex that is not finite";
            break;
        }
    }
    return {};
}

// Compares magnitudes only, because buildShape uses absolute scale: (1, 1, 1) and (-1, 1, 1) give
// the same shape and need no rebuild.
bool sameScale(const Vec3& a, const Vec3& b) {
    Vec3 d = glm::abs(glm::abs(a) - glm::abs(b));
    return d.x < 1e-6f && d.y < 1e-6f && d.z < 1e-6f;
}

}  // namespace

// ---- Helpers shared by the physics files ----

std::uint64_t transformChainKey(const SceneObject* o) {
    return o ? o->worldTransformVersion() : 0;
}

void worldPose(const SceneObject& o, Vec3& pos, Quat& rot, Vec3& scale) {
    // A root's local values are its world values, so the matrix work is skipped.
    if (!o.parent()) {
        pos = o.localPosition();
        rot = o.localRotation();
        scale = o.localScale();
        return;
    }
    Mat4 m = o.localToWorld();
    pos = Vec3(m[3]);
    // The first three matrix columns are the object's axes stretched by its scale, so their
    // lengths give the scale of each axis.
    Vec3 c0(m[0]), c1(m[1]), c2(m[2]);
    scale = Vec3(glm::length(c0), glm::length(c1), glm::length(c2));
    // Lengths lose the sign. A negative determinant shows that an odd number of axes is mirrored,
    // and the sign is put on x whichever axis it was: (1, -2, 1) comes out as (-1, 2, 1).
    if (glm::dot(glm::cross(c0, c1), c2) < 0) scale.x = -scale.x;
    rot = o.rotation();
}

// ---- Impl ----

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    // Pairs are looked for once per step, tree against tree, rather than at every bounds
    // update: moving colliders are posed before every query and again by the step, and a
    // search per update made many moving kinematic bodies (characters) the cost of a step.
    broadphase->m_deferedcollide = true;
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The world stores raw pointers to these four parts and owns none of them, so they have to
    // outlive it.
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                      solver.get(), config.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    // Only moving objects need their bounds refreshed by the step; we refresh moved ones.
    world->setForceUpdateAllAabbs(false);
    // Bullet keeps only a raw pointer to the filter too, which is why it is a member.
    filter = std::make_unique<PairFilter>(*this);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    for (auto& m : layerMasks) m = kAllLayers;
}

PhysicsWorld::Impl::~Impl() {
    // The world holds each vehicle as a raw action pointer, and a vehicle works on its chassis
    // body, so vehicles go before any body does.
    for (auto& [id, v] : vehicles) world->removeAction(v->vehicle.get());
    vehicles.clear();
    // Colliders that are part of a body have no object of their own; they leave with the body in
    // the next loop.
    for (auto& [id, r] : colliders)
        if (r->co && r->co->getBroadphaseHandle()) world->removeCollisionObject(r->co.get());
    for (auto& [id, b] : bodies)
        if (b->inWorld) world->removeRigidBody(b->rb.get());
    bodies.clear();
    colliders.clear();
    // The world still uses the broadphase and dispatcher while it is being destroyed, so it is
    // reset by hand before they go.
    world.reset();
}

ColliderRec* PhysicsWorld::Impl::rec(ColliderId id) const {
    auto it = colliders.find(id);
    return it == colliders.end() ? nullptr : it->second.get();
}

BodyRec* PhysicsWorld::Impl::body(BodyId id) const {
    auto it = bodies.find(id);
    return it == bodies.end() ? nullptr : it->second.get();
}

// Maps a Bullet hit back to a collider. For a body, child is the index within the compound, which
// matches the index in children because rebuildBody adds the shapes in that order. A negative or
// too large index falls back to the first child.
ColliderRec* PhysicsWorld::Impl::recOf(const btCollisionObject* co, int child) const {
    auto* o = static_cast<PhysOwner*>(co->getUserPointer());
    if (!o) return nullptr;
    if (!o->isBody) return static_cast<ColliderRec*>(o);
    auto* b = static_cast<BodyRec*>(o);
    if (b->children.empty()) return nullptr;
    if (child >= 0 && static_cast<std::size_t>(child) < b->children.size())
        return b->children[static_cast<std::size_t>(child)];
    return b->children.front();
}

// Builds the shape from the spec and worldScale and frees the old one. The caller must then hand
// the new shape to the Bullet object, or rebuild the body's compound, before Bullet uses it again.
bool PhysicsWorld::Impl::buildShape(ColliderRec& r) {
    const ShapeSpec& s = r.spec.shape;
    Vec3 sc = glm::abs(r.worldScale);
    // Freed from the outside in: the wrapper points at the primary shape, which for a mesh points
    // at the mesh interface.
    r.wrapper.reset();
    r.primary.reset();
    r.meshIface.reset();
    constexpr float kMin = 1e-4f;
    switch (s.type) {
        case ShapeType::Box: {
            // Bullet takes half extents. A size of (2, 0, 4) at scale 1 becomes (1, 0.0001, 2),
            // and the margin below then shrinks to 0.00005.
            Vec3 he = glm::max(s.size * sc * 0.5f, Vec3(kMin));
            auto box = std::make_unique<btBoxShape>(toBt(he));
            // Keep the margin inside thin boxes so their faces stay where the size says.
            float m = std::min({0.04f, he.x * 0.5f, he.y * 0.5f, he.z * 0.5f});
            box->setMargin(m);
            r.primary = std::move(box);
            break;
        }
        case ShapeType::Sphere:
            // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 at scale
            // (1, 3, 2) gives 1.5.
            r.primary = std::make_unique<btSphereShape>(
                std::max(s.radius * std::max({sc.x, sc.y, sc.z}), kMin));
            break;
        case ShapeType::Capsule: {
            int d = s.direction;
            // The radius follows the larger scale of the two axes across the capsule, and the
            // height follows the scale along it.
            float radial = d == 0   ? std::max(sc.y, sc.z)
                           : d == 1 ? std::max(sc.x, sc.z)
                                    : std::max(sc.x, sc.y);
            float rad = std::max(s.radius * radial, kMin);
            // The spec's height includes both round ends, while Bullet wants only the straight
            // part between them. Radius 0.5 and height 2 give a straight part of 1; height 0.5
            // would give -0.5, which is held at 0 and leaves a sphere.
            float total = s.height * sc[d];
            float cyl = std::max(total - 2 * rad, 0.f);
            if (d == 0)
                r.primary = std::make_unique<btCapsuleShapeX>(rad, cyl);
            else if (d == 1)
                r.primary = std::make_unique<btCapsuleShape>(rad, cyl);
            else
                r.primary = std::make_unique<btCapsuleShapeZ>(rad, cyl);
            break;
        }
        case ShapeType::Mesh: {
            const TriangleMesh& mesh = *s.mesh;
            btIndexedMesh im;
            im.m_numTriangles = static_cast<int>(mesh.indices.size() / 3);
            // Bullet reads the mesh arrays in place instead of copying them, so the mesh must stay
            // alive and unchanged for as long as this shape exists.
            im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
            im.m_triangleIndexStride = 3 * static_cast<int>(sizeof(std::uint32_t));
            im.m_numVertices = static_cast<int>(mesh.vertices.size());
            im.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
            im.m_vertexStride = static_cast<int>(sizeof(Vec3));
            im.m_indexType = PHY_INTEGER;
            im.m_vertexType = PHY_FLOAT;
            r.meshIface = std::make_unique<btTriangleIndexVertexArray>();
            r.meshIface->addIndexedMesh(im, PHY_INTEGER);
            // The tree is built over the unscaled vertices, and a scale other than 1 is added by
            // the wrapper. The wrapper does not own the tree, so the record keeps both.
            auto bvh = std::make_unique<btBvhTriangleMeshShape>(r.meshIface.get(), true);
            if (!sameScale(sc, Vec3(1)))
                r.wrapper = std::make_unique<btScaledBvhTriangleMeshShape>(
                    bvh.get(), toBt(glm::max(sc, Vec3(kMin))));
            r.primary = std::move(bvh);
            break;
        }
    }
    return true;
}

// Makes the Bullet object of a collider that stands alone; one that is part of a body never gets
// here. The object is not yet posed or in the world.
void PhysicsWorld::Impl::createObject(ColliderRec& r) {
    btCollisionShape* s = r.shape();
    if (r.spec.kind == BodyKind::Kinematic) {
        btRigidBody::btRigidBodyConstructionInfo info(0.f, nullptr, s);
        auto rb = std::make_unique<btRigidBody>(info);
        // Bullet marks a body of mass 0 as static, so that flag is cleared before the kinematic
        // one is set.
        rb->setCollisionFlags((rb->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet skips a pair when both sides are inactive, so a kinematic collider that fell
        // asleep would no longer meet sleeping bodies.
        rb->setActivationState(DISABLE_DEACTIVATION);
        r.co = std::move(rb);
    } else {
        r.co = std::make_unique<btCollisionObject>();
        r.co->setCollisionShape(s);
        r.co->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // Static solids sleep (no per-step bounds work); static triggers stay awake so that a
        // moved one still meets resting bodies.
        r.co->setActivationState(r.spec.isTrigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }
    // Contacts are still found with this flag, but they push nothing.
    if (r.spec.isTrigger)
        r.co->setCollisionFlags(r.co->getCollisionFlags() |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
    // Readers cast the void pointer straight back to PhysOwner, so it has to be stored as exactly
    // that type; the address of a base can differ from that of the whole record.
    r.co->setUserPointer(static_cast<PhysOwner*>(&r));
}

// The layer indexes layerMasks and must be 0 to 31. Bullet copies the group and mask on insertion,
// so a later change to the table needs a reinsert.
void PhysicsWorld::Impl::addToWorld(btCollisionObject* co, int layer) {
    int group = static_cast<int>(layerBit(layer));
    int mask = static_cast<int>(layerMasks[layer]);
    // Rigid bodies need their own call to be simulated and to receive the world's gravity.
    if (auto* rb = btRigidBody::upcast(co))
        world->addRigidBody(rb, group, mask);
    else
        world->addCollisionObject(co, group, mask);
}

void PhysicsWorld::Impl::removeFromWorld(btCollisionObject* co) {
    // A broadphase handle exists only while the object is in the world. Bullet's dynamics world
    // sends rigid bodies on to removeRigidBody by itself.
    if (co->getBroadphaseHandle()) world->removeCollisionObject(co);
}

// Taking the object out drops its Bullet pairs, and putting it back makes the filter judge them
// afresh with the current group and mask. An object that is not in the world is left out of it.
void PhysicsWorld::Impl::reinsert(btCollisionObject* co, int layer) {
    if (!co->getBroadphaseHandle()) return;
    removeFromWorld(co);
    addToWorld(co, layer);
}

int PhysicsWorld::Impl::layerOf(const ColliderRec& r) const {
    // The scene object's layer overrides the one in the spec, and the clamp keeps it a valid index
    // into layerMasks.
    int l = r.spec.object ? r.spec.object->layer() : r.spec.layer;
    return std::clamp(l, 0, kLayerCount - 1);
}

int PhysicsWorld::Impl::layerOfBody(const BodyRec& b) const {
    if (b.spec.object) return std::clamp(b.spec.object->layer(), 0, kLayerCount - 1);
    return b.children.empty() ? 0 : layerOf(*b.children.front());
}

// Makes a new compound from the current children and puts the body back in the world. It must run
// after any change to the children, their shapes, the scale, the mass or the gravity flag. A body
// without children stays out of the world.
void PhysicsWorld::Impl::rebuildBody(BodyRec& b) {
    if (b.inWorld) {
        world->removeRigidBody(b.rb.get());
        b.inWorld = false;
    }
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (ColliderRec* c : b.children) {
        // A child differs from the body only by its center offset, scaled with the body.
        btTransform lt(btQuaternion::getIdentity(), toBt(c->spec.shape.center * b.worldScale));
        compound->addChildShape(lt, c->shape());
    }
    // The body is pointed at the new compound before the assignment below frees the old one.
    b.rb->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    if (b.children.empty()) return;
    btVector3 inertia(0, 0, 0);
    // Inertia depends on both shape and mass, so it is worked out again whichever of them changed.
    b.compound->calculateLocalInertia(b.spec.mass, inertia);
    b.rb->setMassProps(b.spec.mass, inertia);
    b.rb->updateInertiaTensor();
    // The flag has to be set before the body is added, because Bullet assigns the world's gravity
    // during the insertion unless the flag forbids it.
    if (b.spec.useGravity)
        b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    addToWorld(b.rb.get(), layerOfBody(b));
    // Clears gravity that an earlier insertion may have left on the body; the flag only stops new
    // values.
    if (!b.spec.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
    b.rb->activate(true);
    b.inWorld = true;
}

// Moves a standalone collider, rebuilding its shape only when the size of the scale changed.
// Colliders on a body have no object to move here and go through applyBodyPose.
void PhysicsWorld::Impl::applyPose(ColliderRec& r, const Vec3& pos, const Quat& rot,
                                   const Vec3& scale) {
    bool inWorld = r.co && r.co->getBroadphaseHandle();
    if (!sameScale(scale, r.worldScale)) {
        r.worldScale = scale;
        // The object leaves the world during the swap, so that no Bullet pair keeps contact data
        // made for the old shape.
        if (inWorld) removeFromWorld(r.co.get());
        buildShape(r);
        r.co->setCollisionShape(r.shape());
        if (inWorld) addToWorld(r.co.get(), layerOf(r));
    }
    // The center is scaled first and then rotated. At position (10, 0, 0) with center (0, 1, 0),
    // scale 2 and no rotation, the shape ends up at (10, 2, 0).
    Vec3 off = rot * (r.spec.shape.center * scale);
    btTransform t(toBt(rot), toBt(pos + off));
    r.co->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between this transform and the new
    // one. It is set only on first placement, where a stale value would look like a huge jump, and
    // left alone afterwards so that real motion counts.
    if (!inWorld) r.co->setInterpolationWorldTransform(t);
    // The step does not refresh the bounds of sleeping objects, so without this a moved static
    // collider would still be found at its old place.
    if (r.co->getBroadphaseHandle()) world->updateSingleAabb(r.co.get());
}

// Teleports a body. Both transforms are set, so the jump is not taken for motion, and the body
// keeps the velocity it had.
void PhysicsWorld::Impl::applyBodyPose(BodyRec& b, const Vec3& pos, const Quat& rot,
                                       const Vec3& scale) {
    if (!sameScale(scale, b.worldScale)) {
        b.worldScale = scale;
        // Children share the body's scale, so all their shapes are remade before the compound is
        // put together again.
        for (ColliderRec* c : b.children) {
            c->worldScale = scale;
            buildShape(*c);
        }
        rebuildBody(b);
    }
    btTransform t(toBt(rot), toBt(pos));
    b.rb->setWorldTransform(t);
    b.rb->setInterpolationWorldTransform(t);
    if (b.inWorld) {
        b.rb->activate(true);
        world->updateSingleAabb(b.rb.get());
    }
}

// Exactly one of r and b is given. A body must be tracked as moving, because untrackBody looks
// only in that list.
void PhysicsWorld::Impl::track(ColliderRec* r, BodyRec* b, SceneObject* o, bool isMoving) {
    Tracker t;
    t.object = o;
    remember(t);
    t.layer = o->layer();
    t.rec = r;
    t.body = b;
    auto& list = isMoving ? moving : resting;
    int idx = static_cast<int>(list.size());
    list.push_back(t);
    if (r) {
        r->track = idx;
        r->moving = isMoving;
        // Starts the waiting time that beginFrame checks before it moves a static collider to the
        // resting list.
        r->lastMoveFrame = frame;
    } else {
        b->track = idx;
    }
}

// Removes in constant time by moving the last entry into the gap. In a list of five, removing
// index 1 puts entry 4 in slot 1 and sets its record's track to 1. The order is not kept, and the
// removed record's own track is left to the caller.
void PhysicsWorld::Impl::untrack(std::vector<Tracker>& list, int index) {
    auto i = static_cast<std::size_t>(index);
    if (i + 1 != list.size()) {
        list[i] = list.back();
        if (list[i].rec)
            list[i].rec->track = index;
        else
            list[i].body->track = index;
    }
    list.pop_back();
}

void PhysicsWorld::Impl::untrackRec(ColliderRec& r) {
    // A track of -1 means no tracker, as for colliders without a scene object and those that are
    // part of a body.
    if (r.track < 0) return;
    untrack(r.moving ? moving : resting, r.track);
    r.track = -1;
}

void PhysicsWorld::Impl::untrackBody(BodyRec& b) {
    if (b.track < 0) return;
    untrack(moving, b.track);
    b.track = -1;
}

void PhysicsWorld::Impl::remember(Tracker& t) {
    t.key = transformChainKey(t.object);
    t.version = t.object->transformVersion();
    t.root = t.object->parent() == nullptr;
}

// Applies a changed layer and a changed pose to Bullet. The result tells only whether the pose
// changed, so a new layer alone does not turn a resting collider into a moving one.
bool PhysicsWorld::Impl::check(Tracker& t, bool layers) {
    // A root object that kept its version has not moved: a new parent would have bumped it.
    bool same =
        t.root ? t.object->transformVersion() == t.version : transformChainKey(t.object) == t.key;
    if (layers) {
        int layer = t.object->layer();
        if (layer != t.layer) {
            // The layer is remembered unclamped, so a value outside 0 to 31 causes one reinsert
            // and not one at every check.
            t.layer = layer;
            if (t.rec && t.rec->co)
                reinsert(t.rec->co.get(), std::clamp(layer, 0, kLayerCount - 1));
            else if (t.body && t.body->inWorld)
                reinsert(t.body->rb.get(), std::clamp(layer, 0, kLayerCount - 1));
        }
    }
    if (same) return false;
    remember(t);
    Vec3 p, s;
    Quat q;
    worldPose(*t.object, p, q, s);
    if (t.rec) {
        applyPose(*t.rec, p, q, s);
        t.rec->lastMoveFrame = frame;
    } else {
        applyBodyPose(*t.body, p, q, s);
    }
    return true;
}

// Promote is for the resting list only: it moves changed entries to the moving list and relies on
// each having a collider record.
void PhysicsWorld::Impl::checkList(std::vector<Tracker>& list, bool promote) {
    for (std::size_t i = 0; i < list.size();) {
        if (check(list[i], true) && promote) {
            // Copied first, because untrack overwrites this slot.
            Tracker t = list[i];
            untrack(list, static_cast<int>(i));
            t.rec->moving = true;
            t.rec->track = static_cast<int>(moving.size());
            moving.push_back(t);
            continue;  // slot i now holds another tracker
        }
        ++i;
    }
}

// The moving list goes first, so that a collider promoted from the resting list is not checked
// twice.
void PhysicsWorld::Impl::syncAll() {
    checkList(moving, false);
    checkList(resting, true);
}

void PhysicsWorld::Impl::rebalanceStaticTree() {
    btDbvt& tree = broadphase->m_sets[1];  // Bullet moves proxies that stay put into this set
    int change = std::abs(tree.m_leaves - staticLeavesAtRebalance);
    // A rebuild waits until the leaf count has changed by an eighth, and by at least 64: after a
    // rebuild at 800 leaves it takes a change of 100, after one at 200 it takes 64.
    if (change < std::max(64, staticLeavesAtRebalance / 8)) return;
    tree.optimizeTopDown();
    staticLeavesAtRebalance = tree.m_leaves;
}

void PhysicsWorld::Impl::writeBackBodies() {
    for (auto& [id, b] : bodies) {
        // Sleeping bodies have not moved, so their objects are left untouched.
        if (!b->inWorld || !b->spec.object || b->track < 0 || !b->rb->isActive()) continue;
        const btTransform& t = b->rb->getWorldTransform();
        SceneObject* o = b->spec.object;
        o->setPosition(fromBt(t.getOrigin()));
        o->setRotation(fromBt(t.getRotation()));
        // The two setters above changed the object's transform. Recording it here stops the next
        // check from reading our own write as an outside move, which would teleport the body and
        // wake it.
        remember(moving[static_cast<std::size_t>(b->track)]);
    }
}

// Bullet keeps one pair for two whole bodies, so the pair may be dropped only if each collider of
// one side ignores each of the other. With children 4 and 5 against collider 9, both 4-9 and 5-9
// must be ignored. A body without children gives false. Both objects need an owner record.
bool PhysicsWorld::Impl::ignoredObjects(const btCollisionObject* a,
                                        const btCollisionObject* b) const {
    auto ids = [](const btCollisionObject* co,
                  ColliderId& single) -> const std::vector<ColliderRec*>* {
        auto* o = static_cast<const PhysOwner*>(co->getUserPointer());
        if (o->isBody) return &static_cast<const BodyRec*>(o)->children;
        single = static_cast<const ColliderRec*>(o)->id;
        return nullptr;
    };
    ColliderId sa = 0, sb = 0;
    const auto* la = ids(a, sa);
    const auto* lb = ids(b, sb);
    auto all = [&](ColliderId x) {
        if (!lb) return ignored.count(pairKey(x, sb)) > 0;
        if (lb->empty()) return false;
        for (const ColliderRec* r : *lb)
            if (!ignored.count(pairKey(x, r->id))) return false;
        return true;
    };
    if (!la) return all(sa);
    if (la->empty()) return false;
    for (const ColliderRec* r : *la)
        if (!all(r->id)) return false;
    return true;
}

// Forgets the touching pairs of a collider. To queue exits with their objects, it must run while
// the record can still be found.
void PhysicsWorld::Impl::dropPairs(ColliderId id, bool queueExits) {
    for (auto it = pairs.begin(); it != pairs.end();) {
        // The key holds one id in its upper 32 bits and the other in its lower 32.
        auto a = static_cast<ColliderId>(it->first >> 32);
        auto b = static_cast<ColliderId>(it->first & 0xffffffffu);
        if (a != id && b != id) {
            ++it;
            continue;
        }
        if (queueExits) {
            PendingExit pe{
                it->second.trigger ? PhysicsEventType::TriggerExit : PhysicsEventType::ContactEnd,
                a, b, nullptr, nullptr};
            // The event carries its own handle to the object, since removeCollider erases the
            // record right after this.
            if (ColliderRec* ra = rec(a); ra && ra->spec.object)
                pe.oa = ra->spec.object->selfShared();
            if (ColliderRec* rb = rec(b); rb && rb->spec.object)
                pe.ob = rb->spec.object->selfShared();
            pendingExits.push_back(std::move(pe));
        }
        it = pairs.erase(it);
    }
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Engine* engine)
    : engine_(engine), impl_(std::make_unique<Impl>(*this)) {}

// Defined here because destroying the unique_ptr needs the full Impl type.
PhysicsWorld::~PhysicsWorld() = default;

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() {
    return *impl_->world;
}

void PhysicsWorld::setGravity(const Vec3& g) {
    // Bodies with gravity switched off keep their zero gravity, because of the flag set in
    // rebuildBody.
    impl_->world->setGravity(toBt(g));
}

Vec3 PhysicsWorld::gravity() const {
    return fromBt(impl_->world->getGravity());
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        Log::error("PhysicsWorld::setLayerCollision: layers must be 0 to 31, got " +
                   std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    Impl& m = *impl_;
    // Both directions are written because the filter needs each side to accept the other; a
    // one-sided bit would make the matrix misleading.
    auto set = [&](int x, int y) {
        if (collide)
            m.layerMasks[x] |= layerBit(y);
        else
            m.layerMasks[x] &= ~layerBit(y);
    };
    set(a, b);
    set(b, a);
    // Re-filter everything already in the world.
    for (auto& [id, r] : m.colliders)
        if (r->co) m.reinsert(r->co.get(), m.layerOf(*r));
    // Colliders that are part of a body were skipped above, as they have no object of their own,
    // and are covered here.
    for (auto& [id, bd] : m.bodies)
        if (bd->inWorld) m.reinsert(bd->rb.get(), m.layerOfBody(*bd));
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
    return (impl_->layerMasks[a] & layerBit(b)) != 0;
}

// Brings a new or torn-down record to life in one of two forms: as a child of a body's compound,
// or as an object of its own with its own tracker.
void PhysicsWorld::Impl::setup(ColliderRec& r) {
    BodyRec* b = r.wantBody ? body(r.wantBody) : nullptr;
    Vec3 pos = r.spec.position, scale = r.spec.scale;
    Quat rot = r.spec.rotation;
    if (r.spec.object) worldPose(*r.spec.object, pos, rot, scale);
    r.trigger = r.spec.isTrigger;
    r.movable = b != nullptr || r.spec.kind != BodyKind::Static;
    // These two stay out of the compound because the no-response flag applies to a whole Bullet
    // object, and Bullet does not support its triangle tree shape on a dynamic body.
    if (b && !r.spec.isTrigger && r.spec.shape.type != ShapeType::Mesh) {
        r.body = b;
        r.worldScale = b->worldScale;
        buildShape(r);
        b->children.push_back(&r);
        // The body's tracker and pose carry the child from here on, so it gets neither an object
        // nor a tracker.
        rebuildBody(*b);
        return;
    }
    // A trigger or a mesh on a dynamic body follows the body's object as a kinematic collider.
    if (b || r.spec.kind == BodyKind::Dynamic) r.spec.kind = BodyKind::Kinematic;
    r.worldScale = scale;
    buildShape(r);
    createObject(r);
    // Posed before insertion, so that the broadphase starts with the right bounds.
    applyPose(r, pos, rot, scale);
    addToWorld(r.co.get(), layerOf(r));
    // New colliders count as moving for a couple of frames: code that creates and then places
    // an object in the same frame gets it right away.
    if (r.spec.object) track(&r, nullptr, r.spec.object, true);
}

// Undoes setup but keeps the record, its id and its spec, so that setup can run again.
void PhysicsWorld::Impl::teardown(ColliderRec& r) {
    untrackRec(r);
    if (r.body) {
        BodyRec& b = *r.body;
        std::erase(b.children, &r);
        r.body = nullptr;
        // The compound is rebuilt without this child before the child's shapes are freed below;
        // the other order would leave Bullet with a dangling shape pointer.
        rebuildBody(b);
    } else if (r.co) {
        removeFromWorld(r.co.get());
    }
    r.co.reset();
    r.wrapper.reset();
    r.primary.reset();
    r.meshIface.reset();
}

// Returns 0 when the spec is refused.
ColliderId PhysicsWorld::addCollider(const ColliderSpec& spec, BodyId bodyId) {
    Impl& m = *impl_;
    if (std::string p = shapeProblem(spec.shape); !p.empty()) {
        Log::error("PhysicsWorld: " + ownerName(spec) + ": " + p + "; collider not added");
        return 0;
    }
    if (!spec.object && (spec.layer < 0 || spec.layer >= kLayerCount)) {
        Log::error("PhysicsWorld: " + ownerName(spec) + ": layer must be 0 to 31, got " +
                   std::to_string(spec.layer));
        return 0;
    }
    if (bodyId && !m.body(bodyId)) {
        Log::error("PhysicsWorld: " + ownerName(spec) + ": no body " + std::to_string(bodyId) +
                   "; collider not added");
        return 0;
    }
    auto r = std::make_unique<ColliderRec>();
    r->id = m.nextCollider++;
    r->spec = spec;
    r->wantBody = bodyId;
    r->group = spec.group;
    // The record lives on the heap, so the raw pointers that setup gives to Bullet, trackers and
    // bodies stay valid while the map grows.
    ColliderRec& rr = *r;
    m.colliders.emplace(rr.id, std::move(r));
    m.setup(rr);
    return rr.id;
}

void PhysicsWorld::removeCollider(ColliderId id) {
    Impl& m = *impl_;
    ColliderRec* r = m.rec(id);
    if (!r) return;
    // Goes first, as it needs the record for the exit events.
    m.dropPairs(id, true);
    // Dropping dead entries lets the set become empty again, which spares the filter its lookup.
    if (!m.ignored.empty())
        std::erase_if(m.ignored, [id](std::uint64_t k) {
            return static_cast<ColliderId>(k >> 32) == id ||
                   static_cast<ColliderId>(k & 0xffffffffu) == id;
        });
    m.teardown(*r);
    m.colliders.erase(id);
}

void PhysicsWorld::setColliderMotion(ColliderId id, BodyKind kind, BodyId body) {
    Impl& m = *impl_;
    ColliderRec* r = m.rec(id);
    if (!r) return;
    // An unknown body is treated as none, unlike in addCollider, where it is an error.
    if (body && !m.body(body)) body = 0;
    m.teardown(*r);
    // Dynamic motion comes only from a body, so without one the collider becomes kinematic.
    r->spec.kind = kind == BodyKind::Dynamic && !body ? BodyKind::Kinematic : kind;
    r->wantBody = body;
    m.setup(*r);
}

bool PhysicsWorld::hasCollider(ColliderId id) const {
    return impl_->rec(id) != nullptr;
}

std::size_t PhysicsWorld::colliderCount() const {
    return impl_->colliders.size();
}

void PhysicsWorld::setColliderShape(ColliderId id, const ShapeSpec& shape) {
    Impl& m = *impl_;
    ColliderRec* r = m.rec(id);
    if (!r) return;
    if (std::string p = shapeProblem(shape); !p.empty()) {
        Log::error("PhysicsWorld: " + ownerName(r->spec) + ": " + p + "; shape unchanged");
        return;
    }
    if (!r->spec.object && r->co) {
        // Keep a hand-placed collider where it is.
        const btTransform& t = r->co->getWorldTransform();
        // Undoes the center offset of applyPose, using the old center and therefore before the new
        // shape is stored. An object at (10, 2, 0) with center (0, 1, 0) and scale 2 gives
        // position (10, 0, 0). The rotation is read first because the next line uses it.
        r->spec.rotation = fromBt(t.getRotation());
        r->spec.position =
            fromBt(t.getOrigin()) - r->spec.rotation * (r->spec.shape.center * r->worldScale);
    }
    m.teardown(*r);
    r->spec.shape = shape;
    // An earlier setup may have turned the kind into kinematic for a mesh or trigger. Dynamic is
    // restored so that setup decides again from the new shape.
    if (r->wantBody) r->spec.kind = BodyKind::Dynamic;
    m.setup(*r);
}

void PhysicsWorld::setColliderTrigger(ColliderId id, bool isTrigger) {
    Impl& m = *impl_;
    ColliderRec* r = m.rec(id);
    if (!r || r->spec.isTrigger == isTrigger) return;
    // Same id: overlaps in progress carry on and change kind in the next step.
    m.teardown(*r);
    r->spec.isTrigger = isTrigger;
    if (r->wantBody) r->spec.kind = BodyKind::Dynamic;
    m.setup(*r);
}

void PhysicsWorld::setColliderPose(ColliderId id, const Vec3& position, const Quat& rotation) {
    Impl& m = *impl_;
    ColliderRec* r = m.rec(id);
    // Colliders with a scene object or a body take their pose from that, so the call is ignored
    // for them.
    if (!r || r->spec.object || r->body) return;
    // The spec is updated too, because a later setup places the collider from it.
    r->spec.position = position;
    r->spec.rotation = rotation;
    m.applyPose(*r, position, rotation, r->worldScale);
}

bool PhysicsWorld::colliderBounds(ColliderId id, Vec3& mn, Vec3& mx) const {
    ColliderRec* r = impl_->rec(id);
    if (!r) return false;
    btTransform t;
    // A collider on a body has no transform of its own, so it is composed from the body's pose and
    // the same scaled center that rebuildBody uses.
    if (r->body) {
        btTransform lt(btQuaternion::getIdentity(),
                       toBt(r->spec.shape.center * r->body->worldScale));
        t = r->body->rb->getWorldTransform() * lt;
    } else {
        t = r->co->getWorldTransform();
    }
    btVector3 a, b;
    r->shape()->getAabb(t, a, b);
    mn = fromBt(a);
    mx = fromBt(b);
    return true;
}

// ---- Bodies ----

BodyId PhysicsWorld::addBody(const BodySpec& spec) {
    Impl& m = *impl_;
    if (!std::isfinite(spec.mass) || spec.mass <= 0) {
        Log::error("PhysicsWorld: rigid body" +
                   (spec.object ? " on '" + spec.object->path() + "'" : std::string()) +
                   ": mass must be > 0, got " + std::to_string(spec.mass) + "; using 1");
    }
    auto b = std::make_unique<BodyRec>();
    b->id = m.nextBody++;
    b->spec = spec;
    // A bad mass is replaced by 1 after the message, not refused, so the caller still gets a
    // working body.
    if (!std::isfinite(b->spec.mass) || b->spec.mass <= 0) b->spec.mass = 1;
    b->isBody = true;
    b->dynamic = true;
    b->movable = true;
    // Colliders whose spec names this object as their group never pair with the body. Without an
    // object, the record's own address serves as a unique group.
    b->group =
        spec.object ? static_cast<const void*>(spec.object) : static_cast<const void*>(b.get());
    Vec3 pos = spec.position, scale(1);
    Quat rot = spec.rotation;
    if (spec.object) worldPose(*spec.object, pos, rot, scale);
    b->worldScale = scale;
    // There is no shape yet; rebuildBody supplies the compound, and the body enters the world with
    // its first collider.
    btRigidBody::btRigidBodyConstructionInfo info(b->spec.mass, nullptr, nullptr);
    info.m_linearDamping = std::clamp(spec.drag, 0.f, 1.f);
    info.m_angularDamping = std::clamp(spec.angularDrag, 0.f, 1.f);
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setUserPointer(static_cast<PhysOwner*>(b.get()));
    btTransform t(toBt(rot), toBt(pos));
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
    m.rebuildBody(*b);
    if (spec.object) m.track(nullptr, b.get(), spec.object, true);
    BodyId id = b->id;
    m.bodies.emplace(id, std::move(b));
    return id;
}

void PhysicsWorld::removeBody(BodyId id) {
    Impl& m = *impl_;
    BodyRec* b = m.body(id);
    if (!b) return;
    // Vehicles on this chassis go first, as they still work with the body that is about to be
    // freed.
    for (auto it = m.vehicles.begin(); it != m.vehicles.end();) {
        if (it->second->chassis != id) {
            ++it;
            continue;
        }
        m.dropVehicle(*it->second);
        it = m.vehicles.erase(it);
    }
    while (!b->children.empty()) removeCollider(b->children.back()->id);
    m.untrackBody(*b);
    if (b->inWorld) m.world->removeRigidBody(b->rb.get());
    m.bodies.erase(id);
}

void PhysicsWorld::setBodyMass(BodyId id, float mass) {
    // A bad mass is ignored here and the old one stays, whereas addBody falls back to 1.
    BodyRec* b = impl_->body(id);
    if (!b || !std::isfinite(mass) || mass <= 0) return;
    b->spec.mass = mass;
    impl_->rebuildBody(*b);
}

void PhysicsWorld::setBodyGravity(BodyId id, bool useGravity) {
    BodyRec* b = impl_->body(id);
    // Leaving early avoids a rebuild that would take the body out of the world and lose its
    // contacts.
    if (!b || b->spec.useGravity == useGravity) return;
    b->spec.useGravity = useGravity;
    impl_->rebuildBody(*b);
}

void PhysicsWorld::setBodyDamping(BodyId id, float drag, float angularDrag) {
    if (BodyRec* b = impl_->body(id)) {
        // The spec keeps the values as given and Bullet gets them clamped, so a drag of 1.5 acts
        // as 1.
        b->spec.drag = drag;
        b->spec.angularDrag = angularDrag;
        b->rb->setDamping(std::clamp(drag, 0.f, 1.f), std::clamp(angularDrag, 0.f, 1.f));
    }
}

Vec3 PhysicsWorld::bodyVelocity(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? fromBt(b->rb->getLinearVelocity()) : Vec3(0);
}

void PhysicsWorld::setBodyVelocity(BodyId id, const Vec3& v) {
    if (BodyRec* b = impl_->body(id)) {
        b->rb->setLinearVelocity(toBt(v));
        // Bullet does not move a sleeping body even if it has a velocity, so it has to be woken;
        // the setters below do the same.
        b->rb->activate(true);
    }
}

Vec3 PhysicsWorld::bodyAngularVelocity(BodyId id) const {
    BodyRec* b = impl_->body(id);
    return b ? fromBt(b->rb->getAngularVelocity()) : Vec3(0);
}

void PhysicsWorld::setBodyAngularVelocity(BodyId id, const Vec3& w) {
    if (BodyRec* b = impl_->body(id)) {
        b->rb->setAngularVelocity(toBt(w));
        b->rb->activate(true);
    }
}

void PhysicsWorld::addBodyImpulse(BodyId id, const Vec3& impulse) {
    if (BodyRec* b = impl_->body(id)) {
        // An impulse changes the velocity at once by impulse over mass: 10 on a mass of 2 adds 5.
        b->rb->applyCentralImpulse(toBt(impulse));
        b->rb->activate(true);
    }
}

void PhysicsWorld::addBodyForce(BodyId id, const Vec3& force) {
    if (BodyRec* b = impl_->body(id)) {
        // A force only accumulates until the simulation uses it and clears it, so a steady push
        // has to be added again.
        b->rb->applyCentralForce(toBt(force));
        b->rb->activate(true);
    }
}

bool PhysicsWorld::bodyPose(BodyId id, Vec3& position, Quat& rotation) const {
    BodyRec* b = impl_->body(id);
    if (!b) return false;
    // This is Bullet's current pose; the scene object matches it only after writeBackBodies.
    const btTransform& t = b->rb->getWorldTransform();
    position = fromBt(t.getOrigin());
    rotation = fromBt(t.getRotation());
    return true;
}

void PhysicsWorld::setBodyPose(BodyId id, const Vec3& position, const Quat& rotation) {
    // Passing the body's own scale means the shapes are not rebuilt.
    if (BodyRec* b = impl_->body(id)) impl_->applyBodyPose(*b, position, rotation, b->worldScale);
}

// ---- Ignored pairs ----

void PhysicsWorld::ignoreCollision(ColliderId a, ColliderId b, bool ignore) {
    Impl& m = *impl_;
    ColliderRec* ra = m.rec(a);
    ColliderRec* rb = m.rec(b);
    if (!ra || !rb || a == b) return;
    // A collider that is part of a body is represented in Bullet by the body's object.
    auto objectOf = [](ColliderRec* r) -> btCollisionObject* {
        return r->body ? static_cast<btCollisionObject*>(r->body->rb.get()) : r->co.get();
    };
    btCollisionObject* ca = objectOf(ra);
    btCollisionObject* cb = objectOf(rb);
    std::uint64_t key = Impl::pairKey(a, b);
    if (ignore) {
        if (!m.ignored.insert(key).second) return;
        // The filter is not asked about pairs that already exist, so this one is removed by hand,
        // provided that all the colliders of both objects now ignore each other.
        if (ca->getBroadphaseHandle() && cb->getBroadphaseHandle() && m.ignoredObjects(ca, cb))
            m.world->getPairCache()->removeOverlappingPair(
                ca->getBroadphaseHandle(), cb->getBroadphaseHandle(), m.dispatcher.get());
    } else {
        if (!m.ignored.erase(key)) return;
        // Let the broadphase find the pair again.
        if (ra->body)
            m.rebuildBody(*ra->body);
        else
            m.reinsert(ca, m.layerOf(*ra));
    }
}

bool PhysicsWorld::collisionIgnored(ColliderId a, ColliderId b) const {
    return impl_->ignored.count(Impl::pairKey(a, b)) > 0;
}

// ---- Frames ----

void PhysicsWorld::syncTransforms() {
    impl_->syncAll();
}

void PhysicsWorld::beginFrame() {
    Impl& m = *impl_;
    ++m.frame;
    // Runs after the counter goes up, so that colliders found to have moved are stamped with the
    // new frame and stay in the moving list below.
    m.syncAll();
    // Static colliders that stopped moving go back to the resting list.
    for (std::size_t i = 0; i < m.moving.size();) {
        Tracker& t = m.moving[i];
        // With kRestFrames at 2, a collider that last moved in frame 10 is moved over in frame 13.
        // Kinematic colliders and bodies stay in the moving list for good.
        if (t.rec && t.rec->spec.kind == BodyKind::Static &&
            m.frame - t.rec->lastMoveFrame > kRestFrames) {
            // A copy is needed because untrack puts another tracker in this slot, and t would then
            // refer to that one. The index is not advanced for the same reason.
            Tracker copy = t;
            m.untrack(m.moving, static_cast<int>(i));
            copy.rec->moving = false;
            copy.rec->track = static_cast<int>(m.resting.size());
            m.resting.push_back(copy);
            continue;
        }
        ++i;
    }
}

void PhysicsWorld::setEventListener(std::function<void(const PhysicsEvent&)> listener) {
    impl_->listener = std::move(listener);
}

std::uint64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}

PhysicsWorld::Stats PhysicsWorld::stats() const {
    Stats s;
    s.colliders = impl_->colliders.size();
    s.movingTracked = impl_->moving.size();
    s.restingTracked = impl_->resting.size();
    s.bodies = impl_->bodies.size();
    s.touchingPairs = impl_->pairs.size();
    return s;
}

}  // namespace heist
