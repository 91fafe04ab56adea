// The bot's routes over a navigation mesh built without the doors (as the town's is): a closed
// door is walked around, an open one through; a watched place is walked around when a way
// round exists and crossed when none does.
#include <gtest/gtest.h>

#include "interactions/CarEyeSight.h"
#include "interactions/Doors.h"
#include "tests/nav/NavTestSupport.h"
#include "tools/bot/BotMap.h"
#include "tools/bot/BotNav.h"

namespace heist::test {
namespace {

// A 30 m floor split by a wall along x = 0 with two openings: a doorway at z = 0 (its door
// added after the mesh is built) and a gap further along at z = 10.
struct Routes : NavTest {
    Routes() {
        addBox("WallSouth", Vec3(0, 1.5f, -8), Vec3(0.4f, 3, 14));  // z -15 .. -1
        addBox("WallMiddle", Vec3(0, 1.5f, 5), Vec3(0.4f, 3, 8));   // z 1 .. 9
        addBox("WallNorth", Vec3(0, 1.5f, 13), Vec3(0.4f, 3, 4));   // z 11 .. 15
        EXPECT_TRUE(nav->buildFromScene());
        SceneObject* doorObj = engine.createObject("Door");
        door = doorObj->addComponent<UseDoor>();
        doorObj->addComponent<NavMeshModifier>()->ignore = true;  // the mesh never knows it
        SceneObject* leaf = engine.createObject("Leaf", doorObj);
        leaf->setPosition(Vec3(0, 1.2f, 0));
        leaf->addComponent<BoxCollider>()->setSize(Vec3(0.1f, 2.4f, 2));
        engine.step(1.0 / 60);
    }
    BotRoute route(BotMap& map) {
        map.survey(engine);
        return bot.route(Vec3(-5, 0, 0), Vec3(5, 0, 0), &map);
    }
    /// The route's farthest reach from the straight line z = 0.
    static float detour(const BotRoute& r) {
        float z = 0;
        for (const Vec3& p : r.points) z = std::max(z, std::abs(p.z));
        return z;
    }
    UseDoor* door = nullptr;
    BotNav bot{engine};
};

TEST_F(Routes, AClosedDoorIsWalkedAroundAndAnOpenOneThrough) {
    BotMap map;
    BotRoute closed = route(map);
    ASSERT_TRUE(closed.complete);
    EXPECT_GT(detour(closed), 9) << "round by the gap at z = 10";
    EXPECT_GT(closed.length, 20);

    door->opened = true;
    BotRoute open = route(map);
    ASSERT_TRUE(open.complete);
    EXPECT_LT(detour(open), 1);
    EXPECT_NEAR(open.length, 10, 0.5f);
    EXPECT_LT(open.cost, closed.cost);
}

TEST_F(Routes, AWatchedPlaceIsWalkedAroundWhereItCanBe) {
    door->opened = true;
    BotMap plain;
    const float unwatched = route(plain).cost;
    SceneObject* sight = engine.createObject("Sight");
    sight->setPosition(Vec3(0, 1.5f, 0));
    auto* box = sight->addComponent<BoxCollider>();
    box->setSize(Vec3(3, 3, 3));
    box->setTrigger(true);
    sight->addComponent<CarEyeSight>()->tagName = "Player";
    engine.step(1.0 / 60);

    BotMap map;
    BotRoute r = route(map);
    ASSERT_TRUE(r.complete);
    EXPECT_GT(detour(r), 9) << "the gap at z = 10 keeps out of the sight volume";
    ASSERT_EQ(map.zones().size(), 1u);

    // With the gap walled up the only way is through the watched doorway: it is taken.
    addBox("GapFill", Vec3(0, 1.5f, 10), Vec3(0.4f, 3, 2));
    engine.step(1.0 / 60);
    ASSERT_TRUE(nav->buildFromScene());
    BotRoute through = route(map);
    ASSERT_TRUE(through.complete);
    EXPECT_LT(detour(through), 1);
    EXPECT_GT(through.cost, unwatched + 3 * 40) << "a metre in view weighs as 40 more";
}

}  // namespace
}  // namespace heist::test
