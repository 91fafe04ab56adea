// The missions that end by level interactions, end to end on the real content: mission 0 (the
// tool, the back door, the safe and the way out down the alley) and mission 4 (the stolen car
// driven to the garage).
#include "platform/anim/AnimationPlayer.h"
#include "platform/carkit/CarController.h"
#include "tests/interactions/TownRun.h"

namespace heist::test {
namespace {

TEST_F(TownRun, MissionZeroBuyTheToolOpenTheBackDoorTakeTheCashAndWinOnce) {
    // A new installation after its first menu visit: 500 coins, mission 0.
    start(0, 500);
    dismissObjective();
    EXPECT_NEAR(player->object().position().x, 12, 0.5) << "at the mission's spawn point";

    // The heist shop on the central square: its panel opens in front of the counter.
    walk({{18, -6}, {22.5f, -5.5f}});
    ASSERT_TRUE(showing("Canvas/HeistShop/Shelves"));
    script("click Canvas/HeistShop/Shelves/Tool0/Buy");
    EXPECT_EQ(engine->settings().getInt(keys::TotalCoinsEarned), 0);
    EXPECT_EQ(engine->settings().getInt("Tool0"), 1);
    PlayerWeaponSet* weapons = player->weaponSet();
    ASSERT_NE(weapons, nullptr);
    EXPECT_TRUE(weapons->owns(2));

    // Round the block to the alley behind the electronics shop, and up to its back door.
    walk({{30, -8}, {36, -16}, {60, -16}, {60, -3}, {55.3f, -3}});
    EXPECT_FALSE(showing("Missions/Night Shift/Level/Hud/NeedTool"));
    SceneObject* backDoor = at("Missions/Night Shift/Level/BackDoor");
    ASSERT_NE(backDoor, nullptr);
    EXPECT_EQ(backDoor->tag(), "Usable") << "the gate opened it for use";
    EXPECT_EQ(useAt(Vec3(53.85f, 1.3f, -3)), backDoor);
    EXPECT_EQ(backDoor->getComponent<AnimationPlayer>()->currentClip(), "DoorOpen");
    run(1);

    // Through the door and across the back room to the safe.
    walk({{52.4f, -3}, {51.6f, -6}, {51.5f, -9.8f}});
    SceneObject* safe = at("Missions/Night Shift/Level/Safe");
    EXPECT_EQ(useAt(Vec3(52.47f, 0.7f, -9.8f)), safe);
    EXPECT_EQ(engine->settings().getInt("Item0"), 3) << "three cash bundles";
    EXPECT_EQ(useAt(Vec3(52.47f, 0.7f, -9.8f)), nullptr) << "an emptied safe is no longer used";
    EXPECT_TRUE(showing("Missions/Night Shift/Level/Getaway")) << "the way out opens";

    // Back out to the alley and down it to its south end.
    run(2.5);
    EXPECT_FALSE(showing("Canvas/CompleteScreen")) << "the cash alone does not win";
    walk({{51.6f, -6}, {52.4f, -3}, {55.3f, -3}, {56, -12}, {56, -29.5f}});
    EXPECT_FALSE(showing("Missions/Night Shift/Level/Getaway")) << "it wins once";
    run(2.5);
    EXPECT_TRUE(showing("Canvas/CompleteScreen"));
    EXPECT_EQ(engine->settings().getInt(keys::TotalCoinsEarned), 300) << "mission 0 pays 300";
    EXPECT_EQ(engine->settings().getInt(keys::TotalLevelsUnlocked), 1);
    run(3);
    EXPECT_EQ(engine->settings().getInt(keys::TotalCoinsEarned), 300) << "paid once";
    EXPECT_EQ(engine->settings().getInt("Item0"), 3);
}

/// Steers the car toward `to` (x, z) at a steady throttle; true once within `within` of it.
bool driveToward(TownRun& r, SceneObject& car, Vec2 to, float throttle, float within) {
    Vec3 p = car.position();
    Vec2 d = to - Vec2(p.x, p.z);
    if (glm::length(d) < within) return true;
    Vec3 f = car.forward();
    Vec2 fwd = glm::normalize(Vec2(f.x, f.z));
    Vec3 r3 = glm::cross(f, Vec3(0, 1, 0));  // the driver's right
    Vec2 right = glm::normalize(Vec2(r3.x, r3.z));
    float angle = std::atan2(glm::dot(d, right), glm::dot(d, fwd));
    r.engine->input().setAxis("Horizontal", std::clamp(angle / 0.4f, -1.f, 1.f));
    r.engine->input().setAxis("Vertical", throttle);
    return false;
}

TEST_F(TownRun, MissionFourStealTheCarDriveItToTheGarageAndWinOnce) {
    start(4, 0);
    // The cut-scene first: skip it once the skip button shows, then start.
    for (int f = 0; f < 60 * 12 && !showing("Canvas/SkipButton"); ++f) frame();
    script("click Canvas/SkipButton");
    run(0.2);
    ASSERT_TRUE(showing("Canvas/ObjectiveDialog"));
    script("click Canvas/ObjectiveDialog/StartButton");
    run(0.2);
    SceneObject* car = at("Missions/Hot Wheels/Level/Car");
    ASSERT_NE(car, nullptr);
    const Vec3 parked = car->position();

    // Up to the car in the villa's glass garage: the get-in button and the hint appear.
    walk({{-60, -152}, {-77, -157}, {-79.2f, -162.2f}});
    ASSERT_TRUE(showing("Missions/Hot Wheels/Level/Hud/GetIn"));
    EXPECT_TRUE(showing("Missions/Hot Wheels/Level/Hud/CarHint"));
    script("click Missions/Hot Wheels/Level/Hud/GetIn");
    run(0.2);
    EXPECT_EQ(car->tag(), "Player");
    EXPECT_FALSE(player->object().activeSelf());
    EXPECT_TRUE(showing("Missions/Hot Wheels/Level/CarCamera"));
    EXPECT_EQ(engine->mainCamera(), at("Missions/Hot Wheels/Level/CarCamera"));
    EXPECT_FALSE(showing("Missions/Hot Wheels/Level/Hud/GetOut"));

    // Out of the glass garage, down the hill and into the garage at its foot.
    const Vec2 route[] = {{-77, -150}, {-74, -115}, {-72, -106}, {-72, -97}};
    std::size_t leg = 0;
    bool offered = false;
    for (int f = 0; f < 60 * 60 && leg < std::size(route); ++f) {
        bool last = leg + 1 == std::size(route);
        if (driveToward(*this, *car, route[leg], last ? 0.25f : 0.55f, last ? 1.5f : 4.f)) ++leg;
        frame();
        offered = offered || showing("Missions/Hot Wheels/Level/Hud/GetOut");
    }
    engine->input().setAxis("Vertical", 0);
    engine->input().setAxis("Horizontal", 0);
    ASSERT_EQ(leg, std::size(route)) << "stuck at " << car->position().x << ", "
                                     << car->position().z << " heading for leg " << leg;
    EXPECT_GT(glm::distance(car->position(), parked), 50);
    EXPECT_TRUE(offered) << "the delivery point offers the get-out button";
    EXPECT_EQ(engine->settings().getInt("Item9"), 1) << "the car joins the loot";

    run(2.5);
    EXPECT_TRUE(showing("Canvas/CompleteScreen"));
    EXPECT_EQ(engine->settings().getInt(keys::TotalCoinsEarned), 700) << "mission 4 pays 700";
    run(2);
    EXPECT_EQ(engine->settings().getInt(keys::TotalCoinsEarned), 700) << "paid once";
    EXPECT_EQ(engine->settings().getInt("Item9"), 1);
}

// The shop panels without a pointer: the gamepad's d-pad walks the focus, Submit presses.
TEST_F(TownRun, TheHeistShopWorksWithTheGamepad) {
    start(0, 700);
    dismissObjective();
    walk({{18, -6}, {22.5f, -5.5f}});
    ASSERT_TRUE(showing("Canvas/HeistShop/Shelves"));
    auto press = [this](const char* button) {
        script(std::string("button ") + button + " down");
        frame();
        script(std::string("button ") + button + " up");
        frame();
    };
    press("Down");    // the focus appears on the first buy button
    press("Submit");  // and buys the hacking tool
    EXPECT_EQ(engine->settings().getInt("Tool0"), 1);
    EXPECT_EQ(engine->settings().getInt(keys::TotalCoinsEarned), 200);
    press("Down");
    press("Submit");  // the lock picker is out of reach
    EXPECT_TRUE(showing("Canvas/BuyPopup"));
    EXPECT_EQ(engine->settings().getInt("Tool1"), 0);
    press("Cancel");  // closes the pop-up, not the shop
    EXPECT_FALSE(showing("Canvas/BuyPopup"));
    EXPECT_TRUE(showing("Canvas/HeistShop"));
    press("Cancel");
    EXPECT_FALSE(showing("Canvas/HeistShop"));
}

// The other missions' pieces in the town: each where the player finds it, reacting as it should.
TEST_F(TownRun, MissionOneLootOnTheShelvesAndThePawnShopOpensOnArrival) {
    start(1, 0);
    for (int f = 0; f < 60 * 12 && !showing("Canvas/SkipButton"); ++f) frame();
    script("click Canvas/SkipButton");
    run(0.2);
    script("click Canvas/ObjectiveDialog/StartButton");
    EXPECT_TRUE(showing("Missions/Corner Store/BlackMarket/Guide"));
    walk({{40, 14}, {40, 26}, {47, 26}});
    EXPECT_NE(useAt(Vec3(47, 1.25f, 24.8f)), nullptr);
    walk({{49, 26}});
    EXPECT_NE(useAt(Vec3(49, 1.25f, 24.8f)), nullptr);
    EXPECT_EQ(useAt(Vec3(49, 1.25f, 24.8f)), nullptr) << "taken once";
    run(0.1);
    EXPECT_EQ(engine->settings().getInt("Item1"), 1);
    EXPECT_EQ(engine->settings().getInt("Item4"), 1);
    // To Harbor Street's pawn shop: its panel opens at the counter and sells the watch.
    walk({{36, 36}, {-36, 36}, {-36, 90}, {-54.6f, 90}, {-54.6f, 97}});
    ASSERT_TRUE(showing("Canvas/PawnShop/Goods"));
    EXPECT_FALSE(showing("Missions/Corner Store/BlackMarket/Guide"));
    script("click Canvas/PawnShop/Goods/Loot1/Sell");
    EXPECT_EQ(engine->settings().getInt(keys::TotalCoinsEarned), 100);
}

TEST_F(TownRun, MissionTwoCashMachinesAnswerTheDeviceAndTheCameraRaisesTheAlarm) {
    start(2, 0);
    dismissObjective();
    walk({{12, 104}, {6, 104}});
    EXPECT_TRUE(showing("Missions/Cash Point/Level/Hud/NeedDevice")) << "no device yet";
    EXPECT_EQ(useAt(Vec3(6, 1.25f, 102.6f)), nullptr);
    walk({{6, 108}});
    EXPECT_FALSE(showing("Missions/Cash Point/Level/Hud/NeedDevice"));
    player->weaponSet()->slot(4)->haveWeapon = true;  // the device, as if just bought
    walk({{6, 104}});
    EXPECT_NE(useAt(Vec3(6, 1.25f, 102.6f)), nullptr);
    EXPECT_EQ(engine->settings().getInt("Item0"), 2);
    // The third machine is in the camera's sight.
    EXPECT_FALSE(showing("Missions/Cash Point/Level/AlarmGuards"));
    walk({{0, 104}, {-6, 104}});
    EXPECT_TRUE(showing("Missions/Cash Point/Level/AlarmGuards"));
    EXPECT_TRUE(showing("Missions/Cash Point/Level/SecurityCamera/Red"));
    EXPECT_FALSE(showing("Missions/Cash Point/Level/SecurityCamera/Green"));
    EXPECT_TRUE(log.contains("plays 'alarm'"));
}

TEST_F(TownRun, MissionThreeFourSecondsAtTheCasesFailTheMission) {
    start(3, 0);
    dismissObjective();
    walk({{-40, 11}, {-44, 10.5f}});
    EXPECT_TRUE(showing("Missions/Glass Case/Level/Hud/Watched"));
    run(4.5);
    EXPECT_TRUE(showing("Missions/Glass Case/Level/Seen"));
    run(2.2);
    EXPECT_TRUE(showing("Canvas/FailedScreen"));
}

TEST_F(TownRun, MissionsSixAndNineTheirToolsOpenTheStudyAndTheVault) {
    struct Case {
        int mission, tool;
        const char *level, *door;
        std::initializer_list<Vec2> route;
        Vec3 doorAt;
    };
    const Case cases[] = {
        {6,
         1,
         "Missions/The Mansion/Level",
         "StudyDoor",
         {{72, -150}, {72, -160}, {69.8f, -165}},
         Vec3(68, 6.2f, -165)},
        {9,
         3,
         "Missions/The Vault/Level",
         "VaultDoor",
         {{-8, 0}, {0, 0}, {0, 20}, {0.4f, 22.4f}},
         Vec3(0, 1.3f, 24.3f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        TearDown();
        SetUp();
        start(c.mission, 0);
        engine->settings().setInt("Tool" + std::to_string(c.tool), 1);
        for (int f = 0; f < 60 * 16 && !showing("Canvas/ObjectiveDialog"); ++f) {
            if (showing("Canvas/SkipButton")) script("click Canvas/SkipButton");
            frame();
        }
        script("click Canvas/ObjectiveDialog/StartButton");
        walk(c.route);
        SceneObject* door = at(std::string(c.level) + "/" + c.door);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->tag(), "Usable");
        EXPECT_EQ(useAt(c.doorAt), door);
    }
}

}  // namespace
}  // namespace heist::test
