#pragma once
// The gameplay scene on the real content, headless, played the way a player plays it: walks go
// along waypoints at walking speed, so every volume on the way notices them; the use action
// looks from the player's eye at its target; buttons are pressed by script lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/playerkit/PlayerWalker.h"
#include "platform/render/Camera.h"
#include "platform/runner/Script.h"
#include "progress/SavedKeys.h"
#include "tests/interactions/KitPlayer.h"

namespace heist::test {

namespace fs = std::filesystem;

struct TownRun : ::testing::Test {
    fs::path dataDir;
    std::unique_ptr<Engine> engine;
    LogCapture log;
    std::unique_ptr<KitPlayer> kit;  // only while the scene's player carries no kit of its own
    PlayerController* player = nullptr;

    void SetUp() override {
        dataDir = fs::temp_directory_path() /
                  ("heist-town-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
    }
    void TearDown() override {
        engine.reset();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }
    void frame() { engine->step(1.0 / 60); }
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
    /// Walks the player's object through `points` (feet on the ground, y ignored) at 4 m/s. The
    /// routes are laid out for the interactions, not for a body: a player with the kit's walker
    /// has it switched off meanwhile, so the object slides along the route and its capsule trips
    /// every volume on the way.
    void walk(std::initializer_list<Vec2> points) {
        SceneObject& p = player->object();
        PlayerWalker* walker = kit ? nullptr : player->playerWalker();
        if (walker) walker->setEnabled(false);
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
        if (walker) walker->setEnabled(true);
    }
    /// Starts the gameplay scene on a fresh save holding `coins` and mission `mission`, with the
    /// scene's player (given the kit when the scene's own has none) and an eye to look through.
    void start(int mission, int coins) {
        GameOptions o;
        o.dataDir = dataDir.string();
        o.scene = "2";
        o.seed = 3;
        o.seeded = true;
        std::string error;
        engine = createGame(o, error);
        ASSERT_NE(engine, nullptr) << error;
        // The save as the menu leaves it; nothing has run yet, so the scene starts from it.
        engine->settings().setInt(keys::TotalCoinsEarned, coins);
        engine->settings().setInt(keys::SelectedLevel, mission);
        engine->settings().setInt(keys::TotalLevelsUnlocked, mission);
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
    }
    /// Through the loading screen and the objective dialog, into play.
    void dismissObjective() {
        run(3.5);
        ASSERT_TRUE(showing("Canvas/ObjectiveDialog"));
        script("click Canvas/ObjectiveDialog/StartButton");
        run(0.2);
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

}  // namespace heist::test
