// Trigger enter / stay / exit timing, one physics step per frame.
#include <functional>

#include "tests/physics/PhysicsTestSupport.h"

namespace heist::test {
namespace {

const Vec3 kInside{0.5f, 0, 0};
const Vec3 kOutside{5, 0, 0};

/// A 2 m trigger cube "Zone" at the origin and a small kinematic sphere "Player" outside it,
/// both recording their callbacks into one log.
struct TriggerScene : PhysicsTest {
    void TestBody() override {}
    TriggerScene() {
        zone = make("Zone", Vec3(0));
        zoneBox = box(zone, Vec3(2), true);
        zone->addComponent<Recorder>(&log);
        runner = make("Player", kOutside);
        runnerCollider = sphere(runner, 0.25f);
        body(runner, true);
        runner->addComponent<Recorder>(&log);
        frame();
        takeLog();
    }
    SceneObject* zone = nullptr;
    BoxCollider* zoneBox = nullptr;
    SceneObject* runner = nullptr;
    SphereCollider* runnerCollider = nullptr;
};

struct Frame {
    std::function<void(TriggerScene&)> before;  ///< runs before the frame
    std::string expect;                         ///< callbacks of that frame, in order
};

struct Case {
    const char* name;
    std::vector<Frame> frames;
};

void moveIn(TriggerScene& s) {
    s.runner->setPosition(kInside);
}
void moveOut(TriggerScene& s) {
    s.runner->setPosition(kOutside);
}
void nothing(TriggerScene&) {}

const char* kEnter = "Zone:enter(Player) Player:enter(Zone)";
const char* kStay = "Zone:stay(Player) Player:stay(Zone)";
const char* kExit = "Zone:exit(Player) Player:exit(Zone)";

TEST(TriggerEvents, TimingTable) {
    const std::vector<Case> cases = {
        {"walk in, stay, walk out",
         {{moveIn, kEnter}, {nothing, kStay}, {nothing, kStay}, {moveOut, kExit}, {nothing, ""}}},
        {"inside for exactly one step: no stay",
         {{moveIn, kEnter}, {moveOut, kExit}, {nothing, ""}}},
        {"in and out between two steps is never seen",
         {{[](TriggerScene& s) {
               moveIn(s);
               moveOut(s);
           },
           ""},
          {nothing, ""}}},
        {"created inside",
         {{[](TriggerScene& s) {
               SceneObject* o = s.make("Late", kInside);
               s.sphere(o, 0.2f);
               s.body(o, true);
           },
           "Zone:enter(Late)"}}},
        {"deactivated inside: exit reaches the volume only",
         {{moveIn, kEnter},
          {[](TriggerScene& s) { s.runner->setActive(false); }, "Zone:exit(Player)"},
          {nothing, ""}}},
        {"destroyed inside: exit reaches the volume only",
         {{moveIn, kEnter},
          {[](TriggerScene& s) { s.engine.destroy(s.runner); }, "Zone:exit(Player)"},
          {nothing, ""}}},
        {"collider disabled inside: both objects hear the exit",
         {{moveIn, kEnter},
          {[](TriggerScene& s) { s.runnerCollider->setEnabled(false); }, kExit},
          {nothing, ""}}},
        {"deactivated and reactivated between steps: exit, then enter",
         {{moveIn, kEnter},
          {[](TriggerScene& s) {
               s.runner->setActive(false);
               s.runner->setActive(true);
           },
           std::string(kExit) + " " + kEnter}}},
        {"volume deactivated around the player",
         {{moveIn, kEnter},
          {[](TriggerScene& s) { s.zone->setActive(false); }, "Player:exit(Zone)"}}},
        {"time scale 0: no steps, no stays",
         {{moveIn, kEnter},
          {[](TriggerScene& s) { s.engine.setTimeScale(0); }, ""},
          {moveOut, ""},
          {moveIn, ""},
          {[](TriggerScene& s) { s.engine.setTimeScale(1); }, kStay}}},
        {"paused while leaving: exit on the first step after the pause",
         {{moveIn, kEnter},
          {[](TriggerScene& s) {
               s.engine.setTimeScale(0);
               moveOut(s);
           },
           ""},
          {[](TriggerScene& s) { s.engine.setTimeScale(1); }, kExit}}},
        {"collider without a rigid body: only a volume with one sees it",
         {{[](TriggerScene& s) {
               s.runner->getComponent<RigidBody>()->setEnabled(false);
               moveIn(s);
           },
           ""},
          {[](TriggerScene& s) { s.body(s.zone, true); }, kEnter},
          {moveOut, kExit}}},
        {"switched to solid while inside ends the overlap",
         {{moveIn, kEnter},
          {[](TriggerScene& s) { s.zoneBox->setTrigger(false); }, kExit},
          {nothing, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriggerScene s;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            c.frames[i].before(s);
            s.frame();
            EXPECT_EQ(join(s.takeLog()), c.frames[i].expect) << "frame " << i + 1;
        }
    }
}

// Colliders that stay put for a while are kept apart from moving ones; an overlap with one that
// has rested for seconds must still be seen, whichever side moves, and for as long as it lasts.
TEST(TriggerEvents, OverlapsWithCollidersThatRestedLongAreSeen) {
    TriggerScene s;
    auto idle = [&](int steps) {
        for (int i = 0; i < steps; ++i) s.frame();
    };
    idle(150);  // three seconds: the volume and the player both at rest
    EXPECT_EQ(join(s.takeLog()), "");
    moveIn(s);
    s.frame();
    EXPECT_EQ(join(s.takeLog()), kEnter);
    idle(150);
    std::vector<std::string> stays = s.takeLog();
    EXPECT_EQ(stays.size(), 300u) << "a stay for both in each of 150 steps";
    moveOut(s);
    s.frame();
    EXPECT_EQ(join(s.takeLog()), kExit);

    // A moving volume (on a kinematic body) reaching a character that has rested long.
    SceneObject* sensor = s.make("Sensor", Vec3(-6, 0, 0));
    s.sphere(sensor, 0.5f, true);
    s.body(sensor, true);
    sensor->addComponent<Recorder>(&s.log);
    idle(150);
    EXPECT_EQ(join(s.takeLog()), "");
    std::string seen;
    for (int i = 0; i < 60; ++i) {  // from x = -6 past the zone and the player at x = 5
        sensor->setPosition(sensor->position() + Vec3(0.25f, 0, 0));
        s.frame();
        seen += join(s.takeLog()) + " ";
    }
    for (const char* e :
         {"Zone:enter(Sensor) Sensor:enter(Zone)", "Zone:exit(Sensor) Sensor:exit(Zone)",
          "Player:enter(Sensor)", "Player:exit(Sensor)"})
        EXPECT_NE(seen.find(e), std::string::npos) << e << " in " << seen;
}

TEST(TriggerEvents, ExitCarriesTheDestroyedObjectAndIsSafeToUse) {
    TriggerScene s;
    // The volume's handler reads the departed object; it must still be readable.
    struct Reader : ScriptComponent {
        std::string seen;
        void onTriggerExit(SceneObject& o) override {
            seen = o.name() + (o.destroyed() ? " destroyed" : "");
        }
    };
    auto* reader = s.zone->addComponent<Reader>();
    moveIn(s);
    s.frame();
    s.engine.destroy(s.runner);
    s.frame();
    s.frame();
    EXPECT_EQ(reader->seen, "Player destroyed");
}

TEST(TriggerEvents, HandlerThatDestroysItsTriggerDoesNotBreakTheStep) {
    TriggerScene s;
    struct Pickup : ScriptComponent {
        explicit Pickup(int* hits) : hits(hits) {}
        int* hits;
        void onTriggerEnter(SceneObject&) override {
            ++*hits;
            engine().destroy(&object());
        }
    };
    int hits = 0;
    s.zone->addComponent<Pickup>(&hits);
    moveIn(s);
    s.frame();
    EXPECT_EQ(hits, 1);
    s.frame();
    EXPECT_EQ(s.world.colliderCount(), 1u);  // only the player's sphere is left
}

}  // namespace
}  // namespace heist::test
