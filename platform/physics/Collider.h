#pragma once
// Collider: the base of the collider components (BoxCollider, SphereCollider, CapsuleCollider,
// MeshCollider). While it runs it is registered with the engine's PhysicsWorld and follows its
// object's transform; the object's layer is its layer. With a RigidBody on the same object it
// is kinematic or part of that dynamic body; without one it is static: it can still be moved,
// but two static colliders never raise callbacks with each other (give moving things that
// must trip trigger volumes a kinematic RigidBody).
//
// Scene-file fields shared by every collider: isTrigger (bool), center (vec3, local offset).
// Change fields from code through the setters; they update the registered shape.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/ScriptComponent.h"
#include "platform/physics/PhysicsTypes.h"

namespace heist {

class PhysicsWorld;
class RigidBody;
template <class T>
class TypeBuilder;

class Collider : public ScriptComponent {
public:
    static void reflect(TypeBuilder<Collider>& t);

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);

    /// Id in the physics world while registered, else 0.
    ColliderId id() const { return id_; }
    PhysicsWorld* world() const { return world_; }
    /// The running RigidBody on this object, or null.
    RigidBody* attachedRigidBody() const;

    /// The shape in the object's local space (before its scale), centre included.
    virtual ShapeSpec shapeSpec() const = 0;
    /// World-space axis-aligned bounds while registered.
    bool bounds(Vec3& min, Vec3& max) const;
    /// Appends the collider's surface as world-space triangles (navigation input). Spheres and
    /// capsules are approximated.
    void appendTriangles(std::vector<Vec3>& vertices, std::vector<std::uint32_t>& indices) const;

    void onEnable() override;
    void onDisable() override;

protected:
    /// Derived setters call this after changing the shape.
    void shapeChanged();

    bool isTrigger_ = false;
    Vec3 center_{0, 0, 0};

private:
    friend class RigidBody;
    ColliderSpec makeSpec() const;

    PhysicsWorld* world_ = nullptr;  // non-owning: the engine owns the service
    ColliderId id_ = 0;
};

/// Switches collisions and callbacks between two registered colliders off (or back on). The
/// state is lost when either collider stops running.
void ignoreCollision(const Collider& a, const Collider& b, bool ignore = true);
bool collisionIgnored(const Collider& a, const Collider& b);

}  // namespace heist
