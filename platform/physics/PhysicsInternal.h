#pragma once
// The Bullet side of PhysicsWorld; private to platform/physics (only its .cpp files include it).
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TransformKey.h"

namespace heist {

class SceneObject;

/// What a btCollisionObject's user pointer points at: a collider record or a body record.
struct PhysOwner {
    bool isBody = false;
    bool trigger = false;
    bool dynamic = false;
    bool movable = false;         ///< has a rigid body (kinematic or dynamic)
    const void* group = nullptr;  ///< same non-null group: never collide
};

struct BodyRec;

struct ColliderRec : PhysOwner {
    ColliderId id = 0;
    ColliderSpec spec;
    BodyId wantBody = 0;      ///< body asked for at add time (a trigger only follows it)
    BodyRec* body = nullptr;  ///< compound parent, or null
    // Shape: `primary` is the built shape; `wrapper` (scaled mesh) is used instead when set.
    std::unique_ptr<btTriangleIndexVertexArray> meshIface;
    std::unique_ptr<btCollisionShape> primary;
    std::unique_ptr<btCollisionShape> wrapper;
    /// Own collision object (a btRigidBody when kinematic); null inside a compound.
    std::unique_ptr<btCollisionObject> co;
    Vec3 worldScale{1, 1, 1};
    int track = -1;  ///< index in the tracking list, -1 when the pose is set by hand
    bool moving = false;
    std::uint64_t lastMoveFrame = 0;

    btCollisionShape* shape() const { return wrapper ? wrapper.get() : primary.get(); }
};

struct BodyRec : PhysOwner {
    BodyId id = 0;
    BodySpec spec;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<ColliderRec*> children;  ///< in compound child order
    Vec3 worldScale{1, 1, 1};
    bool inWorld = false;
    int track = -1;
};

/// An object whose transform a record follows, with what was last seen of it.
struct Tracker {
    SceneObject* object = nullptr;
    std::uint64_t key = 0;      ///< chain key of the transform versions
    std::uint64_t version = 0;  ///< the object's own transform version
    bool root = false;          ///< the object had no parent: its own version says it all
    int layer = 0;
    ColliderRec* rec = nullptr;
    BodyRec* body = nullptr;
};

/// A raycast vehicle and the wheel-ray caster it owns.
struct VehicleRec {
    VehicleId id = 0;
    BodyId chassis = 0;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<float> brakeForce;  ///< newtons per wheel; turned into Bullet's per-step impulse
};

struct PendingExit {
    PhysicsEventType type;
    ColliderId a, b;
    std::shared_ptr<SceneObject> oa, ob;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    // Bullet objects, in construction order.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::unordered_map<ColliderId, std::unique_ptr<ColliderRec>> colliders;
    std::unordered_map<BodyId, std::unique_ptr<BodyRec>> bodies;
    std::unordered_map<VehicleId, std::unique_ptr<VehicleRec>> vehicles;
    ColliderId nextCollider = 1;
    BodyId nextBody = 1;
    VehicleId nextVehicle = 1;

    std::uint32_t layerMasks[kLayerCount];
    std::unordered_set<std::uint64_t> ignored;

    // Transform tracking: `moving` is checked before every query and step, `resting` at frame
    // starts and steps.
    std::vector<Tracker> moving, resting;
    std::uint64_t frame = 0;

    // Touching pairs: key -> last step seen; trigger flag.
    struct PairState {
        std::uint64_t lastStep = 0;
        bool trigger = false;
    };
    std::unordered_map<std::uint64_t, PairState> pairs;
    std::vector<PendingExit> pendingExits;
    std::uint64_t steps = 0;
    std::function<void(const PhysicsEvent&)> listener;

    static std::uint64_t pairKey(ColliderId a, ColliderId b) {
        if (a > b) std::swap(a, b);
        return (static_cast<std::uint64_t>(a) << 32) | b;
    }

    ColliderRec* rec(ColliderId id) const;
    BodyRec* body(BodyId id) const;
    /// The collider behind a Bullet object and, for a compound, its child index.
    ColliderRec* recOf(const btCollisionObject* co, int child) const;
    static bool deadComponent(const ColliderRec& r);

    // Shapes and Bullet objects.
    /// Puts a record into the world (its body's compound or its own object) and tracks it.
    void setup(ColliderRec& r);
    /// Takes a record out of the world and drops its Bullet objects; pairs stay.
    void teardown(ColliderRec& r);
    bool buildShape(ColliderRec& r);
    void createObject(ColliderRec& r);
    void addToWorld(btCollisionObject* co, int layer);
    void removeFromWorld(btCollisionObject* co);
    void reinsert(btCollisionObject* co, int layer);
    void rebuildBody(BodyRec& b);
    int layerOf(const ColliderRec& r) const;
    int layerOfBody(const BodyRec& b) const;

    // Poses.
    void applyPose(ColliderRec& r, const Vec3& pos, const Quat& rot, const Vec3& scale);
    void applyBodyPose(BodyRec& b, const Vec3& pos, const Quat& rot, const Vec3& scale);
    void track(ColliderRec* r, BodyRec* b, SceneObject* o, bool moving);
    void untrack(std::vector<Tracker>& list, int index);
    void untrackRec(ColliderRec& r);
    void untrackBody(BodyRec& b);
    /// Re-reads the tracker's object when it changed (and its layer when `layers`). Returns
    /// true when it moved.
    bool check(Tracker& t, bool layers);
    void checkList(std::vector<Tracker>& list, bool promote);
    /// Before a query: moves of moving colliders (layers are picked up at frame starts and
    /// steps).
    void syncMoving() {
        // Nothing moved anywhere since the last look: nothing to pick up (many queries come in
        // a row between two moves, as the sight rays of many characters do).
        const std::uint64_t epoch = SceneObject::transformEpoch();
        if (epoch == syncedEpoch && syncedCount == moving.size()) return;
        // Most moving colliders did not move since the last query: a root object that kept its
        // transform version is skipped without the call.
        for (Tracker& t : moving)
            if (!t.root || t.object->transformVersion() != t.version) check(t, false);
        syncedEpoch = epoch;
        syncedCount = moving.size();
    }
    std::uint64_t syncedEpoch = ~0ull;
    std::size_t syncedCount = 0;
    static void remember(Tracker& t);
    void syncAll();
    /// Rebuilds the broadphase tree of resting colliders once many have joined or left it
    /// (a level loaded or unloaded); Bullet's own per-step touch-ups leave an
    /// insertion-ordered tree badly balanced for a long time, and every query walks it.
    void rebalanceStaticTree();
    int staticLeavesAtRebalance = 0;
    void writeBackBodies();
    /// Hands the vehicles' brake forces to Bullet as impulses for a step of `dt` seconds.
    void prepareVehicles(float dt);
    void dropVehicle(VehicleRec& v);

    // Pairs.
    bool ignoredObjects(const btCollisionObject* a, const btCollisionObject* b) const;
    void dropPairs(ColliderId id, bool queueExits);
    void runEvents();
};

/// World position, rotation and scale of an object.
void worldPose(const SceneObject& o, Vec3& pos, Quat& rot, Vec3& scale);

inline btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 fromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

}  // namespace heist
