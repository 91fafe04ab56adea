// The kit's orders to characters: the spawn pool, the command that moves every follower and
// the scripted move trigger.
#include <fstream>

#include "platform/nav/NavComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/playerkit/NpcMoveTrigger.h"
#include "platform/playerkit/NpcSpawnPool.h"
#include "platform/scene/SceneLoader.h"
#include "tests/npc/GuardWorld.h"

namespace heist::test {
namespace {

// Gives characters orders from outside and checks where they end up: a pool that spawns hunters
// from a template file, a command to all followers, and a trigger with its own list of characters.
// The constructor registers the component types, which the pool test needs to load its YAML, and
// builds the mesh before any character is added. Each test gives its order, lets a few seconds run
// and then compares positions.
struct Orders : GuardWorld {
    Orders() {
        registerNavComponents();
        registerPhysicsComponents();
        buildMesh();
    }
};

TEST_F(Orders, ThePoolMakesHuntersFromItsTemplateUpToItsLimit) {
    // A sibling of the cache directory, not a part of it, so the test removes it itself at the
    // end.
    const std::string dir = cacheDir + "-content";
    std::filesystem::create_directories(dir + "/templates/npcs");
    // The stream is a temporary that closes at the end of the statement, so the template is
    // complete on disk before anything reads it.
    std::ofstream(dir + "/templates/npcs/guard.yaml") << R"(object:
  name: Pooled
  layer: 13
  components:
    - {type: NavAgent, radius: 0.4, avoidanceQuality: 0}
    - {type: CapsuleCollider, radius: 0.4, height: 1.8, center: [0, 0.9, 0]}
    - {type: RigidBody, isKinematic: true}
    - {type: DamageReceiver}
    - {type: NpcAttackUnit}
    - {type: AI, factionNum: 2, eyeHeight: 1.6}
)";
    // With dir as its root, the pool's npcTemplate npcs/guard leads to templates/npcs/guard.yaml
    // written above.
    SceneLoader loader(dir);
    ASSERT_TRUE(loader.buildText(R"(objects:
  - name: Pool
    position: [0, 0, -20]
    components: [{type: NpcSpawnPool, npcTemplate: npcs/guard, maxAlive: 2, huntPlayer: true}]
)",
                                 "pool", engine, *engine.sceneHolder()))
        << (loader.errors().empty() ? "" : loader.errors()[0]);
    auto* pool = engine.findByName("Pool")->getComponent<NpcSpawnPool>();
    placePlayer(Vec3(0, 0, 20));
    // Three are asked for, but maxAlive is 2, so the wave stops at two.
    pool->SpawnWave(3);
    ASSERT_EQ(pool->aliveCount(), 2);
    // The hunters are found among the scene roots by their spawned flag, which tells them from
    // characters placed by a test.
    std::vector<AI*> made;
    for (SceneObject* root : engine.sceneRoots())
        if (AI* a = root->getComponent<AI>(); a && a->spawned) made.push_back(a);
    ASSERT_EQ(made.size(), 2u);
    for (AI* a : made) {
        EXPECT_TRUE(a->huntPlayer);
        EXPECT_FALSE(a->walkOnPatrol);
        EXPECT_TRUE(a->orderedMove);  // sent to the player
    }
    run(4);
    // The pool stands at z = -20 and the player at z = 20, so passing -10 takes about 10 m in the
    // player's direction.
    for (AI* a : made) EXPECT_GT(a->object().position().z, -10.f) << "runs at the player";
    // A dead one makes room for the next.
    made[0]->getComponent<DamageReceiver>()->TakeDamage(1000);
    // The count drops at once, without a frame in between; one alive is below the limit of two, so
    // the next spawn succeeds.
    EXPECT_EQ(pool->aliveCount(), 1);
    EXPECT_NE(pool->spawn(), nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(Orders, FollowersAreMovedTogetherAndTriggersSendTheirCharacters) {
    auto companion = [&](const std::string& name, const Vec3& p) {
        return addGuard(name, p, 0, [](AI& a) {
            a.factionNum = 1;
            a.followPlayer = true;
        });
    };
    AI* a = companion("A", Vec3(-2, 0, 0));
    AI* b = companion("B", Vec3(2, 0, 0));
    // Has the companions' faction but doesn't follow, so it shows that following, not faction,
    // decides who is moved.
    AI* idle = addGuard("Idle", Vec3(0, 0, 4), 0, [](AI& g) { g.factionNum = 1; });
    placePlayer(Vec3(0, 0, -3));
    run(1.5f);
    directory->moveFollowers(Vec3(10, 0, 10));
    run(6);
    // A has the longer way, from (-2, 0) to (10, 10), about 15.6 m in 6 s.
    for (AI* f : {a, b}) EXPECT_LT(glm::distance(f->object().position(), Vec3(10, 0, 10)), 2.5f);
    EXPECT_LT(glm::distance(idle->object().position(), Vec3(0, 0, 4)), 0.5f);

    SceneObject* spot = engine.createObject("Spot");
    spot->setPosition(Vec3(-10, 0, 10));
    auto* trigger = engine.createObject("Trigger")->addComponent<NpcMoveTrigger>();
    // The list names the idle character alone; it went nowhere on the first command, so its move
    // now comes from the trigger.
    trigger->npcs = {Ref<SceneObject>(&idle->object())};
    trigger->moveTo = Ref<SceneObject>(spot);
    trigger->Activate();
    EXPECT_FALSE(trigger->enabled());  // once
    run(6);
    EXPECT_LT(glm::distance(idle->object().position(), Vec3(-10, 0, 10)), 2.5f);
}

}  // namespace
}  // namespace heist::test
