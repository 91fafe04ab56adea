#pragma once
// RigidBody: makes the colliders on its object move. Kinematic: they follow the object's
// transform and push dynamic bodies. Dynamic (isKinematic false): the solid colliders form one
// simulated body that writes its pose back to the object every physics step; moving the
// object from code teleports the body. Triggers on the object follow it.
// Scene-file fields: mass (kg, > 0), useGravity, isKinematic, drag, angularDrag.
#include "platform/core/Math.h"
#include "platform/core/ScriptComponent.h"
#include "platform/physics/PhysicsTypes.h"

namespace heist {

class PhysicsWorld;
template <class T>
class TypeBuilder;

class RigidBody : public ScriptComponent {
public:
    static void reflect(TypeBuilder<RigidBody>& t);

    float mass() const { return mass_; }
    void setMass(float kg);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    float drag() const { return drag_; }
    float angularDrag() const { return angularDrag_; }
    void setDrag(float drag, float angularDrag);

    /// Velocities of a dynamic body (zero for a kinematic one).
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    void addForce(const Vec3& force);
    void addImpulse(const Vec3& impulse);

    /// The simulated body while running and dynamic, else 0.
    BodyId bodyId() const { return bodyId_; }

    void onEnable() override;
    void onDisable() override;

private:
    void attach();
    void detach();

    float mass_ = 1.f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    PhysicsWorld* world_ = nullptr;  // non-owning
    BodyId bodyId_ = 0;
};

}  // namespace heist
