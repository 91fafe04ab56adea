/*
 * Ties an object's colliders to a body in the physics world for as long as the component is
 * enabled. Enabling looks up the world and attaches: a dynamic setup creates a body from the
 * stored fields, and the colliders are then switched to the matching motion kind. Disabling undoes
 * this. Setters for mass, gravity and damping store their value first and forward it only while a
 * body exists, so the next attach picks up earlier changes. Velocities, forces and impulses are
 * not stored here, so without a body they are dropped.
 */
#include "platform/physics/RigidBody.h"

#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace heist {

void RigidBody::reflect(TypeBuilder<RigidBody>& t) {
    t.field("mass", &RigidBody::mass_)
        .range(0, 1000000)
        .field("useGravity", &RigidBody::useGravity_)
        .field("isKinematic", &RigidBody::isKinematic_)
        .field("drag", &RigidBody::drag_)
        .range(0, 1000000)
        .field("angularDrag", &RigidBody::angularDrag_)
        .range(0, 1000000);
}

void RigidBody::onEnable() {
    world_ = engine().service<PhysicsWorld>();
    attach();
}

void RigidBody::onDisable() {
    detach();
    world_ = nullptr;
}

void RigidBody::attach() {
    if (!world_) return;
    if (!isKinematic_) {
        BodySpec s;
        s.mass = mass_;
        s.useGravity = useGravity_;
        s.drag = drag_;
        s.angularDrag = angularDrag_;
        s.object = &object();
        bodyId_ = world_->addBody(s);
    }
    BodyKind kind = isKinematic_ ? BodyKind::Kinematic : BodyKind::Dynamic;
    // In the kinematic case bodyId_ is still 0 here, so the colliders change kind without joining
    // a body. Colliders with no id yet are skipped.
    for (Collider* c : object().getComponents<Collider>())
        if (c->world() == world_ && c->id()) world_->setColliderMotion(c->id(), kind, bodyId_);
}

void RigidBody::detach() {
    if (!world_) return;
    // While the object is going away its colliders leave on their own (removing the body takes
    // those still inside it along, with their exits).
    if (object().activeInHierarchy() && !object().destroyed())
        for (Collider* c : object().getComponents<Collider>())
            if (c->running() && c->world() == world_ && c->id())
                world_->setColliderMotion(c->id(), BodyKind::Static, 0);
    // Must follow the loop above: removing the body also removes the colliders still attached to
    // it, so those that stay have to be made static first.
    if (bodyId_) world_->removeBody(bodyId_);
    bodyId_ = 0;
}

void RigidBody::setMass(float kg) {
    mass_ = kg;
    if (world_ && bodyId_) world_->setBodyMass(bodyId_, kg);
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    if (world_ && bodyId_) world_->setBodyGravity(bodyId_, on);
}

void RigidBody::setKinematic(bool on) {
    if (isKinematic_ == on) return;
    if (!world_) {
        isKinematic_ = on;
        return;
    }
    // Read before detach(), which destroys the body holding the velocity. Turning kinematic leaves
    // no body to give it to, so the motion is lost; turning dynamic starts from zero.
    Vec3 v = velocity();
    detach();
    isKinematic_ = on;
    attach();
    if (bodyId_) world_->setBodyVelocity(bodyId_, v);
}

void RigidBody::setDrag(float drag, float angularDrag) {
    drag_ = drag;
    angularDrag_ = angularDrag;
    if (world_ && bodyId_) world_->setBodyDamping(bodyId_, drag, angularDrag);
}

Vec3 RigidBody::velocity() const {
    return (world_ && bodyId_) ? world_->bodyVelocity(bodyId_) : Vec3(0);
}

void RigidBody::setVelocity(const Vec3& v) {
    if (world_ && bodyId_) world_->setBodyVelocity(bodyId_, v);
}

Vec3 RigidBody::angularVelocity() const {
    return (world_ && bodyId_) ? world_->bodyAngularVelocity(bodyId_) : Vec3(0);
}

void RigidBody::setAngularVelocity(const Vec3& w) {
    if (world_ && bodyId_) world_->setBodyAngularVelocity(bodyId_, w);
}

void RigidBody::addForce(const Vec3& f) {
    if (world_ && bodyId_) world_->addBodyForce(bodyId_, f);
}

void RigidBody::addImpulse(const Vec3& i) {
    if (world_ && bodyId_) world_->addBodyImpulse(bodyId_, i);
}

}  // namespace heist
