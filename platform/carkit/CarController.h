#pragma once
// CarController: a drivable car on the physics service's raycast vehicle.
//
// The car's object carries a dynamic RigidBody (the chassis; its origin is the centre of mass)
// and the chassis colliders; the controller adds the vehicle on that body, four wheels by
// default, and every physics step turns the named input into engine force, braking and
// steering. While `driven` is false the car is parked: no input is read and the handbrake
// holds it. The scene switches it with SetDriven (see DriveSwitch).
//
// Input (the player's own names, so every input source drives the car as it drives the player):
//   throttleAxis  "Vertical"    up: accelerate; down: brake, then reverse once nearly stopped
//   steerAxis     "Horizontal"  positive steers right as seen from the driver's seat
//   handbrake     "Jump"        locks the rear wheels
//   brakeButton   "Brake"       all wheels (optional binding)
//
// Wheel objects are placed where the wheel centres sit with the suspension at its rest length;
// the controller poses them (suspension travel, steering, rolling) after every frame.
#include <string>
#include <vector>

#include "platform/core/Codecs.h"
#include "platform/core/Ref.h"
#include "platform/core/ScriptComponent.h"
#include "platform/physics/PhysicsTypes.h"

namespace heist {

class PhysicsWorld;
class RigidBody;
class SoundSource;

enum class DriveWheels { Front, Rear, All };
template <>
struct EnumNames<DriveWheels> {
    static const std::vector<std::pair<std::string_view, DriveWheels>>& names();
};

class CarController : public ScriptComponent {
public:
    // ---- Wheels ----
    /// Wheel objects in axle order: front left, front right, rear left, rear right. The first
    /// `steeredWheels` steer; the rear ones (the second half) take the handbrake.
    std::vector<Ref<SceneObject>> wheels;
    float wheelRadius = 0.36f;  ///< world units
    int steeredWheels = 2;
    DriveWheels driveWheels = DriveWheels::Rear;

    // ---- Engine and brakes (newtons; speeds in world units per second) ----
    float maxEngineForce = 5000;  ///< forward, shared by the driven wheels
    float reverseForce = 2500;    ///< backward, shared by the driven wheels
    float maxSpeed = 30;          ///< forward; the engine stops pushing above it
    float maxReverseSpeed = 7;
    float brakeForce = 3000;      ///< per wheel at full brake
    float handbrakeForce = 6000;  ///< per rear wheel
    float coastBrake = 120;       ///< per wheel with no throttle: rolling resistance

    // ---- Steering (degrees) ----
    float maxSteerAngle = 32;  ///< at standstill
    float fastSteerAngle = 9;  ///< at maxSpeed; in between the limit falls linearly
    float steerSpeed = 140;    ///< how fast the wheels turn, degrees per second

    // ---- Suspension and tyres (see VehicleSpec) ----
    float suspensionRestLength = 0.3f;
    float suspensionStiffness = 24;
    float dampingCompression = 2.4f;
    float dampingRelaxation = 3.6f;
    float maxSuspensionTravel = 0.25f;
    float maxSuspensionForce = 30000;
    float frictionSlip = 1.8f;
    float rollInfluence = 0.05f;

    // ---- Input names ----
    std::string throttleAxis = "Vertical";
    std::string steerAxis = "Horizontal";
    std::string handbrakeButton = "Jump";
    std::string brakeButton = "Brake";

    // ---- Engine sound ----
    /// A looping source; played while driven, its pitch rising with the speed.
    Ref<SoundSource> engineSound;
    float idlePitch = 0.7f;
    float topPitch = 2.0f;  ///< at maxSpeed

    /// Whether a driver is at the wheel (input read) or the car is parked (handbrake on).
    bool driven = false;

    void SetDriven(bool on);
    void Drive() { SetDriven(true); }
    void Park() { SetDriven(false); }

    /// Signed speed along the car's forward axis, world units per second.
    float forwardSpeed() const;
    /// Current steering angle of the front wheels, degrees (positive: right from the seat).
    float steeringAngle() const { return steerDeg_; }
    /// The vehicle in the physics service, 0 before the first physics step or without one.
    VehicleId vehicleId() const { return vehicle_; }
    PhysicsWorld* world() const { return world_; }
    /// Last reported state of wheel i; false when there is no vehicle or no such wheel.
    bool wheelState(int i, WheelState& out) const;

    void onEnable() override;
    void onDisable() override;
    void onPhysicsStep() override;
    void onLateUpdate() override;
    static void reflect(TypeBuilder<CarController>& t);

private:
    bool ensureVehicle();
    void dropVehicle();
    void updateEngineSound(float speed, float throttle);

    PhysicsWorld* world_ = nullptr;  // non-owning: the engine owns the service
    VehicleId vehicle_ = 0;
    BodyId chassis_ = 0;
    std::vector<Vec3> connections_;  // chassis-local connection points, taken once
    float steerDeg_ = 0;
    bool reportedNoBody_ = false;
};

}  // namespace heist
