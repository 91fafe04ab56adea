#pragma once
// LevelModel_Handler: one mission's data and the rules that depend on the mission index. It
// sits on the mission object, which the mission controller activates; on the mission's first
// frame it arms the countdown, places the player, raises ShowObjective and applies the tool
// re-check and the black-market rule.
#include <string>
#include <vector>

#include "platform/core/EventHook.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class TimerScript;
class HudMarker;

/// What the level model needs of the heist inventory: the loot counts the stolen car joins.
/// The inventory lives above the mission flow in the build (it reports results to the mission
/// controller), so the mission flow names only this interface and the inventory implements it.
class LootInventory : public ScriptComponent {
public:
    /// Adds one unit of loot kind `item` (0 to 9; other values change nothing).
    virtual void CollectItems(int item) = 0;
};

class LevelModel_Handler : public ScriptComponent {
public:
    /// Text of the objective dialog.
    std::string primaryObjective;
    /// Lines for the controller's secondary objective label, chosen by index.
    std::vector<std::string> secondaryObjectives;
    bool containsCutScene = false;
    /// Set when the player skips the cut-scene; the cut-scene's end then opens nothing.
    bool skipCutScene = false;
    /// Length of the cut-scene, game seconds.
    float cutSceneDuration = 0;
    /// Time allowed for the mission, game seconds; the countdown's start value.
    float timeAloted = 0;
    Ref<TimerScript> timerScript;
    /// Where the player starts; only its world position is used.
    Ref<SceneObject> spawnPoint;
    /// The mission's black market, inactive in the scene; switched on from mission 1 on.
    Ref<SceneObject> blackMarket;
    /// The black market's navigation marker, switched off when the market opens (the first
    /// HudMarker on blackMarket or below it when unset). The scene loader checks the type.
    Ref<HudMarker> blackMarketMarker;
    /// What the cut-scene shows (optional): shown while it plays, hidden at its end or skip.
    Ref<SceneObject> cutScene;
    /// Raised once when the mission starts.
    EventHook ShowObjective;
    /// The scene's heist inventory, which AddCar adds the stolen car to. Needed in the car
    /// mission only; the scene loader checks that the object carries a StoreInventory.
    Ref<LootInventory> storeInventory;

    // ---- Rules by mission index (the values of "SelectedLevel") ----
    /// Tool re-check: when mission toolRecheckMissions[i] is played and tool
    /// toolRecheckTools[i] ("Tool" + i) is owned, secondary line 1 shows at once. The two
    /// lists pair up entry by entry.
    std::vector<int> toolRecheckMissions{0, 6, 9};
    std::vector<int> toolRecheckTools{0, 1, 3};
    /// The mission whose AddCar adds the stolen car to the heist inventory.
    int carMission = 4;
    /// Loot kind of the stolen car.
    int carLootKind = 9;
    /// The black market opens from this mission on.
    int blackMarketFromMission = 1;

    /// Mission start, in order: countdown armed, player placed, ShowObjective, tool re-check,
    /// black-market rule.
    void onFirstFrame() override;

    /// Writes secondary line `temp` into the controller's secondary label.
    void ShowsecondaryObjectives(int temp);
    /// The cut-scene: waits its length in game time, then opens the objective dialog unless
    /// skipped. The controller starts it on itself.
    Routine cutSceneCalled();
    /// The skip button: marks the skip and opens the objective dialog. Only the running
    /// mission takes it (the one skip button serves every mission).
    void skipCutSceneHandler();
    /// In the car mission, adds the stolen car (loot kind carLootKind) to the heist inventory.
    void AddCar();
    /// From blackMarketFromMission on: activates the black market with its navigation marker
    /// off.
    void ActiveBlackMarket();

    static void reflect(TypeBuilder<LevelModel_Handler>& t);

private:
    void toolRecheck();
    void endCutScene();
};

}  // namespace heist
