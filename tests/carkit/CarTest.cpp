// The car on flat ground: it stands on its wheels, drives, steers, brakes and reverses from the
// player's named input, ignores input while parked, keeps its wheels on the road through trigger
// volumes, and its chase camera stays behind it and in front of walls.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/AudioComponents.h"
#include "platform/audio/SoundSource.h"
#include "platform/carkit/CarCamera.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/CarkitComponents.h"
#include "platform/carkit/DriveSwitch.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace heist::test {
namespace {

// A car is built from code on a flat floor and driven through the engine's input axes, with the
// physics stepped at 60 frames a second. Input reaches the controller, which moves the simulated
// vehicle; the wheel objects, engine sound and camera follow from that, and the tests read them
// back. The car must first drop and settle on its springs, so the driving tests run a second
// before SetDriven, without which the input has no effect. Each scene owns its engine, so two cars
// can be compared side by side without sharing input.
struct CarScene {
    Engine engine;
    PhysicsWorld* world;
    SceneObject* car = nullptr;
    CarController* controller = nullptr;
    SoundSource* engineSound = nullptr;

    CarScene() {
        registerCarkitComponents();
        installAudio(engine);
        // The physics service is added before the first collider or body is created in the scene.
        world = &engine.addService<PhysicsWorld>(std::make_unique<PhysicsWorld>(&engine));
        SceneObject* ground = engine.createObject("Ground");
        // A box 1 m thick centred at -0.5 has its top at y = 0, so heights in the tests count from
        // the road.
        ground->setPosition(Vec3(0, -0.5f, 0));
        ground->addComponent<BoxCollider>()->setSize(Vec3(2000, 1, 2000));

        car = engine.createObject("Car");
        car->setPosition(Vec3(0, 0.8f, 0));
        auto* chassis = car->addComponent<BoxCollider>();
        chassis->setSize(Vec3(1.8f, 0.6f, 4.2f));
        chassis->setCenter(Vec3(0, 0.25f, 0));
        car->addComponent<RigidBody>()->setMass(1200);
        engineSound = car->addComponent<SoundSource>();
        // The sound must not start with the object: the parked test expects silence until someone
        // drives.
        engineSound->playOnCreate = false;
        engineSound->loop = true;
        engineSound->clip = makeClip("engine", 1);
        controller = car->addComponent<CarController>();
        // The two front wheels come first, then the rear pair; wheelState and the wheels list use
        // this same order.
        const Vec3 wheelAt[] = {{0.8f, -0.3f, 1.35f},
                                {-0.8f, -0.3f, 1.35f},
                                {0.8f, -0.3f, -1.35f},
                                {-0.8f, -0.3f, -1.35f}};
        for (const Vec3& p : wheelAt) {
            SceneObject* w = engine.createObject("Wheel", car);
            w->setLocalPosition(p);
            controller->wheels.push_back(Ref<SceneObject>(w));
        }
        controller->engineSound = Ref<SoundSource>(engineSound);
    }

    void frame() { engine.step(1.0 / 60); }
    void run(double seconds) {
        // Rounding instead of cutting off keeps a product such as 0.1 * 60 from losing a frame
        // when it falls just under a whole number.
        for (long n = std::lround(seconds * 60); n > 0; --n) frame();
    }
    /// Steps until the car has passed `z`; false after `maxSeconds`.
    bool runUntilZ(float z, double maxSeconds = 20) {
        // The position is tested before each step, so a car already past the mark returns without
        // moving; 20 s allow 1200 steps.
        for (long n = std::lround(maxSeconds * 60); n > 0; --n) {
            if (car->position().z >= z) return true;
            frame();
        }
        return false;
    }
    void input(float throttle, float steer) {
        engine.input().setAxis("Vertical", throttle);
        engine.input().setAxis("Horizontal", steer);
    }
    float speed() const { return controller->forwardSpeed(); }
    int wheelsOnGround() const {
        int n = 0;
        for (int i = 0; i < 4; ++i) {
            WheelState s;
            // A wheel whose state can't be read counts as off the ground, so a car without its
            // vehicle fails the check for four.
            if (controller->wheelState(i, s) && s.onGround) ++n;
        }
        return n;
    }
};

TEST(Car, StandsOnItsFourWheelsOnStaticGround) {
    CarScene s;
    s.run(3);
    EXPECT_EQ(s.wheelsOnGround(), 4);
    // Wheel centres one radius above the ground; the chassis rides on compressed springs.
    WheelState w;
    ASSERT_TRUE(s.controller->wheelState(0, w));
    EXPECT_NEAR(w.position.y, s.controller->wheelRadius, 0.05f);
    // The wheels are mounted 0.3 below the car's origin, and the spring's upper end is taken one
    // rest length above that. The gap down to the wheel centre shows the chassis is held up and
    // not lying on its wheels.
    float springTop = s.car->position().y - 0.3f + s.controller->suspensionRestLength;
    EXPECT_LT(w.suspensionLength, s.controller->suspensionRestLength);
    EXPECT_GT(springTop - w.position.y, 0.05f) << "the spring carries the car";
    EXPECT_NEAR(std::abs(s.speed()), 0, 0.05f);
    // The wheel objects follow the simulated wheels.
    SceneObject* wheel = s.controller->wheels[0].get();
    // The scene object and the simulation must agree, otherwise the drawn wheel would drift from
    // the one that carries the car.
    EXPECT_NEAR(glm::distance(wheel->position(), w.position), 0, 1e-3f);
}

TEST(Car, AParkedCarIgnoresTheInputAndMakesNoEngineSound) {
    CarScene s;
    s.run(1);
    Vec3 start = s.car->position();
    // Full throttle and full steering are given, so only the missing SetDriven keeps the car where
    // it is.
    s.input(1, 1);
    s.run(2);
    EXPECT_LT(glm::distance(s.car->position(), start), 0.05f);
    EXPECT_FALSE(s.engineSound->isPlaying());
}

TEST(Car, DrivesForwardUpToItsTopSpeedWithTheEnginePitchRising) {
    CarScene s;
    s.run(1);
    s.controller->SetDriven(true);
    s.input(1, 0);
    s.run(1);
    EXPECT_TRUE(s.engineSound->isPlaying());
    // The pitch after one second serves as the low mark for the check at top speed.
    float slowPitch = s.engineSound->pitch;
    EXPECT_GT(s.speed(), 1.5f);
    EXPECT_GT(s.car->position().z, 0.5f) << "forward is +z";
    EXPECT_NEAR(s.car->position().x, 0, 0.2f) << "straight ahead";
    s.run(12);
    EXPECT_GT(s.speed(), s.controller->maxSpeed * 0.9f);
    // One unit of overshoot is allowed, as the car keeps its momentum when the push ends.
    EXPECT_LT(s.speed(), s.controller->maxSpeed + 1.f) << "the engine stops pushing at top speed";
    EXPECT_GT(s.engineSound->pitch, slowPitch + 0.5f);
    EXPECT_EQ(s.wheelsOnGround(), 4);
    s.controller->SetDriven(false);
    // Checked without another frame: SetDriven itself stops the sound.
    EXPECT_FALSE(s.engineSound->isPlaying()) << "getting out stops the engine";
}

TEST(Car, SteersToTheDriversRightAndLeft) {
    // Right from the seat of a car facing +z is -x (forward x up).
    for (float steer : {1.f, -1.f}) {
        SCOPED_TRACE(steer);
        // A new scene for each direction, so the second turn does not start from where the first
        // one ended.
        CarScene s;
        s.run(1);
        s.controller->SetDriven(true);
        s.input(0.6f, steer);
        s.run(3);
        Vec3 p = s.car->position();
        EXPECT_GT(p.z, 2);
        // Multiplying by steer folds both directions into one check: steering right needs x below
        // -1, and steering left, with steer at -1, needs x above 1.
        EXPECT_LT(p.x * steer, -1.f) << "x = " << p.x;
        EXPECT_GT(s.controller->steeringAngle() * steer, 5.f);
        EXPECT_EQ(s.wheelsOnGround(), 4) << "a turn at moderate speed keeps the car upright";
    }
}

TEST(Car, PullingBackBrakesToAStopAndThenReverses) {
    CarScene s;
    s.run(1);
    s.controller->SetDriven(true);
    s.input(1, 0);
    s.run(4);
    float fast = s.speed();
    // The braking check needs a car fast enough to be still rolling forward half a second later,
    // so a slow one ends the test here.
    ASSERT_GT(fast, 8);
    s.input(-1, 0);
    s.run(0.5);
    EXPECT_LT(s.speed(), fast - 2) << "braking";
    EXPECT_GT(s.speed(), 0) << "still rolling forward: brakes, no reverse yet";
    // The same pulled-back input now has a second meaning: it braked while the car rolled forward,
    // and drives backwards once it stands.
    s.run(6);
    EXPECT_LT(s.speed(), -1) << "reversing after the stop";
    EXPECT_GT(s.speed(), -s.controller->maxReverseSpeed - 1);
}

TEST(Car, TheHandbrakeStopsACarThatCoasts) {
    CarScene s;
    s.run(1);
    s.controller->SetDriven(true);
    s.input(1, 0);
    s.run(3);
    s.input(0, 0);
    CarScene coast;  // the same car coasting without the handbrake, for comparison
    coast.run(1);
    coast.controller->SetDriven(true);
    coast.input(1, 0);
    coast.run(3);
    coast.input(0, 0);
    // The button named Jump acts as the handbrake while driving. Only this car's engine receives
    // it; the other one just coasts.
    s.engine.input().setButton("Jump", true);
    s.run(2);
    coast.run(2);
    EXPECT_LT(s.speed(), 0.5f);
    EXPECT_GT(coast.speed(), 3.f);
}

TEST(Car, WheelsKeepTheRoadInsideATriggerVolume) {
    CarScene s;
    // A check-point the car drives into: a trigger box over the road, touching the ground.
    SceneObject* zone = s.engine.createObject("Zone");
    // The volume reaches from y = 0 to 3 and from z = 15 to 25. At z = 20 the car, 4.2 m long, is
    // wholly inside with all wheels.
    zone->setPosition(Vec3(0, 1.5f, 20));
    auto* box = zone->addComponent<BoxCollider>();
    box->setSize(Vec3(10, 3, 10));
    box->setTrigger(true);
    s.run(1);
    s.controller->SetDriven(true);
    s.input(0.5f, 0);
    ASSERT_TRUE(s.runUntilZ(20));
    EXPECT_EQ(s.wheelsOnGround(), 4);
    EXPECT_NEAR(s.car->position().y, 0.8f, 0.25f) << "neither lifted onto the volume nor sunk";
}

TEST(Car, ARigidBodySwitchedOffAndOnGetsItsVehicleBack) {
    CarScene s;
    s.run(1);
    VehicleId first = s.controller->vehicleId();
    ASSERT_NE(first, 0u);
    auto* rb = s.car->getComponent<RigidBody>();
    // Switching the body off removes the vehicle built on it, and the old id stops being valid.
    rb->setEnabled(false);
    s.run(0.2);
    EXPECT_FALSE(s.world->hasVehicle(first)) << "the body took its vehicle along";
    rb->setEnabled(true);
    // Nothing but the body is switched back on; the controller has to notice the loss and set up a
    // vehicle again by itself.
    s.run(1);
    EXPECT_NE(s.controller->vehicleId(), 0u);
    // The id must be a new one, so code that keeps an id has to ask the controller again after
    // such a switch.
    EXPECT_NE(s.controller->vehicleId(), first);
    EXPECT_EQ(s.wheelsOnGround(), 4);
}

TEST(CarCamera, FollowsBehindTheCarAndComesInFrontOfAWall) {
    CarScene s;
    SceneObject* camObj = s.engine.createObject("Car Camera");
    auto* cam = camObj->addComponent<CarCamera>();
    cam->target = Ref<SceneObject>(s.car);
    // The camera is put in its place at once, so the checks don't depend on how long it takes to
    // catch up from the origin.
    cam->Snap();
    s.run(1);
    Vec3 c = camObj->position(), p = s.car->position();
    EXPECT_NEAR(p.z - c.z, cam->distance, 0.1f) << "behind a car facing +z";
    EXPECT_NEAR(c.y - p.y, cam->height, 0.1f);
    EXPECT_GT(camObj->forward().z, 0.9f) << "looking at the car";

    // A wall right behind the car pulls the camera in front of it.
    SceneObject* wall = s.engine.createObject("Wall");
    // Placed 4 m behind the car and 0.4 thick, the wall has its near face 3.8 m behind; the camera
    // must end up between that face and the car.
    wall->setPosition(Vec3(0, 2, p.z - 4));
    wall->addComponent<BoxCollider>()->setSize(Vec3(20, 6, 0.4f));
    s.run(0.1);
    EXPECT_GT(camObj->position().z, p.z - 4 + 0.2f - 0.01f);
    EXPECT_LT(camObj->position().z, p.z);
}

TEST(DriveSwitch, ShowsOneViewAtATimeAndHandsTheCarItsDriver) {
    CarScene s;
    SceneObject* walker = s.engine.createObject("Walker");
    SceneObject* carCam = s.engine.createObject("Car Camera");
    // The driving view starts hidden, as it would be on foot, so Drive has something to change.
    carCam->setActive(false);
    auto* sw = s.engine.createObject("Switch")->addComponent<DriveSwitch>();
    sw->walkingObjects = {Ref<SceneObject>(walker)};
    sw->drivingObjects = {Ref<SceneObject>(carCam)};
    sw->car = Ref<CarController>(s.controller);
    // No frame is run between the calls and the checks: both views and the driven flag change
    // within Drive and Walk.
    sw->Drive();
    EXPECT_FALSE(walker->activeSelf());
    EXPECT_TRUE(carCam->activeSelf());
    EXPECT_TRUE(s.controller->driven);
    sw->Walk();
    EXPECT_TRUE(walker->activeSelf());
    EXPECT_FALSE(carCam->activeSelf());
    EXPECT_FALSE(s.controller->driven);
}

}  // namespace
}  // namespace heist::test
