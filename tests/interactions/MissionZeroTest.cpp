// Mission 0 end to end on the real content, headless, the way a player plays it: buy the
// hacking tool at the heist shop by its button, walk to the electronics shop's back door, open
// it with the use action, take the safe's cash, and the mission succeeds with its reward paid
// once. The walks go along waypoints at walking speed so every volume on the way notices them;
// the use action looks from the player's eye at the target.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Game.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/runner/Script.h"
#include "progress/SavedKeys.h"
#include "tests/interactions/KitPlayer.h"

namespace fs = std::filesystem;

namespace heist::test {
namespace {

struct MissionZero : ::testing::Test {
    fs::path dataDir;
    std::unique_ptr<Engine> engine;
    LogCapture log;
    std::unique_ptr<KitPlayer> kit;  // only while the scene's player carries no kit of its own
    PlayerController* player = nullptr;

    void SetUp() override {
        dataDir = fs::temp_directory_path() / ("heist-mission0-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
    }
    void TearDown() override {
        engine.reset();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }
    void frame() {
        engine->step(1.0 / 60);
    }
    void run(double seconds) {
        for (long f = std::lround(seconds * 60); f > 0; --f) frame();
    }
    /// One script line, run as --script runs it.
    void script(const std::string& line) {
        std::string error;
        auto s = Script::parse("0 " + line + "\n", "mission0.script", error);
        ASSERT_TRUE(s) << error;
        s->runDue(*engine, 0);
    }
    SceneObject* at(std::string_view path) { return engine->findByPath(path); }
    bool showing(std::string_view path) {
        SceneObject* o = at(path);
        return o && o->activeInHierarchy();
    }
    /// Walks the player's object through `points` (feet on the ground, y ignored) at 4 m/s.
    void walk(std::initializer_list<Vec2> points) {
        SceneObject& p = player->object();
        const float height = p.position().y;
        for (Vec2 to : points) {
            for (int guard = 0; guard < 60 * 60; ++guard) {
                Vec3 pos = p.position();
                Vec2 d = to - Vec2(pos.x, pos.z);
                float len = glm::length(d);
                if (len < 0.05f) break;
                Vec2 next = Vec2(pos.x, pos.z) + d * std::min(1.f, (4.f / 60) / len);
                p.setPosition(Vec3(next.x, height, next.y));
                frame();
            }
        }
    }
    /// The use action with the player's eye turned to `target`.
    SceneObject* useAt(Vec3 target) {
        SceneObject* cam = engine->mainCamera();
        EXPECT_NE(cam, nullptr);
        if (!cam) return nullptr;
        Vec3 eye = player->object().position() + Vec3(0, 0.6f, 0);
        cam->setPosition(eye);
        cam->setRotation(glm::quatLookAtLH(glm::normalize(target - eye), Vec3(0, 1, 0)));
        return player->UseAction();
    }
};

TEST_F(MissionZero, BuyTheToolOpenTheBackDoorTakeTheCashAndWinOnce) {
    GameOptions o;
    o.dataDir = dataDir.string();
    o.scene = "2";
    o.seed = 3;
    o.seeded = true;
    std::string error;
    engine = createGame(o, error);
    ASSERT_NE(engine, nullptr) << error;
    // The state of a new installation after its first menu visit: 500 coins, mission 0.
    script("set TotalCoinsEarned int 500");
    SceneObject* playerObj = at("Player");
    ASSERT_NE(playerObj, nullptr);
    player = playerObj->getComponent<PlayerController>();
    if (!player) {
        kit = std::make_unique<KitPlayer>(*engine, playerObj);
        player = kit->controller;
    }
    if (!engine->mainCamera()) {
        SceneObject* cam = engine->createObject("Test Eye");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
    }
    run(3.5);
    ASSERT_TRUE(showing("Canvas/ObjectiveDialog"));
    script("click Canvas/ObjectiveDialog/StartButton");
    run(0.2);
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

    run(2.5);
    EXPECT_TRUE(showing("Canvas/CompleteScreen"));
    EXPECT_EQ(engine->settings().getInt(keys::TotalCoinsEarned), 300) << "mission 0 pays 300";
    EXPECT_EQ(engine->settings().getInt(keys::TotalLevelsUnlocked), 1);
    run(3);
    EXPECT_EQ(engine->settings().getInt(keys::TotalCoinsEarned), 300) << "paid once";
    EXPECT_EQ(engine->settings().getInt("Item0"), 3);
}

}  // namespace
}  // namespace heist::test
