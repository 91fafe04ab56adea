// One physics step of a driven car: our CarController on PhysicsWorld against Bullet's own
// raycast vehicle with the same chassis, wheels, tuning and controls, each on a 400 m ground
// box, driving in a steady circle.
//   heist_carkit_bench            (prints each case, then ours / raw)
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/common/PairReporter.h"
#include "platform/carkit/CarController.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace heist::bench {
namespace {

constexpr float kDt = Time::fixedStep;
constexpr float kMass = 1200;
const Vec3 kChassisSize{1.8f, 0.6f, 4.2f};
const Vec3 kChassisCenter{0, 0.25f, 0};
const Vec3 kWheelAt[4] = {
    {0.8f, -0.3f, 1.35f}, {-0.8f, -0.3f, 1.35f}, {0.8f, -0.3f, -1.35f}, {-0.8f, -0.3f, -1.35f}};
constexpr float kThrottle = 0.4f, kSteer = 0.6f;
constexpr int kWarmUp = 500;  // steps until the circle is steady

/// Ours: the car as the game builds it, stepped as the engine steps it (the components' physics
/// calls, then the world's step with its pose write-back and callbacks).
struct Ours {
    Engine engine;
    PhysicsWorld* world;
    SceneObject* car;
    CarController* controller;

    Ours() {
        world = &engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
        SceneObject* ground = engine.createObject("Ground");
        ground->setPosition(Vec3(0, -0.5f, 0));
        ground->addComponent<BoxCollider>()->setSize(Vec3(400, 1, 400));
        car = engine.createObject("Car");
        car->setPosition(Vec3(0, 0.8f, 0));
        auto* box = car->addComponent<BoxCollider>();
        box->setSize(kChassisSize);
        box->setCenter(kChassisCenter);
        car->addComponent<RigidBody>()->setMass(kMass);
        controller = car->addComponent<CarController>();
        for (const Vec3& p : kWheelAt) {
            SceneObject* w = engine.createObject("Wheel", car);
            w->setLocalPosition(p);
            controller->wheels.push_back(Ref<SceneObject>(w));
        }
        controller->SetDriven(true);
        engine.input().setAxis("Vertical", kThrottle);
        engine.input().setAxis("Horizontal", kSteer);
        engine.step(1.0 / 60);  // components start; the vehicle joins on the first step
        for (int i = 0; i < kWarmUp; ++i) step();
    }
    void step() {
        controller->onPhysicsStep();
        world->physicsStep(kDt);
    }
};

/// Raw: Bullet's raycast vehicle with its default wheel caster, the same shapes, tuning and
/// controls as the CarController defaults give, stepped the same way.
struct Raw {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(200, 0.5f, 200)};
    std::unique_ptr<btRigidBody> ground;
    btBoxShape chassisBox{btVector3(kChassisSize.x / 2, kChassisSize.y / 2, kChassisSize.z / 2)};
    btCompoundShape chassisShape{true, 1};
    std::unique_ptr<btRigidBody> chassis;
    std::unique_ptr<btDefaultVehicleRaycaster> caster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    CarController defaults;  // the controller's default tuning, read, never run
    float steerDeg = 0;

    Raw() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);  // as PhysicsWorld runs it
        btTransform gt(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0));
        ground = std::make_unique<btRigidBody>(0.f, nullptr, &groundShape);
        ground->setWorldTransform(gt);
        world.addRigidBody(ground.get());
        chassisBox.setMargin(0.04f);
        chassisShape.addChildShape(
            btTransform(btQuaternion::getIdentity(),
                        btVector3(kChassisCenter.x, kChassisCenter.y, kChassisCenter.z)),
            &chassisBox);
        btVector3 inertia;
        chassisShape.calculateLocalInertia(kMass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(kMass, nullptr, &chassisShape, inertia);
        info.m_angularDamping = 0.05f;
        chassis = std::make_unique<btRigidBody>(info);
        chassis->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.8f, 0)));
        world.addRigidBody(chassis.get());
        chassis->setActivationState(DISABLE_DEACTIVATION);
        caster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        btRaycastVehicle::btVehicleTuning tuning;
        tuning.m_suspensionStiffness = defaults.suspensionStiffness;
        tuning.m_suspensionCompression = defaults.dampingCompression;
        tuning.m_suspensionDamping = defaults.dampingRelaxation;
        tuning.m_maxSuspensionTravelCm = defaults.maxSuspensionTravel * 100;
        tuning.m_frictionSlip = defaults.frictionSlip;
        tuning.m_maxSuspensionForce = defaults.maxSuspensionForce;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), caster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 4; ++i) {
            const Vec3& p = kWheelAt[i];
            btWheelInfo& w = vehicle->addWheel(
                btVector3(p.x, p.y + defaults.suspensionRestLength, p.z), btVector3(0, -1, 0),
                btVector3(-1, 0, 0), defaults.suspensionRestLength, defaults.wheelRadius, tuning,
                i < 2);
            w.m_rollInfluence = defaults.rollInfluence;
        }
        world.addAction(vehicle.get());
        for (int i = 0; i < kWarmUp; ++i) step();
    }
    /// The controller's steps for the same input: engine force on the rear wheels below top
    /// speed, steering eased toward its speed-dependent limit.
    void step() {
        btVector3 fwd = chassis->getWorldTransform().getBasis().getColumn(2);
        float speed = chassis->getLinearVelocity().dot(fwd);
        float drive = speed < defaults.maxSpeed ? defaults.maxEngineForce * kThrottle : 0.f;
        float t = std::min(std::abs(speed) / defaults.maxSpeed, 1.f);
        float limit =
            defaults.maxSteerAngle + (defaults.fastSteerAngle - defaults.maxSteerAngle) * t;
        float stepDeg = defaults.steerSpeed * kDt;
        steerDeg += std::clamp(kSteer * limit - steerDeg, -stepDeg, stepDeg);
        for (int i = 0; i < 4; ++i) {
            vehicle->applyEngineForce(i >= 2 ? drive / 2 : 0.f, i);
            vehicle->setBrake(0, i);
            vehicle->setSteeringValue(i < 2 ? -steerDeg * 3.14159265f / 180 : 0.f, i);
        }
        world.stepSimulation(kDt, 0, kDt);
    }
    float speed() const {
        return chassis->getLinearVelocity().dot(
            chassis->getWorldTransform().getBasis().getColumn(2));
    }
};

Ours& ours() {
    static Ours o;
    return o;
}
Raw& raw() {
    static Raw r;
    return r;
}

void ourStep(benchmark::State& st) {
    Ours& o = ours();
    for (auto _ : st) o.step();
    st.counters["speed m/s"] = o.controller->forwardSpeed();
}

void rawStep(benchmark::State& st) {
    Raw& r = raw();
    for (auto _ : st) r.step();
    st.counters["speed m/s"] = r.speed();
}

/// Both cars must be doing the same thing, or the comparison means nothing.
void checkSameMotion() {
    float a = ours().controller->forwardSpeed(), b = raw().speed();
    std::printf("steady circle: ours %.2f m/s, raw %.2f m/s\n", a, b);
    if (a < 1 || std::abs(a - b) > 0.1f * b) {
        std::fprintf(stderr, "the two cars do not drive alike; the figures would not compare\n");
        std::exit(1);
    }
}

}  // namespace
}  // namespace heist::bench

int main(int argc, char** argv) {
    using namespace heist::bench;
    initializeInterleaved(argc, argv);
    checkSameMotion();
    auto reg = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(9)
            ->ReportAggregatesOnly(true);
    };
    reg("one driven car, physics step/ours", ourStep);
    reg("one driven car, physics step/raw", rawStep);
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
