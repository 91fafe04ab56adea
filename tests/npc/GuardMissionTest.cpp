// A mission lost to a guard, end to end: the real gameplay scene and town, mission 3 (Glass
// Case); the player walks in at the jewellery store's front door, the patrol there sees him,
// runs at him and shoots until he is down, and the failure screen names the guard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Game.h"
#include "npc/AI.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/playerkit/NpcAttackUnit.h"
#include "platform/playerkit/PlayerController.h"
#include "platform/ui/TextLabel.h"
#include "progress/SavedKeys.h"

namespace heist::test {
namespace {

namespace fs = std::filesystem;

TEST(GuardMission, APatrolThatSeesThePlayerShootsHimDownAndTheFailureSaysWho) {
    const fs::path dir =
        fs::temp_directory_path() / ("heist-npc-mission-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    LogCapture log;
    {
        GameOptions o;
        o.dataDir = dir.string();
        o.scene = "2";
        o.seed = 7;
        o.seeded = true;
        std::string error;
        std::unique_ptr<Engine> engine = createGame(o, error);
        ASSERT_NE(engine, nullptr) << error;
        engine->settings().setInt(keys::SelectedLevel, 3);
        engine->settings().setInt(keys::TotalLevelsUnlocked, 10);
        engine->loadSceneNow(2);
        auto step = [&](double seconds) {
            for (long f = std::lround(seconds * 60); f > 0; --f) engine->step(1.0 / 60);
        };
        step(4);  // past the loading screen
        SceneObject* player = engine->findByName("Player");
        ASSERT_NE(player, nullptr);
        // In at the front door, facing the cases.
        player->setPosition(Vec3(-41.5f, 1.2f, 14.5f));
        player->setRotation(glm::angleAxis(glm::radians(-90.f), Vec3(0, 1, 0)));
        auto* pc = player->getComponent<PlayerController>();
        ASSERT_NE(pc, nullptr);
        pc->hitPoints = 30;  // three hits
        SceneObject* failed = engine->findByPath("Canvas/FailedScreen");
        ASSERT_NE(failed, nullptr);
        for (long f = 0; f < 60 * 60 && !failed->activeInHierarchy(); ++f) engine->step(1.0 / 60);
        ASSERT_TRUE(failed->activeInHierarchy()) << "the mission is still on";
        EXPECT_TRUE(pc->dead);
        EXPECT_TRUE(log.contains("perception: Guard"));
        SceneObject* line = engine->findByPath("Canvas/FailedScreen/SeenBy");
        ASSERT_NE(line, nullptr);
        const std::string text = line->getComponent<TextLabel>()->getText();
        EXPECT_EQ(text.rfind("Seen by Guard ", 0), 0u) << text;
        EXPECT_NE(text.find("off his view"), std::string::npos) << text;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace heist::test
