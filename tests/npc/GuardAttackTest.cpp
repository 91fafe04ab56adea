// Engagements: spotting, chasing, turning and firing; giving up after 6 s unseen; a guard
// without a navigation mesh; the use command; and the "Seen by" line of a lost mission.
#include "npc/SeenByLine.h"
#include "platform/core/Log.h"
#include "platform/ui/TextLabel.h"
#include "tests/npc/GuardWorld.h"

namespace heist::test {
namespace {

struct Attack : GuardWorld {
    Attack() { buildMesh(); }
};

TEST_F(Attack, PatrollingGuardSpotsChasesShootsAndTheLossNamesHim) {
    WaypointRoute* r = addRoute("Route", {{-8, 0, 0}, {8, 0, 0}});
    AI* g = addGuard("Guard 3", Vec3(-8, 0, -1), 90, [&](AI& a) {
        a.waypointRoute = Ref<WaypointRoute>(r);
        a.walkSpeed = 2;
    });
    g->getComponent<NpcAttackUnit>()->aimSpread = 0;
    g->getComponent<NpcAttackUnit>()->damage = 25;
    bool died = false;
    controller->onDeath.addListener([&] { died = true; });
    SceneObject* failLine = engine.createObject("Failed");
    failLine->setActive(false);
    auto* label = failLine->addComponent<TextLabel>();
    failLine->addComponent<SeenByLine>();

    LogCapture log;
    placePlayer(Vec3(0, 0, 36));  // out of range
    run(3);
    EXPECT_FALSE(g->engaging());
    // The player walks into view, 25 m ahead of the route.
    for (int i = 0; i < 60 && !g->engaging(); ++i) {
        placePlayer(Vec3(0, 0, 36 - i * 0.2f));
        run(0.1f);
    }
    ASSERT_TRUE(g->engaging());
    EXPECT_TRUE(log.contains("perception: Guard 3"));
    EXPECT_TRUE(log.contains("saw Player"));
    // He chases into shooting range, turns, fires until the player is down.
    EXPECT_TRUE(runUntil([&] { return died; }, 30));
    EXPECT_GE(g->getComponent<NpcAttackUnit>()->shotsHit, 4);
    EXPECT_LT(glm::distance(g->object().position(), player->position()), g->shootRange + 1);
    failLine->setActive(true);
    EXPECT_EQ(label->getText().rfind("Seen by Guard 3 at ", 0), 0u) << label->getText();
    EXPECT_NE(label->getText().find(" off his view"), std::string::npos);
}

TEST_F(Attack, FiresOnlyInsideTheHorizontalCone) {
    AI* g = addGuard("Still", Vec3(0, 0, 0), 0, [](AI& a) { a.shootAngle = 3; });
    g->getComponent<NavAgent>()->updatePosition = false;
    auto* unit = g->getComponent<NpcAttackUnit>();
    run(1.5f);
    g->spawnTime = now() - 5;
    // 10 degrees off and the guard cannot turn (turn time 0): never fires.
    placePlayer(Vec3(std::sin(glm::radians(10.f)) * 10, 0, std::cos(glm::radians(10.f)) * 10));
    g->target = Ref<SceneObject>(player);
    g->targetEyeHeight = 0.5f;
    g->turning = true;  // holds off the attack loop's own turn
    run(3);
    EXPECT_TRUE(g->engaging());
    EXPECT_EQ(unit->shotsFired, 0);
    // Straight ahead on a box 2 m up: the height difference does not count.
    addBox("Crate", Vec3(0, 1, 10), Vec3(1, 2, 1));
    placePlayer(Vec3(0, 2, 10));
    run(3);
    EXPECT_GE(unit->shotsFired, 1);
}

TEST_F(Attack, AnEngagementEndsSixSecondsAfterTheLastSight) {
    std::vector<ClipRef> alerts{makeClip("alert", 1)};
    AI* g = addGuard("Searcher", Vec3(0, 0, 0), 0, [&](AI& a) { a.alertSnds = alerts; });
    g->getComponent<NavAgent>()->updatePosition = false;  // cannot walk around the wall
    run(1.5f);
    placePlayer(Vec3(0, 0, 20));
    ASSERT_TRUE(runUntil([&] { return g->engaging(); }, 2));
    EXPECT_TRUE(g->alertTaunt);
    addBox("Wall", Vec3(0, 1.5f, 5), Vec3(8, 3, 0.3f));
    const float hidden = now();
    ASSERT_TRUE(runUntil([&] { return !g->engaging(); }, 9));
    const float gaveUp = now() - hidden;
    EXPECT_GT(gaveUp, 5.5f);
    EXPECT_LT(gaveUp, 7.f);
    EXPECT_EQ(g->target.get(), nullptr);
    EXPECT_FALSE(g->alertTaunt);  // the alert plays again at the next engagement
}

TEST_F(Attack, WithoutANavigationMeshAGuardLogsOnceAndStaysInert) {
    LogCapture log;
    AI* g =
        addGuard("Lost", Vec3(0, 0, 200), 0, [](AI& a) { a.footSteps = {makeClip("s", 0.1f)}; });
    const Quat facing = g->object().rotation();
    placePlayer(Vec3(0, 0, 195));
    run(4);
    EXPECT_EQ(log.count("NPC can't find Navmesh"), 1);
    EXPECT_FALSE(g->engaging());
    EXPECT_EQ(g->object().rotation(), facing);
    EXPECT_FALSE(g->getComponent<NavAgent>()->hasPath());
}

TEST_F(Attack, UseTogglesAFollowingFriendOnceEveryHalfSecondAndHidesAJoke) {
    AI* hostile = addGuard("Hostile", Vec3(5, 0, 0));
    AI* c = addGuard("Companion", Vec3(0, 0, 0), 0, [](AI& a) {
        a.factionNum = 1;
        a.followOnUse = true;
        a.jokeFx = makeClip("joke", 3);
        a.jokeActivate = 3;
    });
    run(1.5f);
    hostile->CommandNPC();
    EXPECT_FALSE(hostile->followPlayer);
    c->CommandNPC();
    EXPECT_TRUE(c->followPlayer);
    c->CommandNPC();  // within 0.5 s: no second toggle, but it counts toward the joke
    EXPECT_TRUE(c->followPlayer);
    EXPECT_EQ(c->jokeCount, 2);
    run(0.1f);
    c->CommandNPC();
    c->CommandNPC();
    EXPECT_EQ(c->jokeCount, 0);  // the fourth rapid use told the joke
    EXPECT_NEAR(c->jokePlaying, now(), 1e-4);
    run(0.6f);
    c->CommandNPC();
    EXPECT_FALSE(c->followPlayer);
    EXPECT_EQ(c->startPosition, c->object().position());
}

TEST_F(Attack, ADeadGuardStopsActingAndItsBodyStays) {
    AI* g = addGuard("Doomed", Vec3(0, 0, 0));
    auto* receiver = g->getComponent<DamageReceiver>();
    receiver->removeBodyAfter = -1;  // as the guard template keeps its bodies
    auto* unit = g->getComponent<NpcAttackUnit>();
    placePlayer(Vec3(0, 0, 10));
    ASSERT_TRUE(runUntil([&] { return unit->shotsFired > 0; }, 4));
    receiver->TakeDamage(1000);
    const int shots = unit->shotsFired;
    const Vec3 where = g->object().position();
    run(10);
    EXPECT_FALSE(g->engaging());
    EXPECT_EQ(unit->shotsFired, shots);
    EXPECT_TRUE(g->object().activeInHierarchy());
    EXPECT_LT(glm::distance(g->object().position(), where), 0.2f);
}

TEST_F(Attack, AHunterRunsStraightAtThePlayer) {
    WaypointRoute* r = addRoute("Route", {{-8, 0, 0}, {8, 0, 0}});
    AI* h = addGuard("Hunter", Vec3(0, 0, -20), 0, [&](AI& a) {
        a.huntPlayer = true;
        a.standWatch = true;
        a.waypointRoute = Ref<WaypointRoute>(r);
        a.factionNum = 1;
    });
    placePlayer(Vec3(0, 0, 25));
    run(4);
    EXPECT_EQ(h->factionNum, 2);
    EXPECT_EQ(h->attackRange, 2048);
    EXPECT_TRUE(h->engaging());
    EXPECT_GT(h->object().position().z, 0.f);
}

}  // namespace
}  // namespace heist::test
