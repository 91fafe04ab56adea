#pragma once
// Value types of the physics service: layers and masks, shapes, query results and events.
// No Bullet type appears here.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Math.h"

namespace heist {

class Collider;
class SceneObject;

/// Identifies one collider inside a PhysicsWorld; 0 means none. Ids are never reused.
using ColliderId = std::uint32_t;
/// Identifies one simulated (dynamic) rigid body; 0 means none.
using BodyId = std::uint32_t;

// ---- Layers ----
// Every collider sits on its object's layer (0 to 31). Queries take a mask of layers; the
// world's collision matrix says which layer pairs collide and raise callbacks.
/// Layer 2 is skipped by queries that use the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kDefaultQueryLayers = ~(1u << kIgnoreRaycastLayer);

/// Whether a query reports trigger volumes. UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

/// Colliders a query passes through: a moving character's own body (up to four ids; unused
/// entries are 0).
struct QueryIgnore {
    ColliderId ids[4] = {0, 0, 0, 0};
    [[nodiscard]] bool contains(ColliderId id) const {
        return id != 0 && (ids[0] == id || ids[1] == id || ids[2] == id || ids[3] == id);
    }
};

/// One hit of a ray or sphere cast. The pointers are non-owning and valid for the current
/// frame (a destroyed object's colliders are never reported).
struct RaycastHit {
    SceneObject* object =
        nullptr;  ///< the hit collider's object (null for colliders added without one)
    Collider* collider = nullptr;  ///< the hit collider component (null likewise)
    ColliderId colliderId = 0;
    Vec3 point{0, 0, 0};   ///< world position of the hit (for a sphere cast: the contact point)
    Vec3 normal{0, 0, 0};  ///< world surface normal at the hit
    float distance = 0;    ///< from the query origin along its direction, world units
};

/// One collider a shape overlaps (PhysicsWorld::shapeContacts): the way out of it.
struct ShapeContact {
    SceneObject* object = nullptr;  ///< the other collider's object (null without one)
    Collider* collider = nullptr;
    ColliderId colliderId = 0;
    Vec3 normal{0, 1, 0};  ///< unit direction that moves the shape out of the collider
    float depth = 0;       ///< how far it reaches in, world units (0 when only touching)
    Vec3 point{0, 0, 0};   ///< world contact point on the other collider
};

// ---- Shapes ----
enum class ShapeType { Box, Sphere, Capsule, Mesh };

/// A triangle mesh in the collider's local space (counter-clockwise or not; both faces hit).
struct TriangleMesh {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  ///< three per triangle
};

/// A collider's shape in its object's local space, before the object's scale.
struct ShapeSpec {
    ShapeType type = ShapeType::Box;
    Vec3 size{1, 1, 1};                        ///< box: full edge lengths
    float radius = 0.5f;                       ///< sphere, capsule
    float height = 2.f;                        ///< capsule: total height including both caps
    int direction = 1;                         ///< capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const TriangleMesh> mesh;  ///< mesh
    Vec3 center{0, 0, 0};                      ///< offset of the shape from the object's origin
};

/// How a collider moves. Static: no rigid body, not expected to move (moving one still works).
/// Kinematic: moved by its object's transform, pushes dynamic bodies. Dynamic: simulated.
enum class BodyKind { Static, Kinematic, Dynamic };

/// Everything needed to add a collider.
struct ColliderSpec {
    ShapeSpec shape;
    bool isTrigger = false;
    int layer = 0;
    BodyKind kind = BodyKind::Static;  ///< Static or Kinematic; dynamic colliders join a body
    /// Pose source: when set, the collider follows this object's world transform (position,
    /// rotation, scale) and takes its layer from it; otherwise `position`, `rotation`, `scale`
    /// and `layer` are used and setColliderPose moves it.
    SceneObject* object = nullptr;
    Collider* component = nullptr;  ///< reported in hits and used for callbacks
    /// Colliders with the same non-null group never collide with each other (one body).
    const void* group = nullptr;
    Vec3 position{0, 0, 0};
    Quat rotation = identityQuat();
    Vec3 scale{1, 1, 1};
};

/// A simulated rigid body; its dynamic colliders form one compound.
struct BodySpec {
    float mass = 1.f;  ///< kg, > 0
    bool useGravity = true;
    float drag = 0.f;  ///< linear damping, 0 to 1 per second
    float angularDrag = 0.05f;
    /// When set the body starts at this object's pose and writes its simulated pose back to it.
    SceneObject* object = nullptr;
    Vec3 position{0, 0, 0};
    Quat rotation = identityQuat();
};

// ---- Vehicles ----
/// Identifies one raycast vehicle inside a PhysicsWorld; 0 means none. Ids are never reused.
using VehicleId = std::uint32_t;

/// One wheel of a raycast vehicle. The wheel is a ray cast down from its connection point each
/// step; the suspension is a spring along that ray.
struct WheelSpec {
    /// Top of the suspension in the chassis object's local space (world units, before scale;
    /// the chassis origin is its centre of mass). The wheel centre hangs below it.
    Vec3 connection{0, 0, 0};
    float radius = 0.35f;  ///< world units, > 0
    bool front = false;    ///< a front wheel (Bullet's bookkeeping; steering is per wheel)
};

/// A raycast vehicle on a dynamic body. Axes follow the chassis object: +y up, +z forward, the
/// wheels' axles along x. Suspension values use the raycast vehicle's conventions: stiffness and
/// damping are per unit of chassis mass (stiffness 20 lets a wheel carry a quarter of the car
/// with about 0.12 m of compression).
struct VehicleSpec {
    std::vector<WheelSpec> wheels;
    float suspensionRestLength = 0.3f;  ///< world units, > 0
    float suspensionStiffness = 20;     ///< 1/s^2 per unit of chassis mass, > 0
    float dampingCompression = 2.3f;    ///< while the spring shortens, >= 0
    float dampingRelaxation = 4.4f;     ///< while the spring lengthens, >= 0
    float maxSuspensionTravel = 0.3f;   ///< world units the spring may move from rest, > 0
    float maxSuspensionForce = 20000;   ///< newtons per wheel, > 0
    float frictionSlip = 1.6f;          ///< tyre grip: friction coefficient, > 0
    float rollInfluence = 0.1f;  ///< 0 to 1: how much side forces roll the chassis (1 = fully)
    /// Layers the wheel rays stand on; trigger volumes and the chassis itself are never hit.
    std::uint32_t groundLayers = kDefaultQueryLayers;
};

/// What a wheel is told each step.
struct WheelControls {
    float engineForce = 0;  ///< newtons along the wheel's forward direction (negative: back)
    float brakeForce = 0;   ///< newtons of braking at the contact, >= 0
    float steering = 0;     ///< radians about the chassis up axis (positive turns +z toward +x)
};

/// What a wheel reports after a step.
struct WheelState {
    Vec3 position{0, 0, 0};          ///< world centre of the wheel
    Quat rotation = identityQuat();  ///< world rotation, including steering and rolling
    bool onGround = false;
    float suspensionLength = 0;  ///< world units from the connection point to the wheel centre
};

// ---- Events ----
enum class PhysicsEventType { TriggerEnter, TriggerStay, TriggerExit, ContactBegin, ContactEnd };

/// One callback of a physics step between colliders `a` and `b` (a < b).
struct PhysicsEvent {
    PhysicsEventType type;
    ColliderId a = 0;
    ColliderId b = 0;
};

}  // namespace heist
