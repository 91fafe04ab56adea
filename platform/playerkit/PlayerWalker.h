#pragma once
// PlayerWalker: the player's body, a capsule moved on Bullet's sweep tests.
//
// The player's object sits at the centre of the body capsule (a CapsuleCollider on the same
// object, with a kinematic RigidBody so trigger volumes notice it). Every physics step the
// walker reads the PlayerInput, turns it into a wanted velocity along the object's facing
// (which LookControl turns), and moves the capsule in three sweeps: up by the step height,
// along the ground sliding along what it touches, and down again onto the ground. Ground
// steeper than `slopeLimit`, or a step higher than `stepHeight`, stops it. Gravity pulls it
// when nothing is under it; a landing after a fall or a jump raises `onLand` once.
//
// Stances: standing, crouched and prone have their own capsule heights; the capsule grows
// and shrinks over a few frames with its bottom on the ground. Getting up (to crouch or to
// stand) is refused while the taller capsule would not fit under what is above.
//
// Leaning moves `leanObj` (a child of the player, carrying `leanCol`) sideways by up to
// `leanDistance`, less when a wall is closer.
//
// Moving the player's object from outside (a spawn point, a car exit) is noticed at the next
// step: the walker starts over from the new place with no speed and tells the camera rig
// through the PlayerMover, so the camera jumps along instead of easing across the map.
//
// Units: world units, seconds of game time, degrees.
#include "platform/core/EventHook.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"
#include "platform/physics/PhysicsTypes.h"

namespace heist {

class CapsuleCollider;
class Collider;
class PhysicsWorld;
class PlayerInput;

class PlayerWalker : public ScriptComponent {
public:
    // ---- Settings ----
    float walkSpeed = 4.0f;    ///< units per second
    float sprintSpeed = 6.5f;  ///< while the sprint control is held, moving forward, standing
    float crouchSpeed = 2.0f;
    float proneSpeed = 1.0f;
    /// How fast the ground speed follows the input (units per second, per second).
    float acceleration = 40;
    /// Share of `acceleration` available in the air.
    float airControl = 0.25f;
    float jumpSpeed = 5.5f;  ///< upward speed at take-off
    float gravity = 18;      ///< units per second, per second
    float maxFallSpeed = 40;
    float stepHeight = 0.4f;      ///< highest step walked up without jumping
    float slopeLimit = 45;        ///< steepest ground walked on, degrees from level
    float radius = 0.3f;          ///< body capsule radius
    float standingHeight = 2.0f;  ///< capsule heights, caps included
    float crouchingHeight = 1.0f;
    float proneHeight = 0.6f;
    /// Camera heights above the player's object (the capsule centre) for each stance.
    float standingCamHeight = 0.75f;
    float crouchingCamHeight = 0.35f;
    float proneCamHeight = 0.12f;
    /// Smoothing time of the camera height, seconds.
    float camDampTime = 0.1f;
    /// Speed of stance changes, capsule height units per second.
    float stanceSpeed = 5;
    float leanDistance = 0.5f;  ///< sideways reach of a full lean
    float leanSpeed = 5;        ///< lean amount per second
    /// Falls shorter than this (without a jump) raise no landing.
    float landingMinFall = 0.5f;
    /// Gap kept between the capsule and what it touches.
    float skinWidth = 0.02f;
    /// Layers the body collides with.
    std::uint32_t collisionMask = kDefaultQueryLayers;

    Ref<CapsuleCollider> capsule;  ///< the body; the capsule on this object when unset
    Ref<SceneObject> leanObj;      ///< moved sideways by leaning
    Ref<Collider> leanCol;         ///< on leanObj; the collider on it when unset
    /// The object the player sits in (his container), or the player's object itself.
    Ref<SceneObject> mainObj;
    /// Raised once per landing after a fall of at least `landingMinFall` or a jump.
    EventHook onLand;

    // ---- State (the camera rig and the guards read it) ----
    bool grounded = false;
    bool crouched = false;
    bool prone = false;
    bool sprintActive = false;
    bool moving = false;
    bool swimming = false;
    bool jumping = false;
    /// -1 full lean left .. 1 full lean right.
    float leanAmt = 0;
    /// Sideways lean position (positive to the right), world units.
    float leanPos = 0;
    /// Movement input of the last step: x strafe (positive right), y forward, -1..1.
    float inputX = 0;
    float inputY = 0;
    /// How far the player has fallen since the top of the current fall; 0 on the ground.
    float fallingDistance = 0;
    /// Camera height the walker wants for the current stance, above the object's position.
    float camHeight = 0.75f;
    /// When the player last dropped a carried object (guards do not hear shots right after).
    float lastDropTime = -16;
    /// When the last landing happened, its downward speed, and how many there were.
    float lastLandTime = -16;
    float landingSpeed = 0;
    int landings = 0;
    Vec3 velocity{0, 0, 0};

    /// Current height of the body capsule.
    float capsuleHeight() const { return height_; }
    /// Ground speed of the last step, units per second.
    float groundSpeed() const;
    /// Sets crouched (true) or standing (false); standing up is refused without room.
    bool SetCrouch(bool on);
    bool SetProne(bool on);
    void ToggleCrouch() { (void)SetCrouch(!crouched); }
    void ToggleProne() { (void)SetProne(!prone); }
    /// Jumps when on the ground and standing or crouched.
    void Jump();
    /// Whether a capsule of `height` with its bottom where the body's bottom is fits here.
    [[nodiscard]] bool roomFor(float height) const;
    /// Puts the body at `position` (its centre) with no speed.
    void teleport(const Vec3& position);
    /// One movement step of `dt` seconds from the current input (the physics step calls it).
    void step(float dt);

    void onEnable() override;
    void onFirstFrame() override;
    void onPhysicsStep() override;
    static void reflect(TypeBuilder<PlayerWalker>& t);

private:
    ShapeSpec shapeFor(float height) const;
    QueryIgnore ignoreSelf() const;
    PhysicsWorld* world() const;
    /// Sweeps the body from `from` by `motion`; the distance it can travel (minus the skin).
    float sweep(const Vec3& from, const Vec3& motion, RaycastHit* hit) const;
    /// Horizontal move with sliding; returns the end point.
    Vec3 slide(Vec3 from, Vec3 motion) const;
    bool walkable(const Vec3& normal) const;
    /// Whether a downward hit stands on walkable ground (an edge no higher than `maxEdge`
    /// counts by the surface beyond it).
    bool groundAt(const RaycastHit& hit, const Vec3& centre, float maxEdge) const;
    void depenetrate(Vec3& pos) const;
    void applyStance(float dt);
    void updateLean(float dt, float input);
    void land(float downSpeed);

    PlayerInput* input_ = nullptr;   // non-owning: on the same object, looked up each step
    PhysicsWorld* world_ = nullptr;  // non-owning: the engine's service, refreshed each step
    QueryIgnore ignore_;             // the body's own colliders, refreshed each step
    float height_ = 2.0f;            // current capsule height
    Vec3 lastLocal_{0, 0, 0};        // where the walker left the object (local position)
    bool placed_ = false;
    float fallTop_ = 0;  // highest point of the current airborne phase
    bool airborne_ = false;
};

}  // namespace heist
