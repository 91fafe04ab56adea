// Agents on the crowd: reaching destinations, off-mesh agents, stopping, warping.
#include <algorithm>
#include <cmath>

#include "tests/nav/NavTestSupport.h"

namespace heist::test {
namespace {

/// Floor with a 12 m wall across the straight line from (-8, 0, 0) to (8, 0, 0).
struct WallTest : NavTest {
    // The box spans x from -0.5 to 0.5 and z from -6 to 6. It must be added before the build, or
    // the mesh would run straight through it. EXPECT is used because a fatal assertion cannot
    // return from a constructor.
    WallTest() {
        addBox("Wall", Vec3(0, 1, 0), Vec3(1, 2, 12));
        EXPECT_TRUE(nav->buildFromScene());
    }
};

TEST_F(WallTest, AgentWalksAroundTheWallAndStopsWithinTheArrivalRadius) {
    NavAgent* a = addAgent("Guard", Vec3(-8, 0, 0));
    a->setStoppingDistance(0.5f);
    ASSERT_TRUE(a->isOnNavMesh());
    const Vec3 goal(8, 0, 0);
    ASSERT_TRUE(a->setDestination(goal));
    EXPECT_TRUE(a->hasPath());
    float widest = 0;
    bool arrived = runUntil(
        [&] {
            Vec3 p = a->object().position();
            widest = std::max(widest, std::abs(p.z));
            // Checked at each poll, so a cut corner is caught on the way: half the wall's
            // thickness plus another 0.5 m keeps the agent's centre out of |x| < 1 while |z| < 6.
            EXPECT_FALSE(std::abs(p.x) < 0.5f + 0.5f && std::abs(p.z) < 6.f)
                << "inside the wall at " << p.x << "," << p.z;
            return !a->hasPath();
        },
        20);
    ASSERT_TRUE(arrived);
    EXPECT_GT(widest, 6.f);  // went round an end of the wall
    // Arrival drops the path, so the distance reads 0 although the agent stands short of the goal.
    EXPECT_FLOAT_EQ(a->remainingDistance(), 0);
    // It brakes to a stop at the arrival radius and stays there.
    runUntil([] { return false; }, 1);
    Vec3 stop = a->object().position();
    // Height is left out, since the arrival radius is judged here on the floor plane.
    float d = glm::length(Vec3(stop.x - goal.x, 0, stop.z - goal.z));
    EXPECT_LE(d, 0.5f + 0.05f);
    EXPECT_GE(d, 0.3f);  // it did not walk on to the goal itself
    EXPECT_LT(glm::length(a->velocity()), 0.01f);
    // A condition that never holds makes runUntil step for its full time; the tests use it as a
    // plain wait.
    runUntil([] { return false; }, 1);
    EXPECT_LT(glm::length(a->object().position() - stop), 0.01f);
    // It faces roughly where it was going when it stopped (yaw follows the velocity).
    EXPECT_GT(glm::dot(a->object().forward(), Vec3(1, 0, 0)), 0.f);
}

// An agent that avoids nobody walks its path's corners without the crowd: the same way round
// the wall, the same stop at the arrival radius, and back to the crowd (destination kept) when
// it starts avoiding others.
TEST_F(WallTest, AgentWithoutAvoidanceWalksRoundTheWallToo) {
    NavAgent* a = addAgent("Walker", Vec3(-8, 0, 0));
    a->setAvoidanceQuality(0);
    a->setStoppingDistance(0.5f);
    ASSERT_TRUE(a->isOnNavMesh());
    const Vec3 goal(8, 0, 0);
    ASSERT_TRUE(a->setDestination(goal));
    EXPECT_TRUE(a->hasPath());
    // No frame has been stepped yet: without the crowd the path is there as soon as the
    // destination is set, while a crowd agent needs a step to plan.
    EXPECT_FALSE(a->pathPending());
    // Start, at least one turn at the wall's end, and goal.
    EXPECT_GE(a->pathCorners().size(), 3u);
    // The straight line is 16 m, so a path round the wall has to be longer.
    EXPECT_GT(a->remainingDistance(), 16.f);
    float widest = 0, fastest = 0;
    bool arrived = runUntil(
        [&] {
            Vec3 p = a->object().position();
            widest = std::max(widest, std::abs(p.z));
            fastest = std::max(fastest, glm::length(a->velocity()));
            EXPECT_FALSE(std::abs(p.x) < 0.5f + 0.5f && std::abs(p.z) < 6.f)
                << "inside the wall at " << p.x << "," << p.z;
            return !a->hasPath();
        },
        20);
    ASSERT_TRUE(arrived);
    EXPECT_GT(widest, 6.f);
    // The margin only absorbs float rounding; the walker must not exceed its set speed.
    EXPECT_LE(fastest, a->speed() + 1e-3f);
    runUntil([] { return false; }, 1);
    const Vec3 stop = a->object().position();
    const float d = glm::length(Vec3(stop.x - goal.x, 0, stop.z - goal.z));
    EXPECT_LE(d, 0.5f + 0.05f);
    EXPECT_LT(glm::length(a->velocity()), 0.01f);
    EXPECT_GT(glm::dot(a->object().forward(), Vec3(1, 0, 0)), 0.f);

    // Stopped: it keeps its path and stands; switched to avoiding, the crowd takes it on.
    ASSERT_TRUE(a->setDestination(Vec3(-8, 0, 0)));
    // No frame runs between the new destination and the stop, so the agent should still be at the
    // spot where it came to rest.
    a->setStopped(true);
    runUntil([] { return false; }, 1);
    EXPECT_LT(glm::length(a->object().position() - stop), 0.05f);
    EXPECT_TRUE(a->hasPath());
    a->setStopped(false);
    a->setAvoidanceQuality(2);
    // Tested before any step: the destination has to survive the change from path walking to the
    // crowd.
    EXPECT_TRUE(a->hasPath());
    EXPECT_TRUE(runUntil([&] { return !a->hasPath(); }, 20));
    // The stopping distance of 0.5 plus 0.1 of slack, height included this time.
    EXPECT_LT(glm::length(a->object().position() - Vec3(-8, 0, 0)), 0.6f);
}

TEST_F(WallTest, PathAndRemainingDistanceGoRoundTheWall) {
    std::vector<Vec3> corners;
    ASSERT_EQ(nav->findPath(Vec3(-8, 0, 0), Vec3(8, 0, 0), corners), NavPathStatus::Complete);
    ASSERT_GE(corners.size(), 3u);
    float len = 0;
    for (std::size_t i = 1; i < corners.size(); ++i)
        len += glm::length(corners[i] - corners[i - 1]);
    // The shortest way touches a wall end at (0, ±6), giving two legs of sqrt(64 + 36) = 10 m.
    // With 0.5 m of slack the path must exceed 19.5 m.
    EXPECT_GT(len, 2 * std::sqrt(8.f * 8.f + 6.f * 6.f) - 0.5f);

    NavAgent* a = addAgent("Guard", Vec3(-8, 0, 0));
    a->setDestination(Vec3(8, 0, 0));
    engine.step(1.0 / 60);  // the crowd plans the path
    EXPECT_FALSE(a->pathPending());
    // Agent and direct query plan between the same two points, so their lengths should agree.
    EXPECT_NEAR(a->remainingDistance(), len, 0.5f);
    std::vector<Vec3> agentPath = a->pathCorners();
    ASSERT_GE(agentPath.size(), 3u);
    // The corners begin where the agent is now, not where it first set out.
    EXPECT_LT(glm::length(agentPath.front() - a->nextPosition()), 1e-3f);
    EXPECT_LT(glm::length(agentPath.back() - Vec3(8, 0, 0)), 0.3f);
}

TEST_F(NavTest, AgentAwayFromTheMeshIsNotOnItUntilItsObjectIsMovedOnto) {
    ASSERT_TRUE(nav->buildFromScene());
    // One agent is far off to the side of the floor and the other 12 m above it, so both
    // directions of the search for nearby mesh are tried.
    NavAgent* far = addAgent("Lost", Vec3(60, 0, 60));
    NavAgent* high = addAgent("Roof", Vec3(0, 12, 0));
    for (NavAgent* a : {far, high}) {
        EXPECT_FALSE(a->isOnNavMesh());
        EXPECT_FALSE(a->setDestination(Vec3(1, 0, 1)));
        EXPECT_FALSE(a->hasPath());
    }
    runUntil([] { return false; }, 0.5f);
    EXPECT_EQ(far->object().position(), Vec3(60, 0, 60));  // never moved
    // Moving the object is enough: the next step finds mesh beneath it and takes the agent on,
    // with no warp or re-enable.
    far->object().setPosition(Vec3(2, 0, 2));
    engine.step(1.0 / 60);
    EXPECT_TRUE(far->isOnNavMesh());
    EXPECT_TRUE(far->setDestination(Vec3(5, 0, 5)));
}

TEST_F(NavTest, AgentsWaitForTheMeshAndKeepNoStaleIndexWhenItGoes) {
    NavAgent* a = addAgent("Early", Vec3(1, 0, 1));
    EXPECT_FALSE(a->isOnNavMesh());  // no mesh yet
    ASSERT_TRUE(nav->buildFromScene());
    // No step lies between, so building the mesh itself places the agents that were waiting for
    // it.
    EXPECT_TRUE(a->isOnNavMesh());
    // Clearing takes the mesh away from under a placed agent, which must then refuse destinations
    // instead of using its old place in the crowd.
    nav->clear();
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->setDestination(Vec3(3, 0, 3)));
}

TEST_F(NavTest, StoppedAgentHoldsItsPathAndGoesOnWhenReleased) {
    ASSERT_TRUE(nav->buildFromScene());
    NavAgent* a = addAgent("Guard", Vec3(-10, 0, 0));
    a->setDestination(Vec3(10, 0, 0));
    // A second of walking first, so the stop has real motion to brake.
    runUntil([] { return false; }, 1);
    a->setStopped(true);
    runUntil([] { return false; }, 1);  // brakes
    // Taken after the braking second, so the slide to a halt does not count as movement.
    Vec3 held = a->object().position();
    runUntil([] { return false; }, 1);
    EXPECT_LT(glm::length(a->object().position() - held), 0.01f);
    EXPECT_TRUE(a->hasPath());
    a->setStopped(false);
    EXPECT_TRUE(runUntil([&] { return !a->hasPath(); }, 15));
    // No stopping distance was set, so the agent has to come to the goal itself.
    EXPECT_NEAR(a->object().position().x, 10, 0.1f);
}

TEST_F(NavTest, NothingMovesWhileTheTimeScaleIsZero) {
    ASSERT_TRUE(nav->buildFromScene());
    NavAgent* a = addAgent("Guard", Vec3(-10, 0, 0));
    a->setDestination(Vec3(10, 0, 0));
    // One step before the pause gives the agent a planned path, so standing still is due to the
    // time scale alone.
    engine.step(1.0 / 60);
    engine.setTimeScale(0);
    Vec3 p = a->object().position();
    runUntil([] { return false; }, 1);
    // Exact equality on purpose: at scale 0 not even a tiny drift is accepted.
    EXPECT_EQ(a->object().position(), p);
    engine.setTimeScale(1);
    runUntil([] { return false; }, 0.5f);
    // Moving on without a new setDestination shows that the pause kept the path.
    EXPECT_GT(a->object().position().x, p.x + 0.5f);
}

TEST_F(NavTest, WarpAndSwitchingOffAndOnPlaceTheAgentAgain) {
    ASSERT_TRUE(nav->buildFromScene());
    NavAgent* a = addAgent("Guard", Vec3(-10, 0, 0));
    a->setDestination(Vec3(10, 0, 0));
    // The target is 0.3 m above the floor, near enough to be placed on the mesh. A warp also drops
    // the path that was set.
    ASSERT_TRUE(a->warp(Vec3(5, 0.3f, 5)));
    EXPECT_FALSE(a->hasPath());
    EXPECT_NEAR(a->object().position().x, 5, 1e-3f);
    EXPECT_FALSE(a->warp(Vec3(100, 0, 0)));
    // A warp to a place without mesh takes the agent off the mesh rather than leaving it where it
    // was.
    EXPECT_FALSE(a->isOnNavMesh());
    a->object().setPosition(Vec3(-3, 0, -3));
    // Switching off and on places the agent afresh at its object's position, at once and without a
    // step.
    a->setEnabled(false);
    a->setEnabled(true);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_NEAR(a->nextPosition().x, -3, 0.05f);
}

TEST_F(NavTest, CrowdGrowsBeyondItsFirstCapacityAndAgentsKeepTheirDestinations) {
    ASSERT_TRUE(nav->buildFromScene());
    std::vector<NavAgent*> agents;
    // Ten parallel lanes, 2 m apart from z = -9 to z = 9, with each goal straight ahead so that
    // the agents do not have to cross.
    for (int i = 0; i < 10; ++i) {
        agents.push_back(
            addAgent("A" + std::to_string(i), Vec3(-10, 0, -9 + 2.f * static_cast<float>(i))));
        ASSERT_TRUE(agents.back()->isOnNavMesh()) << i;
        // Destinations are set between additions, so agents added early already have one when the
        // crowd has to grow.
        agents.back()->setDestination(Vec3(10, 0, -9 + 2.f * static_cast<float>(i)));
    }
    EXPECT_GE(nav->crowdCapacity(), 10);
    // Growing must not lose the earlier agents' targets.
    for (NavAgent* a : agents) EXPECT_TRUE(a->hasPath());
    EXPECT_TRUE(runUntil(
        [&] {
            // The wait ends only when none of the ten has a path left; a single agent that is
            // stuck fails the test after the time limit.
            return std::none_of(agents.begin(), agents.end(),
                                [](NavAgent* a) { return a->hasPath(); });
        },
        20));
    // One metre of slack before x = 10. This also catches an agent that lost its path without
    // getting there.
    for (NavAgent* a : agents) EXPECT_GT(a->object().position().x, 9.f);
}

}  // namespace
}  // namespace heist::test
