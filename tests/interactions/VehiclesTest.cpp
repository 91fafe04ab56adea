// Getting in and out of a real car of the vehicle kit: the get-in button, the car taking the
// player's tag while driven, one get-out per click, the spawn point, and the check-point that
// shows the get-out button only while the driven car is inside.
#include "interactions/CarEnterExit.h"
#include "interactions/TriggerEvents.h"
#include "interactions/VehicleSwitches.h"
#include "platform/carkit/CarController.h"
#include "platform/carkit/CarkitComponents.h"
#include "platform/carkit/DriveSwitch.h"
#include "platform/ui/UiButton.h"
#include "tests/interactions/KitPlayer.h"
#include "tests/interactions/VolumeScene.h"

namespace heist::test {
namespace {

/// A road, a parked car with its volume, the two buttons, a driving camera that carries the
/// carExit hider, the scene's walking/driving switch and a kit player 20 m away.
struct CarScene : VolumeScene {
    KitPlayer player{engine};
    SceneObject* car;
    SceneObject* carCamera;
    SceneObject* getIn;
    SceneObject* getOut;
    SceneObject* spawn;
    CarEnterExit* glue;
    int enters = 0, exits = 0;

    // Everything is built in one go: road, car, buttons, camera, switch and volume, then the
    // wiring, then a second of running. The road's collider is 1 m thick and centred at -0.5, so
    // its surface lies at y = 0. The buttons and the driving camera are created inactive, because
    // the tests read their active flags as the result of the code under test.
    CarScene() {
        registerCarkitComponents();
        SceneObject* road = object("Road");
        road->setPosition(Vec3(0, -0.5f, 0));
        road->addComponent<BoxCollider>()->setSize(Vec3(200, 1, 200));

        car = object("Car");
        car->setPosition(Vec3(0, 0.6f, 0));
        auto* chassis = car->addComponent<BoxCollider>();
        chassis->setSize(Vec3(1.8f, 0.7f, 4.3f));
        car->addComponent<RigidBody>()->setMass(1200);
        auto* cc = car->addComponent<CarController>();
        for (Vec3 p : {Vec3(0.82f, -0.25f, 1.4f), Vec3(-0.82f, -0.25f, 1.4f),
                       Vec3(0.82f, -0.25f, -1.35f), Vec3(-0.82f, -0.25f, -1.35f)}) {
            SceneObject* w = engine.createObject("Wheel", car);
            w->setLocalPosition(p);
            cc->wheels.emplace_back(w);
        }
        SceneObject* driver = engine.createObject("Driver", car);
        driver->setActive(false);
        SceneObject* arrow = engine.createObject("Arrow", car);

        getIn = object("Get in", false);
        getIn->addComponent<UiButton>();
        getOut = object("Get out", false);
        getOut->addComponent<UiButton>();
        carCamera = object("Car Camera", false);
        carCamera->addComponent<carExit>()->button = Ref<SceneObject>(getOut);
        spawn = object("Car exit point");
        spawn->setPosition(Vec3(3, 1, 0));

        auto* sw = object("Switch")->addComponent<DriveSwitch>();
        sw->walkingObjects = {Ref<SceneObject>(player.object)};
        sw->drivingObjects = {Ref<SceneObject>(carCamera)};
        sw->car = Ref<CarController>(cc);

        // The volume is an object of its own, not a child of the car, so it stays where the car
        // was parked when the car drives off.
        SceneObject* volume = zone("Car volume", Vec3(30, 1, 0), Vec3(6, 3, 8));
        glue = volume->addComponent<CarEnterExit>();
        glue->carEnter = Ref<UiButton>(getIn->getComponent<UiButton>());
        glue->carExit = Ref<UiButton>(getOut->getComponent<UiButton>());
        glue->car = Ref<SceneObject>(car);
        glue->driver = Ref<SceneObject>(driver);
        glue->arrow = Ref<SceneObject>(arrow);
        glue->spawnPlayer = Ref<SceneObject>(spawn);
        // The scene's switch is bound by component and method name, as a scene file would do it,
        // so renaming Drive or Walk breaks these tests only when they run.
        glue->OnCarEnter.addBinding(
            {Ref<SceneObject>(sw->object().selfShared()), "DriveSwitch", "Drive", {}, {}});
        glue->OnCarExit.addBinding(
            {Ref<SceneObject>(sw->object().selfShared()), "DriveSwitch", "Walk", {}, {}});
        // Both counters capture this, so a CarScene has to stay where it was constructed and must
        // not be copied or moved.
        glue->OnCarEnter.addListener([this] { ++enters; });
        glue->OnCarExit.addListener([this] { ++exits; });
        // The car's volume sits around the parked car.
        volume->setPosition(car->position());
        // At 0.02 s a step this is 50 steps, run before a test acts, so the car and the volume are
        // already in the physics world when the player arrives.
        run(1);
    }
    // Teleports the player and runs one step, since the volume notices an arrival only when
    // physics runs. The volume reaches 3 m to each side of the car and the chassis 0.9 m, so x =
    // 1.8 is inside the volume but clear of the bodywork.
    void walkUp() {
        player.object->setPosition(Vec3(1.8f, 1, 0));
        frame();
    }
    void walkAway() {
        player.object->setPosition(away());
        frame();
    }
    bool click(SceneObject* button) { return button->getComponent<UiButton>()->click(); }
};

// The player makes five visits in all: one checked at the start, three in the loop and a last one
// that ends in a click. The log line must still appear just once, and its odd spelling has to
// match the logged text.
TEST(CarEnterExit, WalkingUpOffersTheGetInButtonAndWalkingAwayTakesItBack) {
    CarScene s;
    s.walkUp();
    EXPECT_TRUE(s.getIn->activeSelf());
    s.walkAway();
    EXPECT_FALSE(s.getIn->activeSelf());
    // Visits do not pile listeners up: one press after three visits gets in once.
    for (int i = 0; i < 3; ++i) {
        s.walkUp();
        s.walkAway();
    }
    s.walkUp();
    EXPECT_TRUE(s.click(s.getIn));
    EXPECT_EQ(s.enters, 1);
    EXPECT_EQ(s.log.count("Add Listner Working..."), 1);
}

// The player stays beside the car throughout. The untagged walker enters 2 m along the car, within
// the volume's 4 m half length, and its leaving alone takes the button away, so the hiding does
// not depend on the tag.
TEST(CarEnterExit, AnyColliderLeavingTheVolumeHidesTheGetInButton) {
    CarScene s;
    s.walkUp();
    SceneObject* cat = s.walker("Untagged");
    cat->setPosition(s.car->position() + Vec3(0, 0, 2));
    s.frame();
    cat->setPosition(VolumeScene::away() + Vec3(5, 0, 0));
    s.frame();
    EXPECT_FALSE(s.getIn->activeSelf());
}

TEST(CarEnterExit, TheDrivenCarIsThePlayerAndGettingOutGivesTheTagBackAtTheSpawnPoint) {
    CarScene s;
    s.walkUp();
    s.click(s.getIn);
    s.frame();
    EXPECT_EQ(s.car->tag(), "Player");
    EXPECT_FALSE(s.player.object->activeSelf()) << "the walking player is switched off";
    EXPECT_TRUE(s.carCamera->activeSelf());
    EXPECT_TRUE(s.car->find("Driver")->activeSelf());
    EXPECT_FALSE(s.car->find("Arrow")->activeSelf());
    EXPECT_FALSE(s.getIn->activeSelf());
    EXPECT_FALSE(s.getOut->activeSelf()) << "each drive starts with the get-out button hidden";

    s.getOut->setActive(true);  // as a check-point shows it
    EXPECT_TRUE(s.click(s.getOut));
    s.frame();
    EXPECT_EQ(s.car->tag(), "Untagged");
    EXPECT_TRUE(s.player.object->activeSelf());
    // The comparison is exact and comes one frame after the click, so nothing may move the player
    // between being put at the spawn point and this check.
    EXPECT_EQ(s.player.object->position(), s.spawn->position());
    EXPECT_FALSE(s.getOut->activeSelf());
    EXPECT_FALSE(s.carCamera->activeSelf());
    EXPECT_TRUE(s.car->find("Arrow")->activeSelf());
}

// Three full drives come before the counted one. If each drive left one more listener on the
// get-out button, the exits would add up to 1 + 2 + 3 + 4 = 10 instead of 4.
TEST(CarEnterExit, AfterSeveralDrivesOneClickGetsThePlayerOutOnce) {
    CarScene s;
    for (int drive = 0; drive < 3; ++drive) {
        s.walkUp();
        ASSERT_TRUE(s.click(s.getIn));
        s.frame();
        s.getOut->setActive(true);
        ASSERT_TRUE(s.click(s.getOut));
        s.frame();
        s.walkAway();
    }
    s.walkUp();
    s.click(s.getIn);
    s.frame();
    s.getOut->setActive(true);
    s.click(s.getOut);
    // No frame runs after the last click, so this also requires OnCarExit to fire within the click
    // itself.
    EXPECT_EQ(s.exits, 4);
    EXPECT_EQ(s.enters, 4);
}

TEST(CarEnterExit, ACheckPointShowsTheGetOutButtonOnlyWhileTheDrivenCarIsInside) {
    CarScene s;
    auto* point = s.zone("Garage", Vec3(0, 1.5f, 25), Vec3(8, 3, 8))->addComponent<TriggerEvents>();
    // The check-point looks for the player's tag, which the car carries only while it is driven.
    // That is why the test gets in before driving there.
    point->tagName = "Player";
    point->isCarCheckPoint = true;
    point->carExit = Ref<SceneObject>(s.getOut);
    point->CarCamera = Ref<SceneObject>(s.carCamera);
    int arrivals = 0;
    point->enterHook.addListener([&] { ++arrivals; });
    s.walkUp();
    s.click(s.getIn);
    s.frame();
    // Drive through the check-point and out the other side.
    s.engine.input().setAxis("Vertical", 0.6f);
    bool shown = false, shownOutside = false;
    // The loop ends once the car passes z = 40, or after 720 steps (14.4 s) so that a car that
    // never arrives fails the test instead of hanging it.
    for (int i = 0; i < 60 * 12 && s.car->position().z < 40; ++i) {
        s.frame();
        bool inside = std::abs(s.car->position().z - 25) < 3;  // well inside the 8 m box
        // The box spans z = 21 to 29 and the chassis reaches 2.15 m either way from its centre, so
        // contact can last until the centre is 6.15 m off. Between 3 and 8 m neither flag is
        // touched, which keeps the exact step of entering or leaving out of the result.
        bool outside = std::abs(s.car->position().z - 25) > 8;
        shown = shown || (inside && s.getOut->activeSelf());
        shownOutside = shownOutside || (outside && s.getOut->activeSelf());
    }
    EXPECT_GT(s.car->position().z, 40);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(shownOutside);
    EXPECT_FALSE(s.getOut->activeSelf());
    EXPECT_EQ(arrivals, 1);
}

}  // namespace
}  // namespace heist::test
