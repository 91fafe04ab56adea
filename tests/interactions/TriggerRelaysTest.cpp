// Trigger relays and detection on real trigger volumes: the relay's two modes and its car
// check-point, the watcher's 4-second checks and the security camera's one-way alarm.
#include "interactions/CameraEye.h"
#include "interactions/CarEyeSight.h"
#include "interactions/TriggerEvents.h"
#include "platform/audio/SoundSource.h"
#include "tests/interactions/VolumeScene.h"

namespace heist::test {
namespace {

/// Counts the calls of two hooks.
struct HookCount {
    int enters = 0, exits = 0, stays = 0;
    void watch(EventHook& enter, EventHook& exit) {
        enter.addListener([this] { ++enters; });
        exit.addListener([this] { ++exits; });
    }
};

TEST(TriggerEvents, EachModeHearsOnlyItsOwnKindOfEvent) {
    struct Case {
        const char* name;
        bool isCollision;
        bool solidZone;  // the zone is a solid box (contacts) rather than a trigger
        int enters, exits;
    };
    const Case cases[] = {
        {"trigger mode, trigger volume", false, false, 1, 1},
        {"collision mode ignores the trigger volume", true, false, 0, 0},
        {"collision mode, solid box", true, true, 1, 1},
        {"trigger mode ignores contacts", false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeScene s;
        SceneObject* z = s.zone("Zone");
        if (c.solidZone) z->getComponent<BoxCollider>()->setTrigger(false);
        auto* relay = z->addComponent<TriggerEvents>();
        relay->tagName = "Player";
        relay->isCollision = c.isCollision;
        HookCount n;
        n.watch(relay->enterHook, relay->exitHook);
        // Contacts need a dynamic body: the player is one here, resting on nothing in zero g.
        SceneObject* p = s.walker("Player");
        auto* rb = p->getComponent<RigidBody>();
        rb->setKinematic(false);
        rb->setUseGravity(false);
        s.frame();
        p->setPosition(Vec3(0, 0, 2.2f));  // overlapping the zone's face
        s.run(0.1);
        p->setPosition(VolumeScene::away());
        s.run(0.1);
        EXPECT_EQ(n.enters, c.enters);
        EXPECT_EQ(n.exits, c.exits);
    }
}

TEST(TriggerEvents, OnlyTheTaggedObjectFiresAndTheHiddenObjectGoesOffOnTheFirstFrame) {
    VolumeScene s;
    SceneObject* z = s.zone("Zone");
    auto* relay = z->addComponent<TriggerEvents>();
    relay->tagName = "Player";
    SceneObject* hidden = s.object("Level 5 car");
    relay->carEnterLevel5 = Ref<SceneObject>(hidden);
    HookCount n;
    n.watch(relay->enterHook, relay->exitHook);
    SceneObject* guard = s.walker("Guard");
    s.frame();
    EXPECT_FALSE(hidden->activeSelf());
    guard->setPosition(Vec3(0));
    s.run(0.5);
    guard->setPosition(VolumeScene::away());
    s.run(0.1);
    EXPECT_EQ(n.enters + n.exits, 0);
}

/// A check-point with its exit button and the driving camera.
struct CheckPoint : VolumeScene {
    TriggerEvents* relay;
    SceneObject* exitButton;
    SceneObject* carCamera;
    HookCount hooks;
    CheckPoint() {
        relay = zone("Garage")->addComponent<TriggerEvents>();
        relay->tagName = "Player";
        relay->isCarCheckPoint = true;
        exitButton = object("Get out", false);
        carCamera = object("Car Camera", false);
        relay->carExit = Ref<SceneObject>(exitButton);
        relay->CarCamera = Ref<SceneObject>(carCamera);
        hooks.watch(relay->enterHook, relay->exitHook);
    }
};

TEST(TriggerEvents, ACheckPointShowsTheGetOutButtonOnlyWhileTheDrivenCarIsInside) {
    CheckPoint s;
    SceneObject* car = s.walker("Player");  // the driven car carries the player's tag
    s.carCamera->setActive(true);
    s.frame();
    car->setPosition(Vec3(0));
    s.frame();
    EXPECT_TRUE(s.exitButton->activeSelf());
    s.run(1);
    EXPECT_TRUE(s.exitButton->activeSelf()) << "stays up while the car is inside";
    car->setPosition(VolumeScene::away());
    s.frame();
    EXPECT_FALSE(s.exitButton->activeSelf());
    EXPECT_EQ(s.hooks.enters, 1);
    EXPECT_EQ(s.hooks.exits, 1);
}

TEST(TriggerEvents, OnFootAtACheckPointNoButtonButTheHooksStillFire) {
    CheckPoint s;  // the driving camera is inactive: the player walks
    SceneObject* walker = s.walker("Player");
    s.frame();
    walker->setPosition(Vec3(0));
    s.frame();
    EXPECT_FALSE(s.exitButton->activeSelf());
    EXPECT_EQ(s.hooks.enters, 1);
}

/// A watcher whose failure object is a plain inactive object.
struct Watcher : VolumeScene {
    CarEyeSight* eye;
    SceneObject* fail;
    SceneObject* player;
    double armedAt = -1;  // game time of the first stay step
    Watcher() {
        eye = zone("Counter")->addComponent<CarEyeSight>();
        eye->tagName = "Player";
        fail = object("Mission failed", false);
        eye->failPanel = Ref<SceneObject>(fail);
        eye->stayHook.addListener([this] {
            if (armedAt < 0) armedAt = engine.time().gameTime;
        });
        player = walker("Player");
        frame();
    }
    void in() { player->setPosition(Vec3(0)); }
    void out() { player->setPosition(away()); }
    /// Steps until `seconds` of game time have passed since the first stay step.
    void runUntilSinceArmed(double seconds) {
        while (armedAt < 0 || engine.time().gameTime - armedAt < seconds - 1e-6) frame();
    }
};

// Game time advances by the frame's float delta, so "4 s later" lands on the frame at 4 s or the
// one after; the checks allow that one frame and no more.
TEST(CarEyeSight, CaughtFourSecondsAfterTheFirstStayStep) {
    Watcher s;
    s.in();
    s.runUntilSinceArmed(4 - 0.02);
    EXPECT_FALSE(s.fail->activeSelf());
    s.runUntilSinceArmed(4 + 0.02);
    EXPECT_TRUE(s.fail->activeSelf());
}

TEST(CarEyeSight, LeavingBeforeTheChecksRunOutIsNotCaughtComingBackBeforeThemIs) {
    {
        SCOPED_TRACE("in view 3.9 s, then gone for good");
        Watcher s;
        s.in();
        s.runUntilSinceArmed(3.9);
        s.out();
        s.run(10);
        EXPECT_FALSE(s.fail->activeSelf());
        EXPECT_FALSE(s.eye->isStay);
    }
    {
        SCOPED_TRACE("2 s in view, 1 s out, back: the first visit's first check catches");
        Watcher s;
        s.in();
        s.runUntilSinceArmed(2);
        s.out();
        s.runUntilSinceArmed(3);
        s.in();
        s.runUntilSinceArmed(4 - 0.02);
        EXPECT_FALSE(s.fail->activeSelf());
        s.runUntilSinceArmed(4 + 0.02);
        EXPECT_TRUE(s.fail->activeSelf()) << "not 4 s in a row, but the checks are never cancelled";
    }
}

TEST(CarEyeSight, AWatcherInCollisionModeNeverFails) {
    Watcher s;
    s.eye->isCollision = true;
    s.in();
    s.run(10);
    EXPECT_FALSE(s.fail->activeSelf());
}

TEST(CameraEye, ThePlayerTripsTheAlarmOnceAndEveryEntryReplaysTheSound) {
    VolumeScene s;
    SceneObject* cam = s.zone("Security camera");
    auto* alarm = cam->addComponent<SoundSource>();
    alarm->playOnCreate = false;
    alarm->clip = makeClip("alarm", 1);
    auto* eye = cam->addComponent<CameraEye>();
    SceneObject* red = s.object("Red", false);
    SceneObject* green = s.object("Green");
    SceneObject* guards = s.object("Alarm guards", false);
    auto* guardRuns = guards->addComponent<RunCounter>();
    eye->activeRedSight = Ref<SceneObject>(red);
    eye->DisableGreenSight = Ref<SceneObject>(green);
    eye->spawnAI = Ref<SceneObject>(guards);
    SceneObject* player = s.walker("Player");
    SceneObject* guard = s.walker("Guard");
    s.frame();

    guard->setPosition(Vec3(0));
    s.run(0.2);
    EXPECT_FALSE(guards->activeSelf()) << "only the player trips it";

    player->setPosition(Vec3(0));
    s.frame();
    EXPECT_TRUE(red->activeSelf());
    EXPECT_FALSE(green->activeSelf());
    EXPECT_TRUE(guards->activeSelf());
    EXPECT_EQ(s.log.count("plays 'alarm'"), 1);
    player->setPosition(VolumeScene::away());
    s.run(0.5);
    EXPECT_TRUE(red->activeSelf()) << "the alarm is one-way";
    EXPECT_TRUE(guards->activeSelf());
    player->setPosition(Vec3(0));
    s.frame();
    EXPECT_EQ(s.log.count("plays 'alarm'"), 2);
    EXPECT_EQ(guardRuns->enables, 1) << "the guards are woken once";
    EXPECT_EQ(guardRuns->disables, 0);
}

}  // namespace
}  // namespace heist::test
