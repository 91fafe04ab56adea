/*
 * Sets up one mission on its first frame, then serves calls during play for secondary lines, the
 * cut-scene, the stolen car and the black market. The mission index is read from the SelectedLevel
 * setting whenever a rule needs it, with 0 as the default. Labels, the skip button and the
 * objective dialog are reached through GameplayScript_Handler::gsh, which is tested at each use,
 * so without a controller those effects are skipped. The cut-scene can end by its timer or by the
 * skip button; both paths go through endCutScene, and the skipCutScene flag links them.
 */
#include "mission/LevelModel_Handler.h"

#include <algorithm>

#include "mission/GameplayScript_Handler.h"
#include "mission/TimerScript.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/hudmarker/HudMarker.h"
#include "progress/SavedKeys.h"

namespace heist {

void LevelModel_Handler::onFirstFrame() {
    GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get();
    if (TimerScript* timer = timerScript.get()) {
        // The countdown starts from timeAloted scaled by the player's difficulty, so the two
        // values can differ.
        timer->setMissionTime(timeAloted);
        if (gsh) timer->timerText = gsh->timerText;
    } else {
        Log::error("LevelModel_Handler on " + object().path() +
                   ": no timerScript; the mission has no countdown");
    }
    // If the controller, player or spawn point is missing, the player stays where the scene put it
    // and nothing is logged.
    if (gsh && gsh->player && spawnPoint) gsh->player->setPosition(spawnPoint->position());
    ShowObjective.invoke();
    toolRecheck();
    ActiveBlackMarket();
}

void LevelModel_Handler::toolRecheck() {
    auto& s = engine().settings();
    int mission = s.getInt(keys::SelectedLevel, 0);
    if (toolRecheckMissions.size() != toolRecheckTools.size())
        Log::error("LevelModel_Handler on " + object().path() +
                   ": toolRecheckMissions and toolRecheckTools differ in length; the extra "
                   "entries are ignored");
    const std::size_t n = std::min(toolRecheckMissions.size(), toolRecheckTools.size());
    for (std::size_t i = 0; i < n; ++i)
        if (mission == toolRecheckMissions[i] &&
            s.getInt(keys::indexed(keys::Tool, toolRecheckTools[i]), 0) == 1) {
            ShowsecondaryObjectives(1);
            return;
        }
}

void LevelModel_Handler::ShowsecondaryObjectives(int temp) {
    // Indexes start at 0: with two lines, 1 is the last one accepted, and 2 is logged and leaves
    // the label as it was.
    if (temp < 0 || static_cast<std::size_t>(temp) >= secondaryObjectives.size()) {
        Log::error("LevelModel_Handler on " + object().path() + ": no secondary objective " +
                   std::to_string(temp) + " (it has " + std::to_string(secondaryObjectives.size()) +
                   ")");
        return;
    }
    GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get();
    if (gsh && gsh->secondaryObjText)
        gsh->secondaryObjText->setText(secondaryObjectives[static_cast<std::size_t>(temp)]);
}

Routine LevelModel_Handler::cutSceneCalled() {
    if (cutScene) cutScene->setActive(true);
    co_await waitGame(cutSceneDuration);
    endCutScene();
    // skipCutSceneHandler does not stop this routine, so it may still wake after cutSceneDuration;
    // the flag then keeps it from asking for the dialog again.
    if (!skipCutScene)
        if (GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get())
            gsh->ObjectiveDialoug();
}

// After a skip this can run twice, once from the button and once when the wait ends, so it must
// stay harmless to repeat.
void LevelModel_Handler::endCutScene() {
    if (cutScene) cutScene->setActive(false);
    if (GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get(); gsh && gsh->skipCutScene)
        gsh->skipCutScene->setActive(false);
}

void LevelModel_Handler::skipCutSceneHandler() {
    if (!running()) return;
    skipCutScene = true;
    endCutScene();
    if (GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get()) gsh->ObjectiveDialoug();
}

void LevelModel_Handler::AddCar() {
    if (engine().settings().getInt(keys::SelectedLevel, 0) != carMission) return;
    LootInventory* inventory = storeInventory.get();
    if (!inventory) {
        Log::error("LevelModel_Handler on " + object().path() +
                   ": AddCar needs storeInventory, the scene's StoreInventory");
        return;
    }
    inventory->CollectItems(carLootKind);
}

void LevelModel_Handler::ActiveBlackMarket() {
    // A threshold, unlike the exact match in AddCar: with the default of 1, mission 0 returns here
    // and mission 4 goes on.
    if (engine().settings().getInt(keys::SelectedLevel, 0) < blackMarketFromMission) return;
    SceneObject* market = blackMarket.get();
    if (!market) {
        Log::error("LevelModel_Handler on " + object().path() + ": no blackMarket object");
        return;
    }
    market->setActive(true);
    // Only the marker component is disabled; the market object stays active, and a market without
    // a marker earns a warning, not an error.
    HudMarker* marker = blackMarketMarker.get();
    if (!marker) marker = market->getComponentInChildren<HudMarker>();
    if (marker)
        marker->setEnabled(false);
    else
        Log::warning("LevelModel_Handler on " + object().path() + ": the black market " +
                     market->path() + " carries no HudMarker to switch off");
}

void LevelModel_Handler::reflect(TypeBuilder<LevelModel_Handler>& t) {
    using L = LevelModel_Handler;
    t.field("primaryObjective", &L::primaryObjective)
        .field("secondaryObjectives", &L::secondaryObjectives)
        .field("containsCutScene", &L::containsCutScene)
        .field("skipCutScene", &L::skipCutScene)
        .field("cutSceneDuration", &L::cutSceneDuration)
        .range(0, 3600)
        .field("timeAloted", &L::timeAloted)
        .range(0, 86400)
        .field("timerScript", &L::timerScript)
        .field("spawnPoint", &L::spawnPoint)
        .field("blackMarket", &L::blackMarket)
        .field("blackMarketMarker", &L::blackMarketMarker)
        .field("cutScene", &L::cutScene)
        .field("ShowObjective", &L::ShowObjective)
        .field("storeInventory", &L::storeInventory)
        .field("toolRecheckMissions", &L::toolRecheckMissions)
        .field("toolRecheckTools", &L::toolRecheckTools)
        .field("carMission", &L::carMission)
        .field("carLootKind", &L::carLootKind)
        .field("blackMarketFromMission", &L::blackMarketFromMission)
        .op("ShowsecondaryObjectives", &L::ShowsecondaryObjectives)
        .op("skipCutSceneHandler", &L::skipCutSceneHandler)
        .op("AddCar", &L::AddCar)
        .op("ActiveBlackMarket", &L::ActiveBlackMarket);
}

}  // namespace heist
