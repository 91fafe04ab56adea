#pragma once
// PhysicsWorld: the collision and rigid-body service of the engine (Bullet inside).
//
// Add one per engine:  engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
// Collider components (BoxCollider, ...) register themselves with it while they run. It can
// also be used on its own, with colliders added from a ColliderSpec and posed by hand (tools,
// tests).
//
// Stepping. physicsStep(dt) runs once per fixed step of game time (the engine calls it only
// while game time advances, so never while the time scale is 0). A step:
//   1. picks up moved objects (see "Transforms"),
//   2. simulates dynamic bodies and writes their poses back to their objects,
//   3. raises callbacks, in this order: trigger exits and contact ends, trigger enters and
//      contact begins, trigger stays. Each callback goes to every running component of both
//      objects (onTriggerEnter(other) ...), `other` being the other collider's object.
// A trigger pair is "inside" while the two shapes overlap at a step; enter comes in the first
// step that sees the overlap, stay in every later one, exit in the first step that no longer
// sees it. A collider that comes and goes between two steps is never seen. A collider removed
// while inside (its object deactivated or destroyed, the component disabled) produces its
// exit in the next step; the callback still gets the departed object (destroyed() may be
// true). As in a mature engine, a pair is only seen when one side moves by rigid body: solid
// contacts need a dynamic body on at least one side, trigger overlaps a rigid body (kinematic
// or dynamic) on at least one side. Two static colliders (no RigidBody) never meet, so static
// trigger volumes do not report the level geometry they overlap; a collider moved from code
// without a RigidBody is still static here.
//
// Transforms. Colliders follow their object's world transform. Objects are checked through
// SceneObject::transformVersion (of the object and its parents): colliders that move (with a
// RigidBody, or seen moving recently) are checked before every query and every step; resting
// ones at every frame start and step. So a query sees every move of a moving collider made
// in the same frame; the very first move of a collider that had been at rest becomes visible
// at the next frame start or step, or at once after syncTransforms(). Layer changes take
// effect at the next frame start or step.
//
// Queries never report a destroyed object's colliders, and report triggers only when asked
// (QueryTriggers::Collide, or queriesHitTriggers). Rays hit both faces of mesh triangles; a
// ray that starts inside a convex shape does not hit it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Services.h"
#include "platform/physics/PhysicsTypes.h"

class btDiscreteDynamicsWorld;

namespace heist {

class Engine;

class PhysicsWorld : public EngineService {
public:
    /// `engine` (may be null) receives the component callbacks; without one only the event
    /// listener hears about steps.
    explicit PhysicsWorld(Engine* engine = nullptr);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Engine* engine() const { return engine_; }

    // ---- Settings ----
    void setGravity(const Vec3& g);
    Vec3 gravity() const;
    /// Collision matrix: whether colliders on layers `a` and `b` collide and raise callbacks.
    /// All pairs collide at start.
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;
    /// Whether queries with QueryTriggers::UseGlobal report trigger volumes (false at start).
    bool queriesHitTriggers = false;

    // ---- Colliders ----
    /// Adds a collider; with `body` set (a dynamic body) a solid collider joins its compound.
    /// Returns 0, with a logged message, for a bad spec.
    ColliderId addCollider(const ColliderSpec& spec, BodyId body = 0);
    /// Removes a collider; overlaps it was part of end in the next step. Unknown ids are ignored.
    void removeCollider(ColliderId id);
    bool hasCollider(ColliderId id) const;
    std::size_t colliderCount() const;
    void setColliderShape(ColliderId id, const ShapeSpec& shape);
    void setColliderTrigger(ColliderId id, bool isTrigger);
    /// Makes a collider static or kinematic, or (with `body`) a solid part of a dynamic body.
    void setColliderMotion(ColliderId id, BodyKind kind, BodyId body = 0);
    /// Moves a collider that has no object to follow (teleport).
    void setColliderPose(ColliderId id, const Vec3& position, const Quat& rotation);
    /// World-space axis-aligned bounds of a collider; false for an unknown id.
    bool colliderBounds(ColliderId id, Vec3& min, Vec3& max) const;

    // ---- Dynamic bodies ----
    BodyId addBody(const BodySpec& spec);
    /// Removes a body together with the colliders still attached to it.
    void removeBody(BodyId id);
    void setBodyMass(BodyId id, float mass);
    void setBodyGravity(BodyId id, bool useGravity);
    void setBodyDamping(BodyId id, float drag, float angularDrag);
    Vec3 bodyVelocity(BodyId id) const;
    void setBodyVelocity(BodyId id, const Vec3& v);
    Vec3 bodyAngularVelocity(BodyId id) const;
    void setBodyAngularVelocity(BodyId id, const Vec3& w);
    void addBodyImpulse(BodyId id, const Vec3& impulse);
    void addBodyForce(BodyId id, const Vec3& force);
    /// World pose of a body (the pose it writes back to its object).
    bool bodyPose(BodyId id, Vec3& position, Quat& rotation) const;
    void setBodyPose(BodyId id, const Vec3& position, const Quat& rotation);

    // ---- Raycast vehicles ----
    // A vehicle rides on a dynamic body (its chassis): each step its wheels cast rays down onto
    // solid colliders, push the chassis up through their springs and drive, brake and steer it
    // through tyre friction at the contacts. It steps with the world, inside the simulation.
    /// Adds a vehicle on `chassis`. Returns 0, with a logged message, for an unknown body or a
    /// bad spec. The chassis never sleeps while a vehicle rides on it.
    VehicleId addVehicle(BodyId chassis, const VehicleSpec& spec);
    /// Removes a vehicle (removing its chassis body removes it too). Unknown ids are ignored.
    void removeVehicle(VehicleId id);
    bool hasVehicle(VehicleId id) const;
    /// Sets what wheel `wheel` does from the next step on (kept until changed).
    void setWheelControls(VehicleId id, int wheel, const WheelControls& controls);
    /// Pose and contact of a wheel after the last step; false for an unknown vehicle or wheel.
    bool wheelState(VehicleId id, int wheel, WheelState& out) const;
    /// Signed speed along the chassis forward axis, world units per second.
    float vehicleForwardSpeed(VehicleId id) const;

    // ---- Ignoring pairs ----
    /// Switches collisions and callbacks between two colliders off (or back on). The state
    /// lives as long as both colliders stay registered. For a collider inside a compound body
    /// the pair is ignored once every solid collider of that body ignores the other one.
    void ignoreCollision(ColliderId a, ColliderId b, bool ignore = true);
    bool collisionIgnored(ColliderId a, ColliderId b) const;

    // ---- Queries ----
    /// Nearest hit along a ray of `maxDistance` (infinity allowed) from `origin` along
    /// `direction` (need not be unit length). False when nothing is hit.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                 RaycastHit* hit = nullptr, std::uint32_t layerMask = kDefaultQueryLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Every collider hit along the ray, one hit (its nearest) per collider, in no particular
    /// order. Replaces the content of `out`; returns the number of hits.
    std::size_t raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                           std::vector<RaycastHit>& out,
                           std::uint32_t layerMask = kDefaultQueryLayers,
                           QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                       std::uint32_t layerMask = kDefaultQueryLayers,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Nearest hit on the segment from `from` to `to`; true when something is in between.
    bool linecast(const Vec3& from, const Vec3& to, RaycastHit* hit = nullptr,
                  std::uint32_t layerMask = kDefaultQueryLayers,
                  QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Sweeps a sphere of `radius` from `origin` along `direction` up to `maxDistance`; the
    /// first collider it touches. `distance` is how far the sphere's centre travelled. A
    /// sphere that starts touching or inside a collider does not report it.
    bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                    RaycastHit* hit = nullptr, std::uint32_t layerMask = kDefaultQueryLayers,
                    QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// Sweeps a convex shape (a sphere, capsule or box given like a collider's, its centre
    /// offset included) posed at `position` and `rotation` from there along `direction` up to
    /// `maxDistance`: the first collider it touches, skipping those in `ignore` (the sweeping
    /// body's own). `distance` is how far the shape travelled. As with sphereCast, a collider
    /// the shape starts touching or inside is not reported: keep a small gap, and use
    /// shapeContacts to find overlaps. False for a mesh shape.
    bool shapeCast(const ShapeSpec& shape, const Vec3& position, const Quat& rotation,
                   const Vec3& direction, float maxDistance, RaycastHit* hit = nullptr,
                   std::uint32_t layerMask = kDefaultQueryLayers,
                   QueryTriggers triggers = QueryTriggers::UseGlobal,
                   const QueryIgnore& ignore = {});
    /// Every collider the shape, posed at `position` and `rotation`, overlaps or comes within
    /// `margin` of, with the way out of each (deepest contact per collider), skipping those in
    /// `ignore`. Replaces the content of `out`; returns the number of colliders.
    std::size_t shapeContacts(const ShapeSpec& shape, const Vec3& position, const Quat& rotation,
                              std::vector<ShapeContact>& out, float margin = 0,
                              std::uint32_t layerMask = kDefaultQueryLayers,
                              QueryTriggers triggers = QueryTriggers::UseGlobal,
                              const QueryIgnore& ignore = {});

    /// Checks every collider's object for moves now (queries do this for moving ones).
    void syncTransforms();

    // ---- Measuring ----
    /// When on, ray and line queries add their wall time and their number here (benchmarks
    /// that split a frame's cost). Off, it costs one test per query.
    bool timeQueries = false;
    double queryWallSeconds = 0;
    std::uint64_t queryCount = 0;

    // ---- Stepping ----
    void beginFrame() override;
    void physicsStep(float dt) override;
    /// Receives every event of a step (after the component callbacks of that event).
    void setEventListener(std::function<void(const PhysicsEvent&)> listener);
    /// Number of steps run.
    std::uint64_t stepCount() const;

    // ---- Debug ----
    struct Stats {
        std::size_t colliders = 0, movingTracked = 0, restingTracked = 0, bodies = 0,
                    touchingPairs = 0;
    };
    Stats stats() const;

    /// The Bullet world, for tools and for measuring against the raw library.
    btDiscreteDynamicsWorld& bulletWorld();

    struct Impl;

private:
    Engine* engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace heist
