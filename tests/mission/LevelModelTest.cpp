/*
 * Runs whole mission scenes and checks what the selected mission's model does in them: placing the
 * player, choosing the objective line, opening the black market, adding the car and playing the
 * cut-scene. A test describes the scene with SceneOptions and the saved progress with selecting(),
 * lets MissionRun play for some game time, then reads texts, visibility, settings and the log.
 * Faults in scene text are checked by giving the same generated YAML straight to a SceneLoader.
 * Component types have to be registered before a scene that names them is built, so
 * registerStandIns() comes first in the tests that need markers or an inventory.
 */
#include <gtest/gtest.h>

#include "MissionScene.h"
#include "platform/hudmarker/HudMarker.h"
#include "platform/hudmarker/HudmarkerComponents.h"

namespace heist::test {
namespace {

// A stand-in for the heist inventory.
class StoreInventory : public LootInventory {
public:
    // Adds one to the stored count of this kind, so a test can read the result from the settings:
    // kind 9 ends up under "Item9".
    void CollectItems(int kind) override {
        auto& s = engine().settings();
        s.setInt(keys::indexed(keys::Item, kind), s.getInt(keys::indexed(keys::Item, kind)) + 1);
    }
    static void reflect(TypeBuilder<StoreInventory>& t) {
        t.op("CollectItems", &StoreInventory::CollectItems);
    }
};

void registerStandIns() {
    registerHudmarkerComponents();
    TypeRegistry::global().add<StoreInventory>("StoreInventory");
}

// Returns a function that fills the settings. The tool list is captured by value because the
// function is used after this call has returned. Unlocked is set to 9, the index of the last of
// ten missions, whichever one is selected.
auto selecting(int mission, std::vector<int> tools = {}) {
    return [mission, tools](SettingsStore& s) {
        s.setInt(keys::SelectedLevel, mission);
        s.setInt(keys::TotalLevelsUnlocked, 9);
        for (int t : tools) s.setInt(keys::indexed(keys::Tool, t), 1);
    };
}

TEST(LevelModel, MissionStartPlacesThePlayerAndShowsTheObjectiveLine) {
    MissionRun run({}, selecting(3));
    run.frame();
    run.frame();
    EXPECT_EQ(run.at("Player")->position(), Vec3(301, 2, 3));
    EXPECT_EQ(run.text("Canvas/Secondary"), "M3 line 0");
    EXPECT_EQ(run.controller().returnLevelModelHandler(), run.model(3));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(run.at("Missions/M" + std::to_string(i))->activeSelf(), i == 3);
}

TEST(LevelModel, ToolRecheckShowsLineOneOnlyForTheMissionsOwnTool) {
    struct Case {
        int mission;
        std::vector<int> tools;
        bool lineOne;
    };
    const Case cases[] = {
        {0, {0}, true}, {0, {1, 2, 3}, false}, {6, {1}, true},           {6, {0}, false},
        {9, {3}, true}, {9, {0, 1, 2}, false}, {3, {0, 1, 2, 3}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        MissionRun run({}, selecting(c.mission, c.tools));
        run.run(0.1);
        std::string line = "M" + std::to_string(c.mission) + (c.lineOne ? " line 1" : " line 0");
        EXPECT_EQ(run.text("Canvas/Secondary"), line);
    }
}

TEST(LevelModel, BlackMarketFromMissionOneOnWithItsMarkerOff) {
    registerStandIns();
    SceneOptions o;
    // Missions 0 and 1 sit on either side of the limit, and 9 shows that the rule holds up to the
    // last mission.
    for (int mission : {0, 1, 9}) {
        SCOPED_TRACE(mission);
        MissionRun run(o, selecting(mission));
        SceneObject* market = run.at("Missions/M" + std::to_string(mission) + "/Market");
        // The marker is added before the first frame, so it is already in place under the market
        // when the model starts.
        auto* marker = run.engine.createObject("Marker", market)->addComponent<HudMarker>();
        run.run(0.1);
        EXPECT_EQ(market->activeInHierarchy(), mission > 0);
        EXPECT_EQ(marker->enabled(), mission == 0);
    }
}

// Every mission gets the same Sign and the same reference, relative to its own object. Only the
// selected mission's model runs, so the sign in M2 goes off while the one in M3 stays on.
TEST(LevelModel, TheMarkerNamedByTheModelIsTheOneSwitchedOffAndItsTypeIsChecked) {
    registerStandIns();
    SceneOptions o;
    o.missionExtra = "          - name: Sign\n            components: [{type: HudMarker}]\n";
    for (auto& m : o.missions) m.modelExtra = "            blackMarketMarker: ./Sign\n";
    MissionRun run(o, selecting(2));
    run.run(0.1);
    EXPECT_FALSE(run.at("Missions/M2/Sign")->getComponent<HudMarker>()->enabled());
    EXPECT_TRUE(run.at("Missions/M3/Sign")->getComponent<HudMarker>()->enabled());

    // A marker reference to an object without one is a fault of the scene file.
    o.missionExtra.clear();
    // Spawn does exist in the mission, so the path resolves and the load has to fail on the
    // missing component instead.
    for (auto& m : o.missions) m.modelExtra = "            blackMarketMarker: ./Spawn\n";
    Engine engine;
    SceneLoader loader("/nonexistent");
    SceneObject* holder = engine.createObject("holder");
    EXPECT_FALSE(loader.buildText(gameplayYaml(o), "gameplay.yaml", engine, *holder));
    ASSERT_FALSE(loader.errors().empty());
    EXPECT_NE(loader.errors()[0].find("has no HudMarker component"), std::string::npos)
        << loader.errors()[0];
}

TEST(LevelModel, AddCarAddsTheCarOnlyInMissionFour) {
    registerStandIns();
    for (int mission : {3, 4}) {
        MissionRun run({}, selecting(mission));
        auto* inventory = run.engine.createObject("Inventory")->addComponent<StoreInventory>();
        run.model(mission)->storeInventory = Ref<LootInventory>(inventory);
        run.run(0.1);
        run.model(mission)->AddCar();
        EXPECT_EQ(run.store().getInt("Item9"), mission == 4 ? 1 : 0) << mission;
        // Reading an absent key gives 0 as well, so the check above cannot tell an untouched store
        // from a stored 0. This one makes sure that mission 3 writes no key at all.
        EXPECT_FALSE(run.store().hasKey("Item9") && mission == 3);
    }
}

// The rules by mission index are data: a designer moves them to other missions (or adds an
// eleventh) in the mission's own template.
TEST(LevelModel, RulesByMissionIndexComeFromTheModelsFields) {
    registerStandIns();
    SceneOptions o;
    // Each value turns round what mission 3 does by default: it has no tool of its own, its market
    // is open from mission 1 on, and its AddCar does nothing. The three checks below therefore
    // fail if a field is ignored.
    o.missions[3].modelExtra =
        "            toolRecheckMissions: [3]\n            toolRecheckTools: [2]\n"
        "            carMission: 3\n            blackMarketFromMission: 5\n";
    MissionRun run(o, selecting(3, {2}));
    auto* inventory = run.engine.createObject("Inventory")->addComponent<StoreInventory>();
    run.model(3)->storeInventory = Ref<LootInventory>(inventory);
    SceneObject* market = run.at("Missions/M3/Market");
    run.run(0.1);
    EXPECT_EQ(run.text("Canvas/Secondary"), "M3 line 1");
    EXPECT_FALSE(market->activeSelf()) << "the market opens from mission 5 on here";
    run.model(3)->AddCar();
    EXPECT_EQ(run.store().getInt("Item9"), 1);
}

TEST(LevelModel, TheInventoryIsATypedReferenceTheLoaderChecks) {
    // The first scene here is loaded without a MissionRun before it, so the test registers the
    // component types itself.
    registerEverything();
    registerStandIns();
    {
        SceneOptions o;
        o.missions[4].modelExtra = "            storeInventory: Doors\n";
        Engine engine;
        SceneLoader loader("/nonexistent");
        SceneObject* holder = engine.createObject("holder");
        EXPECT_FALSE(loader.buildText(gameplayYaml(o), "gameplay.yaml", engine, *holder));
        ASSERT_EQ(loader.errors().size(), 1u);
        EXPECT_NE(loader.errors()[0].find("Doors' has no StoreInventory component"),
                  std::string::npos)
            << loader.errors()[0];
    }
    // Without the reference the car mission says what is missing instead of losing the car
    // silently.
    MissionRun run({}, selecting(4));
    run.run(0.1);
    run.model(4)->AddCar();
    EXPECT_TRUE(run.log.contains("AddCar needs storeInventory"));
}

TEST(LevelModel, SecondaryLinesOutsideTheListAreReported) {
    MissionRun run;
    run.run(0.1);
    // The mission has two lines, 0 and 1. An index beyond them must leave the shown text alone and
    // only write to the log.
    run.model(0)->ShowsecondaryObjectives(7);
    EXPECT_EQ(run.text("Canvas/Secondary"), "M0 line 0");
    EXPECT_TRUE(run.log.contains("no secondary objective 7 (it has 2)"));
}

struct CutScene : ::testing::Test {
    // Loading takes the first 2 s and the cut-scene the next 8, so it runs from 2 s to 10 s and
    // its half is at 6 s. The times in both tests below follow from these two numbers.
    SceneOptions withCut() {
        SceneOptions o;
        o.loadingTime = 2;
        o.missions[1].cutScene = 8;
        return o;
    }
};

// Each change is checked about 0.1 s before and after it is due: 1.9 and 2.1 s for the loading
// screen, 5.9 and 6.1 s for the skip button, 9.9 and 10.1 s for the dialog.
TEST_F(CutScene, LoadingThenCutSceneSkipButtonAtHalfThenTheDialog) {
    MissionRun run(withCut(), selecting(1));
    run.run(1.9);
    EXPECT_TRUE(run.showing("Canvas/Loading"));
    EXPECT_FALSE(run.showing("Missions/M1/Cut"));
    run.run(0.2);
    EXPECT_FALSE(run.showing("Canvas/Loading"));
    EXPECT_TRUE(run.showing("Missions/M1/Cut"));
    run.run(3.8);  // 5.9 s: just before half the cut-scene
    EXPECT_FALSE(run.showing("Canvas/Skip"));
    run.run(0.2);
    EXPECT_TRUE(run.showing("Canvas/Skip"));
    run.run(3.8);  // 9.9 s
    EXPECT_FALSE(run.showing("Canvas/Dialog"));
    run.run(0.2);
    EXPECT_TRUE(run.showing("Canvas/Dialog"));
    EXPECT_FALSE(run.showing("Missions/M1/Cut"));
    EXPECT_FALSE(run.showing("Canvas/Skip"));
    run.run(0.5);
    EXPECT_EQ(run.text("Canvas/Dialog/Text"), "Objective 1");
}

TEST_F(CutScene, TheSkipFlagAloneKeepsTheDialogClosedTheHandlerOpensIt) {
    {
        MissionRun run(withCut(), selecting(1));
        // Seven seconds is past the half at 6 s and before the end at 10 s, so the cut-scene is
        // still playing when the skip comes.
        run.run(7);
        run.controller().skipButtonPressed();
        EXPECT_TRUE(run.model(1)->skipCutScene);
        run.run(5);  // past the cut-scene's end
        EXPECT_FALSE(run.showing("Canvas/Dialog"))
            << "a skip flag without the handler opens nothing";
    }

    MissionRun second(withCut(), selecting(1));
    second.run(7);
    // The shared skip button reaches every mission's handler; only the running one acts.
    second.model(4)->skipCutSceneHandler();
    EXPECT_FALSE(second.showing("Canvas/Dialog"));
    second.model(1)->skipCutSceneHandler();
    EXPECT_TRUE(second.showing("Canvas/Dialog"));
    EXPECT_FALSE(second.showing("Missions/M1/Cut"));
    EXPECT_FALSE(second.showing("Canvas/Skip"));
    // The count is taken after the skip has opened the dialog. The next 5 s carry the run past 10
    // s, where the cut-scene would have ended by itself, and the number must not grow.
    int opened = second.log.count("shows Canvas/Dialog");
    second.run(5);
    EXPECT_EQ(second.log.count("shows Canvas/Dialog"), opened)
        << "the cut-scene's end opens nothing more";
}

}  // namespace
}  // namespace heist::test
