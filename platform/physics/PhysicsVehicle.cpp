// Raycast vehicles of PhysicsWorld: Bullet's raycast vehicle on one of our dynamic bodies.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace heist {

namespace {

/// An immovable body with zero mass: what static geometry stands for when a wheel pushes on it.
btRigidBody& fixedGround() {
    static btRigidBody fixed(0.f, nullptr, nullptr);
    return fixed;
}

/// Casts the wheel rays. Bullet's default caster only stands on rigid bodies and on whatever
/// the ray meets first; ours stands on any solid collider of the ground layers (static level
/// geometry is a plain collision object here) and looks through trigger volumes and the
/// chassis, so a car driving through a check-point keeps its wheels on the road.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject& chassis, std::uint32_t layers)
        : world_(world), chassis_(chassis), layers_(layers) {}

    void* castRay(const btVector3& from, const btVector3& to,
                  btVehicleRaycasterResult& result) override {
        struct Nearest : btCollisionWorld::ClosestRayResultCallback {
            Nearest(const btVector3& a, const btVector3& b, const btCollisionObject* self,
                    std::uint32_t layers)
                : ClosestRayResultCallback(a, b), self_(self) {
                m_collisionFilterGroup = -1;
                m_collisionFilterMask = static_cast<int>(layers);
                // The default convex ray test loses precision on large boxes (a wide road or
                // lot); the GJK variant stays exact at any size.
                m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            }
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                // Our proxies carry their layer bit as the filter group.
                if (!(proxy->m_collisionFilterGroup & m_collisionFilterMask)) return false;
                auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                return co != self_ && co->hasContactResponse();
            }
            const btCollisionObject* self_;
        };
        Nearest cb(from, to, &chassis_, layers_);
        world_.rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        // The vehicle pushes back on what it stands on as a rigid body; static geometry is a
        // plain collision object here, for which the fixed (immovable) body stands in.
        auto* body = const_cast<btRigidBody*>(btRigidBody::upcast(cb.m_collisionObject));
        return body ? body : &fixedGround();
    }

private:
    btCollisionWorld& world_;
    const btCollisionObject& chassis_;
    std::uint32_t layers_;
};

/// Empty when the vehicle's wheels and suspension settings are usable, else what is wrong with
/// them.
std::string vehicleProblem(const VehicleSpec& s) {
    if (s.wheels.empty()) return "a vehicle needs at least one wheel";
    for (std::size_t i = 0; i < s.wheels.size(); ++i) {
        const WheelSpec& w = s.wheels[i];
        if (!std::isfinite(w.connection.x) || !std::isfinite(w.connection.y) ||
            !std::isfinite(w.connection.z))
            return "wheel " + std::to_string(i) + ": connection is not a finite vector";
        if (!std::isfinite(w.radius) || w.radius <= 0)
            return "wheel " + std::to_string(i) + ": radius must be above 0";
    }
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0; };
    if (!positive(s.suspensionRestLength)) return "suspensionRestLength must be above 0";
    if (!positive(s.suspensionStiffness)) return "suspensionStiffness must be above 0";
    if (!nonNegative(s.dampingCompression) || !nonNegative(s.dampingRelaxation))
        return "suspension damping must be at least 0";
    if (!positive(s.maxSuspensionTravel)) return "maxSuspensionTravel must be above 0";
    if (!positive(s.maxSuspensionForce)) return "maxSuspensionForce must be above 0";
    if (!positive(s.frictionSlip)) return "frictionSlip must be above 0";
    if (!std::isfinite(s.rollInfluence) || s.rollInfluence < 0 || s.rollInfluence > 1)
        return "rollInfluence must be 0 to 1";
    return {};
}

}  // namespace

void PhysicsWorld::Impl::prepareVehicles(float dt) {
    for (auto& [id, v] : vehicles)
        for (int i = 0; i < v->vehicle->getNumWheels(); ++i)
            // Bullet brakes with an impulse limit per step.
            v->vehicle->setBrake(v->brakeForce[static_cast<std::size_t>(i)] * dt, i);
}

void PhysicsWorld::Impl::dropVehicle(VehicleRec& v) {
    world->removeAction(v.vehicle.get());
    if (BodyRec* b = body(v.chassis)) b->rb->forceActivationState(ACTIVE_TAG);
}

VehicleId PhysicsWorld::addVehicle(BodyId chassis, const VehicleSpec& spec) {
    Impl& m = *impl_;
    BodyRec* b = m.body(chassis);
    if (!b) {
        Log::error("PhysicsWorld: vehicle on body " + std::to_string(chassis) +
                   ": no such body; vehicle not added");
        return 0;
    }
    std::string where =
        b->spec.object ? "vehicle on '" + b->spec.object->path() + "'" : std::string("vehicle");
    if (std::string p = vehicleProblem(spec); !p.empty()) {
        Log::error("PhysicsWorld: " + where + ": " + p + "; vehicle not added");
        return 0;
    }
    auto v = std::make_unique<VehicleRec>();
    v->id = m.nextVehicle++;
    v->chassis = chassis;
    v->raycaster = std::make_unique<WheelRaycaster>(*m.world, *b->rb, spec.groundLayers);
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = spec.suspensionStiffness;
    tuning.m_suspensionCompression = spec.dampingCompression;
    tuning.m_suspensionDamping = spec.dampingRelaxation;
    tuning.m_maxSuspensionTravelCm = spec.maxSuspensionTravel * 100.f;
    tuning.m_frictionSlip = spec.frictionSlip;
    tuning.m_maxSuspensionForce = spec.maxSuspensionForce;
    v->vehicle = std::make_unique<btRaycastVehicle>(tuning, b->rb.get(), v->raycaster.get());
    v->vehicle->setCoordinateSystem(0, 1, 2);
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (const WheelSpec& w : spec.wheels) {
        btWheelInfo& wi = v->vehicle->addWheel(
            toBt(w.connection), down, axle, spec.suspensionRestLength, w.radius, tuning, w.front);
        wi.m_rollInfluence = spec.rollInfluence;
    }
    v->brakeForce.assign(spec.wheels.size(), 0.f);
    b->rb->setActivationState(DISABLE_DEACTIVATION);
    m.world->addAction(v->vehicle.get());
    VehicleId id = v->id;
    m.vehicles.emplace(id, std::move(v));
    return id;
}

void PhysicsWorld::removeVehicle(VehicleId id) {
    Impl& m = *impl_;
    auto it = m.vehicles.find(id);
    if (it == m.vehicles.end()) return;
    m.dropVehicle(*it->second);
    m.vehicles.erase(it);
}

bool PhysicsWorld::hasVehicle(VehicleId id) const {
    return impl_->vehicles.count(id) > 0;
}

void PhysicsWorld::setWheelControls(VehicleId id, int wheel, const WheelControls& c) {
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end()) return;
    VehicleRec& v = *it->second;
    if (wheel < 0 || wheel >= v.vehicle->getNumWheels()) return;
    auto finiteOr0 = [](float x) { return std::isfinite(x) ? x : 0.f; };
    v.vehicle->applyEngineForce(finiteOr0(c.engineForce), wheel);
    v.vehicle->setSteeringValue(finiteOr0(c.steering), wheel);
    v.brakeForce[static_cast<std::size_t>(wheel)] = std::max(0.f, finiteOr0(c.brakeForce));
}

bool PhysicsWorld::wheelState(VehicleId id, int wheel, WheelState& out) const {
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end()) return false;
    const btRaycastVehicle& v = *it->second->vehicle;
    if (wheel < 0 || wheel >= v.getNumWheels()) return false;
    const btWheelInfo& w = v.getWheelInfo(wheel);
    out.position = fromBt(w.m_worldTransform.getOrigin());
    out.rotation = fromBt(w.m_worldTransform.getRotation());
    out.onGround = w.m_raycastInfo.m_isInContact;
    out.suspensionLength = w.m_raycastInfo.m_suspensionLength;
    return true;
}

float PhysicsWorld::vehicleForwardSpeed(VehicleId id) const {
    auto it = impl_->vehicles.find(id);
    if (it == impl_->vehicles.end()) return 0;
    const btRigidBody& rb = *it->second->vehicle->getRigidBody();
    btVector3 fwd = rb.getWorldTransform().getBasis().getColumn(2);
    return static_cast<float>(rb.getLinearVelocity().dot(fwd));
}

}  // namespace heist
