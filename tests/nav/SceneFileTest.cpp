// The whole stack from a scene file: colliders, a navigation mesh from the scene's static
// geometry, an agent that carries a kinematic capsule into a trigger volume.
#include "platform/core/Registry.h"
#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/scene/SceneLoader.h"
#include "tests/nav/NavTestSupport.h"

namespace heist::test {
namespace {

// Loads a scene from YAML text, builds the mesh from it and sends the guard round the wall into
// the zone, where ZoneCounter records the contact. The loader creates ZoneCounter from its type
// name, so the results are kept in static members that the test reads without a pointer. Component
// types have to be registered before the text is loaded, and the loaded objects have to be active
// before the mesh is built.
struct ZoneCounter : ScriptComponent {
    static inline int enters = 0;
    static inline std::string lastTag;
    void onTriggerEnter(SceneObject& other) override {
        ++enters;
        lastTag = other.tag();
    }
};

// The wall covers z from -6 to 6 and so blocks the straight line from the guard at x = -8 to the
// zone at x = 8. The stopping distance of 0.2 is well within the zone's radius of 1.5.
const char* kScene = R"(
objects:
  - name: Navigation
    components:
      - {type: NavMeshSettings, agentRadius: 0.4, cellSize: 0.2, tileSize: 64}
  - name: Floor
    position: [0, -0.5, 0]
    components:
      - {type: BoxCollider, size: [30, 1, 30]}
  - name: Wall
    position: [0, 1, 0]
    components:
      - {type: BoxCollider, size: [1, 2, 12]}
  - name: Zone
    position: [8, 1, 0]
    components:
      - {type: SphereCollider, radius: 1.5, isTrigger: true}
      - {type: ZoneCounter}
  - name: Guard
    tag: Guard
    position: [-8, 0, 0]
    components:
      - {type: NavAgent, speed: 5, acceleration: 20, stoppingDistance: 0.2}
      - {type: CapsuleCollider, radius: 0.4, height: 1.8, center: [0, 0.9, 0]}
      - {type: RigidBody, isKinematic: true}
)";

TEST(SceneFile, GuardFromASceneFileWalksRoundTheWallIntoTheZone) {
    registerPhysicsComponents();
    registerNavComponents();
    TypeRegistry::global().add<ZoneCounter>("ZoneCounter");
    NavTest t;
    SceneObject* holder = t.engine.createObject("Level");
    // The objects are built under an inactive holder and switched on together once loading has
    // succeeded.
    holder->setActive(false);
    SceneLoader loader(t.cacheDir);
    ASSERT_TRUE(loader.buildText(kScene, "level.yaml", t.engine, *holder))
        << (loader.errors().empty() ? "" : loader.errors()[0]);
    holder->setActive(true);
    t.settingsObject->setActive(false);  // the fixture's own settings and floor step aside
    t.engine.findByName("Floor")->setActive(false);
    ASSERT_TRUE(t.nav->buildFromScene());
    // 0.4 is the value in the scene text, so the service took its settings from the loaded object.
    EXPECT_FLOAT_EQ(t.nav->settings().agentRadius, 0.4f);

    auto* guard = t.engine.findByName("Guard")->getComponent<NavAgent>();
    ASSERT_TRUE(guard->setDestination(Vec3(8, 0, 0)));
    // Static, so a count from earlier must not carry over into this walk.
    ZoneCounter::enters = 0;
    // The way round the wall is about 20 m, some 4 s at speed 5; 20 s is only the limit.
    EXPECT_TRUE(t.runUntil([&] { return !guard->hasPath(); }, 20));
    // The condition never holds, so this just runs 12 more frames and its result is of no
    // interest.
    t.runUntil([] { return false; }, 0.2f);
    EXPECT_EQ(ZoneCounter::enters, 1);
    EXPECT_EQ(ZoneCounter::lastTag, "Guard");
}

}  // namespace
}  // namespace heist::test
