// The town of the gameplay scene, as the game loads it: the shipped content, a fresh data
// directory (so the navigation mesh is built from scratch once for the suite), frames at 60 fps.
// Checks that it loads clean, that the places later work attaches to exist, that every
// mission's spawn point stands on the navigation mesh and that each mission's route through
// its places is walkable in good time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"
#include "mission/LevelModel_Handler.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshService.h"
#include "platform/render/FogSettings.h"
#include "platform/scene/SceneLoader.h"

namespace fs = std::filesystem;

namespace heist {
namespace {

constexpr const char* kTown = "Environment/Town/";

class Town : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dataDir_ =
            new fs::path(fs::temp_directory_path() / ("heist-town-" + std::to_string(::getpid())));
        fs::remove_all(*dataDir_);
        GameOptions o;
        o.dataDir = dataDir_->string();
        o.scene = "gameplay";
        o.seed = 3;
        o.seeded = true;
        std::string error;
        engine_ = createGame(o, error).release();
        ASSERT_NE(engine_, nullptr) << error;
        engine_->step(1.0 / 60);
    }
    static void TearDownTestSuite() {
        delete engine_;
        engine_ = nullptr;
        std::error_code ec;
        fs::remove_all(*dataDir_, ec);
        delete dataDir_;
    }
    void SetUp() override { ASSERT_NE(engine_, nullptr); }

    static SceneObject* place(const std::string& path) { return engine_->findByPath(kTown + path); }
    static NavMeshService& nav() { return *engine_->service<NavMeshService>(); }
    static LevelModel_Handler* mission(int index) {
        SceneObject* missions = engine_->findByPath("Missions");
        if (!missions || index >= static_cast<int>(missions->children().size())) return nullptr;
        return missions->children()[static_cast<std::size_t>(index)]
            ->getComponent<LevelModel_Handler>();
    }

    static Engine* engine_;
    static fs::path* dataDir_;
};

Engine* Town::engine_ = nullptr;
fs::path* Town::dataDir_ = nullptr;

float pathLength(const std::vector<Vec3>& corners) {
    float d = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) d += glm::length(corners[i] - corners[i - 1]);
    return d;
}

float horizontal(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

TEST_F(Town, LoadsCleanWithItsNavigationMesh) {
    SceneLoader loader(defaultContentDir());
    EXPECT_EQ(loader.check("templates/town/town.yaml"), std::vector<std::string>{});
    EXPECT_EQ(engine_->faults(), std::vector<std::string>{});
    ASSERT_TRUE(nav().hasNavMesh());
    EXPECT_EQ(nav().lastSource(), NavMeshService::Source::Built);
    EXPECT_NE(engine_->findComponent<FogSettings>(), nullptr);
}

// The objects later work attaches gates, loot, guards, cameras and cars to.
TEST_F(Town, AnchorsExist) {
    const char* anchors[] = {
        "Central/HeistShop/Counter",
        "Central/HeistShop/ShopZone",
        "Central/Bank/FrontDoor",
        "Central/Bank/Vault/Door",
        "Central/Bank/Vault/GoldSpot",
        "Central/Start",
        "WestMarket/ElectronicsShop/FrontDoor",
        "WestMarket/ElectronicsShop/BackDoor",
        "WestMarket/ElectronicsShop/Safe",
        "WestMarket/CornerStore/Counter",
        "WestMarket/CornerStore/Goods",
        "WestMarket/BackAlley/Mouth",
        "Harbour/HarborStreet/ATM1",
        "Harbour/HarborStreet/ATM2",
        "Harbour/HarborStreet/ATM3",
        "Harbour/PawnShop/SellZone",
        "Harbour/Docks/Warehouse/DoorA",
        "Harbour/Docks/Warehouse/Office/Ledger",
        "Harbour/Docks/Warehouse/Camera1",
        "Downtown/JewelleryStore/DisplayCases/Case1",
        "Downtown/JewelleryStore/SightVolume",
        "Downtown/OfficeTower/ExecutiveFloor/Suite/Door",
        "Downtown/OfficeTower/ExecutiveFloor/Suite/Files",
        "Downtown/OfficeTower/ExecutiveFloor/Vent/Entry",
        "Downtown/OfficeTower/ExecutiveFloor/Vent/Exit",
        "Downtown/Gallery/PaintingSpot",
        "Hill/Mansion/Study/Door",
        "Hill/Mansion/Study/Safe",
        "Hill/Villa/GlassGarage/CarSpot",
        "Hill/Garage/DeliveryPoint",
    };
    for (const char* a : anchors) EXPECT_NE(place(a), nullptr) << a;
}

TEST_F(Town, EverySpawnPointStandsOnTheNavigationMesh) {
    for (int m = 0; m < 10; ++m) {
        LevelModel_Handler* model = mission(m);
        ASSERT_NE(model, nullptr) << "mission " << m;
        ASSERT_NE(model->spawnPoint.get(), nullptr) << "mission " << m;
        Vec3 p = model->spawnPoint->position();
        Vec3 onMesh;
        ASSERT_TRUE(nav().samplePosition(p, 1.0f, onMesh)) << "mission " << m;
        EXPECT_LT(horizontal(p, onMesh), 0.3f) << "mission " << m;
    }
}

struct Route {
    int mission;
    std::vector<const char*> stops;  // under Environment/Town, walked in order from the spawn
};

// Each mission from its spawn point through the places it uses. Walked at 4 m/s (a brisk walk;
// the player also runs) the route takes at most two thirds of the mission's countdown, and
// every stop is reached: the path ends next to it, on its floor.
TEST_F(Town, EachMissionsPlacesAreReachableFromItsSpawnPointInTime) {
    const Route routes[] = {
        {0,
         {"Central/HeistShop/ShopZone", "WestMarket/ElectronicsShop/BackDoor",
          "WestMarket/ElectronicsShop/BackRoom", "WestMarket/ElectronicsShop/Safe"}},
        {1,
         {"WestMarket/CornerStore/FrontDoor", "WestMarket/CornerStore/Goods",
          "Harbour/PawnShop/SellZone"}},
        {2,
         {"Harbour/HarborStreet/ATM1", "Harbour/HarborStreet/ATM2", "Harbour/HarborStreet/ATM3"}},
        {3, {"Downtown/JewelleryStore/SightVolume", "Downtown/JewelleryStore/DisplayCases/Case1"}},
        {4, {"Hill/Villa/GlassGarage/CarSpot", "Hill/Garage/DeliveryPoint"}},
        {5, {"Harbour/Docks/Warehouse/DoorA", "Harbour/Docks/Warehouse/Office/Ledger"}},
        {6, {"Central/HeistShop/ShopZone", "Hill/Mansion/Hall", "Hill/Mansion/Study/Safe"}},
        {7,
         {"Central/HeistShop/ShopZone", "Downtown/OfficeTower/Lobby",
          "Downtown/OfficeTower/ExecutiveFloor/Landing",
          "Downtown/OfficeTower/ExecutiveFloor/Suite/Files"}},
        {8, {"Downtown/Gallery/Entrance", "Downtown/Gallery/PaintingSpot"}},
        {9,
         {"Central/HeistShop/ShopZone", "Central/Bank/Lobby", "Central/Bank/TellerSide",
          "Central/Bank/Vault/GoldSpot"}},
    };
    constexpr float kWalk = 4.0f;  // m/s
    for (const Route& r : routes) {
        LevelModel_Handler* model = mission(r.mission);
        ASSERT_NE(model, nullptr);
        Vec3 from = model->spawnPoint->position();
        float total = 0;
        std::vector<Vec3> corners;
        for (const char* stop : r.stops) {
            SceneObject* target = place(stop);
            ASSERT_NE(target, nullptr) << stop;
            Vec3 to = target->position();
            NavPathStatus s = nav().findPath(from, to, corners);
            ASSERT_EQ(s, NavPathStatus::Complete) << "mission " << r.mission << " to " << stop;
            ASSERT_FALSE(corners.empty());
            Vec3 end = corners.back();
            EXPECT_LT(horizontal(end, to), 1.8f) << "mission " << r.mission << " to " << stop;
            EXPECT_LT(std::abs(end.y - to.y), 1.2f) << "mission " << r.mission << " to " << stop;
            total += pathLength(corners);
            from = end;
        }
        RecordProperty("route" + std::to_string(r.mission) + "_m", std::to_string(total));
        EXPECT_LE(total / kWalk, model->timeAloted * 2 / 3)
            << "mission " << r.mission << ": " << total << " m";
    }
}

// Doorways let guards of radius 0.5 through: a path from just outside each door to just inside
// it stays short (it does not go round the building).
TEST_F(Town, DoorwaysAreWideEnoughForGuards) {
    struct Door {
        const char* path;
        Vec3 outward;  // in the place's own frame: from the door to the outside
    };
    const Door doors[] = {
        {"Central/HeistShop/FrontDoor", {0, 0, -1}},
        {"Central/Bank/FrontDoor", {0, 0, -1}},
        {"Central/Bank/Vault/Door", {0, 0, -1}},
        {"WestMarket/ElectronicsShop/FrontDoor", {0, 0, -1}},
        {"WestMarket/ElectronicsShop/BackDoor", {0, 0, 1}},
        {"WestMarket/CornerStore/FrontDoor", {0, 0, -1}},
        {"Harbour/PawnShop/FrontDoor", {0, 0, -1}},
        {"Harbour/Docks/Warehouse/DoorA", {0, 0, -1}},
        {"Harbour/Docks/Warehouse/SideDoor", {1, 0, 0}},
        {"Downtown/JewelleryStore/FrontDoor", {0, 0, -1}},
        {"Downtown/OfficeTower/FrontDoor", {0, 0, -1}},
        {"Downtown/OfficeTower/ExecutiveFloor/Suite/Door", {0, 0, 1}},
        {"Downtown/Gallery/FrontDoor", {0, 0, -1}},
        {"Hill/Mansion/FrontDoor", {0, 0, -1}},
        {"Hill/Mansion/Study/Door", {-1, 0, 0}},
        {"Hill/Villa/FrontDoor", {0, 0, -1}},
        {"Hill/Villa/GlassGarage/Door", {0, 0, -1}},
        {"Hill/Garage/Door", {0, 0, -1}},
    };
    std::vector<Vec3> corners;
    for (const Door& d : doors) {
        SceneObject* door = place(d.path);
        ASSERT_NE(door, nullptr) << d.path;
        Vec3 out = door->rotation() * d.outward;
        Vec3 a = door->position() + out * 1.5f + Vec3(0, 0.2f, 0);
        Vec3 b = door->position() - out * 1.5f + Vec3(0, 0.2f, 0);
        ASSERT_EQ(nav().findPath(a, b, corners), NavPathStatus::Complete) << d.path;
        EXPECT_LT(horizontal(corners.back(), b), 0.5f) << d.path;
        EXPECT_LT(pathLength(corners), 4.5f) << d.path << " is not passable";
    }
}

}  // namespace
}  // namespace heist
