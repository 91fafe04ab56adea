// Patrol and watch: route order, patrol-once, posts, the busy gate, ordered moves, the
// engagement range after a hit, and a companion's follow distances.
#include <vector>

#include "tests/npc/GuardWorld.h"

namespace heist::test {
namespace {

// Puts guards on routes or posts, lets the engine run and checks their position, waypoint or
// speed. The player starts far off in a corner so that no engagement disturbs the walk; tests that
// need him bring him closer. Routes, speeds and factions are set in the function passed to
// addGuard, while orders and hits come after the guard has had a moment to run. walkedOrder steps
// the engine itself and turns the guard's current waypoint into a list of indices.
struct Patrol : GuardWorld {
    Patrol() {
        buildMesh();
        placePlayer(Vec3(35, 0, 35));  // far from everything
    }
    /// Indices of the waypoints the guard heads for, in order, over `seconds`.
    std::vector<int> walkedOrder(AI& g, WaypointRoute& r, float seconds) {
        std::vector<int> order;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine.step(1.0 / 60);
            const int idx = r.indexOf(g.curWayPoint.get());
            // A negative index, for a waypoint not on the route, is skipped, and only changes are
            // recorded: frames with 0, 0, 1, 1, 2 give 0, 1, 2.
            if (idx >= 0 && (order.empty() || order.back() != idx)) order.push_back(idx);
        }
        return order;
    }
};

TEST_F(Patrol, RoutesAreWalkedBackAndForth) {
    // At either end the route turns round without naming the end twice: after 2 comes 1, and after
    // 0 comes 1 again.
    struct Case {
        std::vector<Vec3> points;
        std::vector<int> order;
    } cases[] = {
        {{{-6, 0, 0}, {0, 0, 0}, {6, 0, 0}}, {0, 1, 2, 1, 0, 1}},
        {{{-6, 0, 4}, {6, 0, 4}}, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        WaypointRoute* r = addRoute("Route", c.points);
        AI* g = addGuard("Walker", c.points[0] + Vec3(0, 0, -6), 0, [&](AI& a) {
            a.waypointRoute = Ref<WaypointRoute>(r);
            a.walkSpeed = 4;
        });
        std::vector<int> order = walkedOrder(*g, *r, 22);
        // 22 s may be enough for more legs than expected, so the extra ones are cut off. A walk
        // that is too short still fails, because the lengths differ.
        order.resize(std::min(order.size(), c.order.size()));
        EXPECT_EQ(order, c.order);
        // The guard refers to the route, so it goes first; the short run lets the engine move on
        // before the next case adds its own pair.
        engine.destroy(&g->object());
        engine.destroy(&r->object());
        run(0.05f);
    }
}

TEST_F(Patrol, PatrolOnceEndsInAWatchAtTheLastWaypoint) {
    WaypointRoute* r = addRoute("Route", {{-6, 0, 0}, {0, 0, 0}, {6, 0, 0}});
    AI* g = addGuard("Once", Vec3(-6, 0, -1), 0, [&](AI& a) {
        a.waypointRoute = Ref<WaypointRoute>(r);
        a.patrolOnce = true;
        a.walkSpeed = 4;
    });
    // The route is 12 m long, about 3 s at speed 4, so most of the time is spent at the end.
    run(12);
    const Vec3 last = r->at(2)->position();
    EXPECT_LT(glm::distance(g->object().position(), last), 2.5f);
    // The post has moved to the last waypoint; a watching guard returns to startPosition, so it
    // won't go back to where it spawned.
    EXPECT_EQ(g->startPosition, last);
    const Vec3 held = g->object().position();
    run(6);
    EXPECT_LT(glm::distance(g->object().position(), held), 0.3f);
}

TEST_F(Patrol, OneWaypointOrAHoleMakesAPost) {
    WaypointRoute* single = addRoute("Single", {{5, 0, 5}});
    AI* a = addGuard("Single", Vec3(0, 0, 0), 0, [&](AI& g) {
        g.waypointRoute = Ref<WaypointRoute>(single);
        g.walkSpeed = 4;
    });
    WaypointRoute* holed = addRoute("Holed", {{-5, 0, -5}});
    // The route now has two entries, the first of them empty. The guard keeps its own place and
    // doesn't walk to the valid second waypoint.
    holed->waypoints.insert(holed->waypoints.begin(), Ref<SceneObject>());
    AI* b = addGuard("Holed", Vec3(-10, 0, 0), 0,
                     [&](AI& g) { g.waypointRoute = Ref<WaypointRoute>(holed); });
    run(8);
    EXPECT_LT(glm::distance(a->object().position(), Vec3(5, 0, 5)), 2.5f);
    // With a single waypoint, that waypoint becomes the post and the guard walks there.
    EXPECT_EQ(a->startPosition, Vec3(5, 0, 5));
    EXPECT_LT(glm::distance(b->object().position(), Vec3(-10, 0, 0)), 0.3f);
}

TEST_F(Patrol, AWatchingGuardReturnsToItsPostButNotWhileBusyAfterAShot) {
    AI* g = addGuard("Post", Vec3(0, 0, 0));
    run(1);
    NavAgent* agent = g->getComponent<NavAgent>();
    // Warping puts the guard 6 m from its post without giving it a path, so any path seen later is
    // its own decision to return.
    ASSERT_TRUE(agent->warp(Vec3(6, 0, 0)));
    g->attackTime = now() + 2;  // as a shot leaves it
    // Stays short of the 2 s set in attackTime, so the guard is still busy and must not have set
    // off.
    run(1.8f);
    EXPECT_FALSE(agent->hasPath());
    EXPECT_GT(glm::distance(g->object().position(), Vec3(0, 0, 0)), 5.5f);
    run(8);
    EXPECT_LT(glm::distance(g->object().position(), Vec3(0, 0, 0)), 2.5f);
}

TEST_F(Patrol, OrderedMovesMoveAPostButNotAPatrol) {
    WaypointRoute* r = addRoute("Route", {{-6, 0, 6}, {6, 0, 6}});
    AI* patrol = addGuard("Patrol", Vec3(-6, 0, 5), 0, [&](AI& a) {
        a.waypointRoute = Ref<WaypointRoute>(r);
        a.walkSpeed = 4;
    });
    AI* watch = addGuard("Watch", Vec3(0, 0, -6));
    run(1);
    patrol->GoToPosition(Vec3(0, 0, -20), false);
    watch->GoToPosition(Vec3(10, 0, -6), false);
    run(10);
    // The route runs along z = 6, so a guard between 4 and 8 is still on it and not on its way to
    // z = -20.
    EXPECT_LT(patrol->object().position().z, 8.f);
    EXPECT_GT(patrol->object().position().z, 4.f);
    EXPECT_LT(glm::distance(watch->object().position(), Vec3(10, 0, -6)), 2.5f);
    // A run order ends a patrol: it holds the ordered spot.
    patrol->GoToPosition(Vec3(0, 0, -20), true);
    run(8);
    EXPECT_LT(glm::distance(patrol->object().position(), Vec3(0, 0, -20)), 2.5f);
    // More time at the spot shows that the patrol isn't taken up again.
    run(3);
    EXPECT_LT(glm::distance(patrol->object().position(), Vec3(0, 0, -20)), 2.5f);
}

TEST_F(Patrol, AHitWidensTheEngagementRangeSixfoldForSixSeconds) {
    AI* g = addGuard("Hurt", Vec3(0, 0, 0));
    run(1.5f);
    placePlayer(Vec3(0, 0, 38));  // beyond 30, well inside 180
    run(1);
    EXPECT_FALSE(g->engaging());
    EXPECT_EQ(g->attackRangeAmt, 30);
    // One point is enough: the hit matters, not the amount of damage.
    g->getComponent<DamageReceiver>()->TakeDamage(1);
    run(0.8f);
    // 30 times 6 is 180, which now takes in the player at 38 m.
    EXPECT_EQ(g->attackRangeAmt, 180);
    EXPECT_TRUE(g->engaging());
}

TEST_F(Patrol, CompanionFollowDistances) {
    AI* c = addGuard("Companion", Vec3(0, 0, 0), 0, [](AI& a) {
        a.factionNum = 1;
        a.followPlayer = true;
        a.walkSpeed = 1.5f;
    });
    // Held in place so that the distances stay as set.
    c->getComponent<NavAgent>()->updatePosition = false;
    run(1.5f);
    // At 2 m the companion stands, at 8 m it runs; 4 m lies between the two and calls for walking.
    placePlayer(Vec3(0, 0, 2));
    run(0.7f);
    EXPECT_EQ(c->speedAmt, 0);
    placePlayer(Vec3(0, 0, 8));
    run(0.7f);
    EXPECT_EQ(c->speedAmt, c->runSpeed);
    placePlayer(Vec3(0, 0, 4));
    run(1);
    EXPECT_EQ(c->speedAmt, c->runSpeed);  // keeps running for 2 s after it last needed to
    // By now 2.8 s have passed since the player came back to 4 m, more than the 2 s for which
    // running is kept up.
    run(1.8f);
    EXPECT_EQ(c->speedAmt, c->walkSpeed);
}

}  // namespace
}  // namespace heist::test
