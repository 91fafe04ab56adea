/*
 * Drives a raycast vehicle that is built lazily and rebuilt whenever its chassis body changes.
 * Each physics step first secures the vehicle, then reads the input, picks engine force or braking
 * from throttle and signed speed, moves the steering angle towards its limit and hands every wheel
 * its controls. The late update copies the simulated wheel poses back onto the wheel objects.
 * Wheel index i means the same wheel in the object list, the connection points and the vehicle, so
 * the order of the list must be kept.
 */
#include "platform/carkit/CarController.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/SoundSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace heist {

const std::vector<std::pair<std::string_view, DriveWheels>>& EnumNames<DriveWheels>::names() {
    static const std::vector<std::pair<std::string_view, DriveWheels>> n = {
        {"front", DriveWheels::Front}, {"rear", DriveWheels::Rear}, {"all", DriveWheels::All}};
    return n;
}

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;
/// Below this speed (world units per second) pulling back on the throttle reverses instead of
/// braking, and pushing forward drives instead of braking a backward roll.
constexpr float kStandstill = 0.6f;

// std::clamp lets NaN through, and a NaN steering input would stay in steerDeg_ for good, since
// each step builds on the last angle.
float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

void CarController::onEnable() {
    world_ = engine().service<PhysicsWorld>();
}

void CarController::onDisable() {
    // Must run before world_ is cleared, because the vehicle is removed through it.
    dropVehicle();
    if (SoundSource* s = engineSound.get()) s->stop();
    world_ = nullptr;
}

// Both ids return to 0, so repeated calls do nothing more. The connection points are kept for the
// next vehicle.
void CarController::dropVehicle() {
    if (world_ && vehicle_) world_->removeVehicle(vehicle_);
    vehicle_ = 0;
    chassis_ = 0;
}

// True only when a vehicle exists on the body that is running now. It is called on every physics
// step, so a failed attempt is simply tried again on the next one.
bool CarController::ensureVehicle() {
    if (!world_) return false;
    RigidBody* rb = object().getComponent<RigidBody>();
    BodyId body = (rb && rb->running()) ? rb->bodyId() : 0;
    if (!body) {
        // Logged once per spell without a body; the flag is cleared again once a body has been
        // found and the vehicle call made.
        if (!reportedNoBody_)
            Log::error("CarController on " + object().path() +
                       ": the car needs a running, non-kinematic RigidBody on its own object");
        reportedNoBody_ = true;
        dropVehicle();
        return false;
    }
    // The rigid body makes a new simulated body when it is switched off and on or changes
    // kind; the vehicle then moves to it.
    if (vehicle_ && chassis_ == body && world_->hasVehicle(vehicle_)) return true;
    dropVehicle();
    // Measured only once, because the late update later moves the wheel objects with the
    // suspension. Measuring them again for a rebuilt vehicle would take their current travel and
    // steering pose for the rest position.
    if (connections_.empty()) {
        for (const Ref<SceneObject>& w : wheels) {
            if (!w) {
                Log::error("CarController on " + object().path() + ": a wheel object is missing");
                // A partly filled list would count as complete on the next step and build a car
                // with too few wheels.
                connections_.clear();
                return false;
            }
            // Placed at the wheel centre with the spring at rest: the spring's top is above it.
            Vec3 local = object().inverseTransformPoint(w->position());
            connections_.push_back(local + Vec3(0, suspensionRestLength, 0));
        }
    }
    VehicleSpec spec;
    for (std::size_t i = 0; i < connections_.size(); ++i)
        spec.wheels.push_back({connections_[i], wheelRadius, static_cast<int>(i) < steeredWheels});
    spec.suspensionRestLength = suspensionRestLength;
    spec.suspensionStiffness = suspensionStiffness;
    spec.dampingCompression = dampingCompression;
    spec.dampingRelaxation = dampingRelaxation;
    spec.maxSuspensionTravel = maxSuspensionTravel;
    spec.maxSuspensionForce = maxSuspensionForce;
    spec.frictionSlip = frictionSlip;
    spec.rollInfluence = rollInfluence;
    vehicle_ = world_->addVehicle(body, spec);
    // Remembers which body carries the vehicle, so a later change of body is noticed; it stays 0
    // when no vehicle was made.
    chassis_ = vehicle_ ? body : 0;
    reportedNoBody_ = false;
    return vehicle_ != 0;
}

void CarController::SetDriven(bool on) {
    driven = on;
    // The sound has to stop here, since updateEngineSound returns early for a parked car and would
    // leave it playing.
    if (!on)
        if (SoundSource* s = engineSound.get()) s->stop();
}

float CarController::forwardSpeed() const {
    return (world_ && vehicle_) ? world_->vehicleForwardSpeed(vehicle_) : 0.f;
}

bool CarController::wheelState(int i, WheelState& out) const {
    return world_ && vehicle_ && world_->wheelState(vehicle_, i, out);
}

void CarController::onPhysicsStep() {
    if (!ensureVehicle()) return;
    const Input& in = engine().input();
    float throttle = driven ? std::clamp(finiteOr(in.axis(throttleAxis), 0), -1.f, 1.f) : 0.f;
    float steer = driven ? std::clamp(finiteOr(in.axis(steerAxis), 0), -1.f, 1.f) : 0.f;
    // A parked car holds the handbrake without reading the button.
    bool handbrake = !driven || in.button(handbrakeButton);
    bool footBrake = driven && in.button(brakeButton);
    const float speed = forwardSpeed();
    const float dt = Time::fixedStep;

    float drive = 0, brake = 0;
    // Throttle against the direction of travel brakes, otherwise it drives until the speed limit
    // for that direction. With the defaults, throttle -0.5 at speed 10 brakes each wheel with
    // 1500, while at speed 0.3 it gives a drive of -1250. Past the limit neither applies, so the
    // car rolls freely.
    if (throttle > 0) {
        if (speed < -kStandstill)
            brake = brakeForce * throttle;
        else if (speed < maxSpeed)
            drive = maxEngineForce * throttle;
    } else if (throttle < 0) {
        if (speed > kStandstill)
            brake = brakeForce * -throttle;
        else if (speed > -maxReverseSpeed)
            drive = reverseForce * throttle;
    } else {
        brake = coastBrake;
    }
    // The brake button gives full force whatever the throttle chose, including the light coasting
    // brake.
    if (footBrake) brake = brakeForce;

    // Less lock at speed, so a full stick at 100 km/h bends the line instead of spinning.
    float t = maxSpeed > 0 ? std::clamp(std::abs(speed) / maxSpeed, 0.f, 1.f) : 0.f;
    // With the defaults, half of maxSpeed gives 32 + (9 - 32) * 0.5 = 20.5 degrees.
    float limit = maxSteerAngle + (fastSteerAngle - maxSteerAngle) * t;
    float target = steer * limit;
    float stepDeg = steerSpeed * dt;
    // The angle approaches its target by at most one step's worth, so at 140 degrees per second a
    // turn from 0 to 32 takes about 0.23 seconds.
    steerDeg_ += std::clamp(target - steerDeg_, -stepDeg, stepDeg);

    const int n = static_cast<int>(connections_.size());
    const int rearStart = n / 2;  // the second half of the list is the rear axle
    // The comparison covers both axles: for Front it holds when i is in the first half, for Rear
    // when it is not. With four wheels and Rear, wheels 2 and 3 drive.
    auto drives = [&](int i) {
        return driveWheels == DriveWheels::All ||
               (driveWheels == DriveWheels::Front) == (i < rearStart);
    };
    int drivenCount = 0;
    for (int i = 0; i < n; ++i) drivenCount += drives(i) ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        WheelControls c;
        // The total is split among the driven wheels, so 5000 on two wheels is 2500 each and
        // changing driveWheels keeps the overall push.
        c.engineForce = drives(i) && drivenCount ? drive / static_cast<float>(drivenCount) : 0.f;
        c.brakeForce = brake;
        // Taking the larger value means the handbrake never weakens a stronger foot brake.
        if (handbrake && i >= rearStart) c.brakeForce = std::max(brake, handbrakeForce);
        // The seat's right is forward x up, which is -x for a car facing +z: a right turn is a
        // negative turn about +y.
        c.steering = i < steeredWheels ? -steerDeg_ * kDegToRad : 0.f;
        world_->setWheelControls(vehicle_, i, c);
    }
    updateEngineSound(speed, throttle);
}

void CarController::updateEngineSound(float speed, float throttle) {
    SoundSource* s = engineSound.get();
    if (!s || !driven) return;
    // Starts the sound on the first driven step and again if it has ended or been stopped
    // meanwhile.
    if (!s->isPlaying()) s->play();
    float t = maxSpeed > 0 ? std::clamp(std::abs(speed) / maxSpeed, 0.f, 1.f) : 0.f;
    // A little more pitch under load, as an engine revs before the car picks up speed.
    s->pitch = idlePitch + (topPitch - idlePitch) * t + 0.1f * std::abs(throttle);
}

// Poses are written after the frame's other updates. A missing wheel object is skipped without
// shifting the indices of the rest.
void CarController::onLateUpdate() {
    if (!world_ || !vehicle_) return;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        SceneObject* w = wheels[i].get();
        WheelState ws;
        if (!w || !world_->wheelState(vehicle_, static_cast<int>(i), ws)) continue;
        w->setPosition(ws.position);
        w->setRotation(ws.rotation);
    }
}

void CarController::reflect(TypeBuilder<CarController>& t) {
    using C = CarController;
    // Drive and Park are registered beside SetDriven as operations that need no argument.
    t.field("wheels", &C::wheels)
        .field("wheelRadius", &C::wheelRadius)
        .field("steeredWheels", &C::steeredWheels)
        .field("driveWheels", &C::driveWheels)
        .field("maxEngineForce", &C::maxEngineForce)
        .field("reverseForce", &C::reverseForce)
        .field("maxSpeed", &C::maxSpeed)
        .field("maxReverseSpeed", &C::maxReverseSpeed)
        .field("brakeForce", &C::brakeForce)
        .field("handbrakeForce", &C::handbrakeForce)
        .field("coastBrake", &C::coastBrake)
        .field("maxSteerAngle", &C::maxSteerAngle)
        .field("fastSteerAngle", &C::fastSteerAngle)
        .field("steerSpeed", &C::steerSpeed)
        .field("suspensionRestLength", &C::suspensionRestLength)
        .field("suspensionStiffness", &C::suspensionStiffness)
        .field("dampingCompression", &C::dampingCompression)
        .field("dampingRelaxation", &C::dampingRelaxation)
        .field("maxSuspensionTravel", &C::maxSuspensionTravel)
        .field("maxSuspensionForce", &C::maxSuspensionForce)
        .field("frictionSlip", &C::frictionSlip)
        .field("rollInfluence", &C::rollInfluence)
        .field("throttleAxis", &C::throttleAxis)
        .field("steerAxis", &C::steerAxis)
        .field("handbrakeButton", &C::handbrakeButton)
        .field("brakeButton", &C::brakeButton)
        .field("engineSound", &C::engineSound)
        .field("idlePitch", &C::idlePitch)
        .field("topPitch", &C::topPitch)
        .field("driven", &C::driven)
        .op("SetDriven", &C::SetDriven)
        .op("Drive", &C::Drive)
        .op("Park", &C::Park);
}

}  // namespace heist
