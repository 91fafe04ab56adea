/*
 * Drives a mission from scene start to its result screen. The first frame reads the chosen mission
 * from the settings, activates it and runs the loading screen, which leads to the objective dialog
 * or a cut scene. The first result reported is shown after a delay, and a success also pays the
 * reward and may unlock the next mission. The button handlers pause, resume, reload or leave the
 * scene. Pausing and the result screens stop game time by setting the time scale to 0, so each way
 * back into play sets it to 1.
 */
#include "mission/GameplayScript_Handler.h"

#include "ads/AdsManager_QT.h"
#include "analytics/analytics.h"
#include "frontend/SoundManager.h"
#include "mission/LevelModel_Handler.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/ui/LoadPercent.h"
#include "progress/SavedKeys.h"
#include "progress/StoreScriptHandler.h"

namespace heist {

namespace {
// An unset reference is skipped without a report, so every screen shown through this helper is
// optional.
void show(const Ref<SceneObject>& o, bool on) {
    if (SceneObject* p = o.get()) p->setActive(on);
}
}  // namespace

void GameplayScript_Handler::onCreate() {
    show(environment, true);
    // A scene left from a pause or result screen may have stopped time; this starts the new one at
    // normal speed.
    engine().setTimeScale(1);
    if (!gsh) gsh = Ref<GameplayScript_Handler>(this);
}

void GameplayScript_Handler::onFirstFrame() {
    auto& s = engine().settings();
    selectedLevel = s.getInt(keys::SelectedLevel, 0);
    unlockedLevel = s.getInt(keys::TotalLevelsUnlocked, 0);
    if (SoundManager* sound = SoundManager::_SoundManager.get())
        sound->playGameplaySounds(kMusicVolume);
    // Written only when the stored value is 0 or absent; any other value is kept.
    if (s.getInt(keys::ComingFromGP, 0) == 0) s.setInt(keys::ComingFromGP, 1);
    // The mission must be spawned before the loading routine starts, because that routine reads
    // currentLevelModel to choose between cut scene and dialog.
    spawnLevel(selectedLevel);
    startRoutine(loadingScreenRoutine(), "loading");
}

void GameplayScript_Handler::spawnLevel(int index) {
    // The index comes from the settings, so it is checked against the list: with 5 entries, 0 to 4
    // are accepted and 5 is logged and dropped. currentLevelModel then stays unset, and the code
    // that uses it tests for that.
    if (index < 0 || static_cast<std::size_t>(index) >= Levels.size() ||
        !Levels[static_cast<std::size_t>(index)]) {
        Log::error("GameplayScript_Handler on " + object().path() + ": no mission " +
                   std::to_string(index) + " in Levels (it has " + std::to_string(Levels.size()) +
                   ")");
        return;
    }
    SceneObject& mission = *Levels[static_cast<std::size_t>(index)];
    mission.setActive(true);
    currentLevelModel = Ref<LevelModel_Handler>(mission.getComponent<LevelModel_Handler>());
    if (!currentLevelModel)
        Log::error("GameplayScript_Handler: mission " + mission.path() +
                   " has no LevelModel_Handler");
}

LevelModel_Handler* GameplayScript_Handler::returnLevelModelHandler() const {
    return currentLevelModel.get();
}

Routine GameplayScript_Handler::loadingScreenRoutine() {
    show(loadingScreen, true);
    co_await waitGame(loadingScreenDisplayTime);
    show(loadingScreen, false);
    LevelModel_Handler* model = currentLevelModel.get();
    // Without a model or a cut scene the objective dialog opens straight away. On the cut-scene
    // path this routine does not open it.
    if (!model || !model->containsCutScene) {
        ObjectiveDialoug();
        co_return;
    }
    // Worked out before the wait, so the model is not touched after it. A cutSceneDuration of 8
    // brings up the skip button after 4.
    double half = model->cutSceneDuration / 2.0;
    startRoutine(model->cutSceneCalled(), "cutScene");
    co_await waitGame(half);
    show(skipCutScene, true);
}

void GameplayScript_Handler::ObjectiveDialoug() {
    // The dialog opens once per scene; later calls, including those bound in the scene, do
    // nothing.
    if (primaryObjectives) return;
    primaryObjectives = true;
    show(objDialoug, true);
    // Written after the activation: the dialog's typing reads the label on its first frame.
    if (LevelModel_Handler* model = currentLevelModel.get(); model && objText)
        objText->setText(model->primaryObjective);
}

void GameplayScript_Handler::levelFail_CompleteStatusEvent(bool temp) {
    if (resultReported_) {
        Log::warning(
            std::string("GameplayScript_Handler: the mission already has a result; a later ") +
            (temp ? "success" : "failure") + " report is ignored");
        return;
    }
    // Set before the delayed routine starts, so a second report during the delay is refused. A
    // failure arriving just after a success cannot change the outcome or cause a second payment.
    resultReported_ = true;
    if (!temp)
        if (analytics* a = analytics::live("lvl_fail")) a->lvl_fail();
    startRoutine(resultRoutine(temp), "result");
}

Routine GameplayScript_Handler::resultRoutine(bool success) {
    co_await waitGame(kResultDelay);
    if (success)
        levelCompleteDialoug();
    else
        levelFailedDialoug();
}

void GameplayScript_Handler::levelCompleteDialoug() {
    if (analytics* a = analytics::live("lvl_win")) a->lvl_win();
    show(completeScreen, true);
    show(RateUsButton, true);
    auto& s = engine().settings();
    // The index of the last mission, beyond which nothing is unlocked.
    const int last = static_cast<int>(Levels.size()) - 1;
    int unlocked = s.getInt(keys::TotalLevelsUnlocked, 0);
    // Only winning the newest unlocked mission opens another. With 5 missions, winning 2 while 2
    // is the highest unlocked stores 3; replaying 1 changes nothing, and neither does winning 4 at
    // the end.
    if (s.getInt(keys::SelectedLevel, 0) == unlocked && unlocked < last) {
        s.setInt(keys::TotalLevelsUnlocked, unlocked + 1);
        unlockedLevel = unlocked + 1;
    }
    if (StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get()) {
        // The count-up ends on what was paid (a count to a fixed 250 told the player a wrong
        // amount).
        totalCoins = ledger->getRewardOfLevel(selectedLevel);
        ledger->addCoins(totalCoins);
        startRoutine(coinCountUp(), "countUp");
    }
    requestInterstitial("the success screen");
}

Routine GameplayScript_Handler::coinCountUp() {
    // Eleven values at least a frame apart: 0, a tenth of the reward, ... the reward; then the
    // scene freezes behind the panel.
    for (int step = 0; step <= kCountUpSteps; ++step) {
        co_await waitGame(0.01);
        // Widened before multiplying so a large reward cannot overflow, and multiplied before
        // dividing so small steps are not lost. For 250 coins, step 3 of 10 gives 750 / 10 = 75,
        // and the last step gives exactly 250.
        const long long shown = static_cast<long long>(totalCoins) * step / kCountUpSteps;
        // Looked up again at each step, because the label may disappear during a wait.
        if (TextLabel* label = totalCoinsEarned.get()) label->setText(std::to_string(shown));
    }
    engine().setTimeScale(0);
}

void GameplayScript_Handler::levelFailedDialoug() {
    show(Doors, false);
    show(failedScreen, true);
    show(RateUsButton, true);
    // Time stops at once here; on success it stops only when the count-up has finished.
    engine().setTimeScale(0);
    requestInterstitial("the failure screen");
}

void GameplayScript_Handler::AddCoin(int temp) {
    if (StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get()) ledger->addCoins(temp);
}

void GameplayScript_Handler::click() {
    if (SoundManager* sound = SoundManager::_SoundManager.get()) sound->playButtonClickSound();
}

void GameplayScript_Handler::requestInterstitial(const char* caller) {
    // No ad is requested when live() returns nothing, and the screen that asked stays as it is.
    if (AdsManager_QT* ads = AdsManager_QT::live(caller))
        ads->CallInterstitialAd(Adspref::Menu, false);
}

void GameplayScript_Handler::playButtonSound() {
    click();
}

void GameplayScript_Handler::skipButtonPressed() {
    click();
    // Only raises a flag on the model; the running cut-scene routine is not stopped from here.
    if (LevelModel_Handler* model = currentLevelModel.get()) model->skipCutScene = true;
}

void GameplayScript_Handler::pauseGameDialoug() {
    if (analytics* a = analytics::live("Pauselvlbtn")) a->Pauselvlbtn();
    click();
    show(pauseScreen, true);
    // resumeGameplay(), restartGame(), home() and next() each undo this.
    engine().setTimeScale(0);
    requestInterstitial("the pause dialog");
}

void GameplayScript_Handler::resumeGameplay() {
    if (analytics* a = analytics::live("Pause_Resumebtn")) a->Pause_Resumebtn();
    click();
    show(pauseScreen, false);
    engine().setTimeScale(1);
}

void GameplayScript_Handler::restartGame() {
    if (analytics* a = analytics::live("Pasue_Restart")) a->Pasue_Restart();
    click();
    show(loadingScreen, true);
    // Time runs again before the reload routine starts, as the button may be pressed while the
    // scene is stopped.
    engine().setTimeScale(1);
    startRoutine(reloadRoutine(), "reload");
}

Routine GameplayScript_Handler::reloadRoutine() {
    show(loadingScreen, true);
    // Ends with the scene: the reloaded scene takes over the screen.
    co_await waitRoutine(startRoutine(
        showLoadPercent(engine().loadSceneAsync(engine().activeSceneName()), loading_Text)));
}

void GameplayScript_Handler::home() {
    if (analytics* a = analytics::live("Complete_Mainmenu")) a->Complete_Mainmenu();
    click();
    show(loadingScreen, true);
    engine().setTimeScale(1);
    // Nothing waits for this load, so the loading screen shows no progress, unlike in
    // reloadRoutine().
    engine().loadSceneAsync(kMainMenuScene);
}

int GameplayScript_Handler::nextMission(int current, int count) {
    // Moves forward while a later mission exists: from 1 of 5 to 2. From the last one, 4, it picks
    // at random with an upper bound below 4, so the same mission does not come straight back.
    if (current < count - 1) return current + 1;
    return Random::range(0, count - 2);
}

void GameplayScript_Handler::next() {
    if (analytics* a = analytics::live("Complete_Nextbtn")) a->Complete_Nextbtn();
    click();
    engine().setTimeScale(1);
    auto& s = engine().settings();
    // Must be saved before the scene is loaded, because the new scene's first frame reads
    // SelectedLevel to decide which mission to spawn.
    s.setInt(keys::SelectedLevel,
             nextMission(s.getInt(keys::SelectedLevel, 0), static_cast<int>(Levels.size())));
    engine().loadScene(engine().activeSceneName());
}

void GameplayScript_Handler::reflect(TypeBuilder<GameplayScript_Handler>& t) {
    using G = GameplayScript_Handler;
    // Names used by scene data and button bindings. The range call belongs to the field just
    // before it, loadingScreenDisplayTime.
    t.field("Doors", &G::Doors)
        .field("player", &G::player)
        .field("objDialoug", &G::objDialoug)
        .field("objText", &G::objText)
        .field("secondaryObjText", &G::secondaryObjText)
        .field("loadingScreen", &G::loadingScreen)
        .field("loadingScreenDisplayTime", &G::loadingScreenDisplayTime)
        .range(0, 3600)
        .field("loading_Text", &G::loading_Text)
        .field("pauseScreen", &G::pauseScreen)
        .field("failedScreen", &G::failedScreen)
        .field("completeScreen", &G::completeScreen)
        .field("RateUsButton", &G::RateUsButton)
        .field("Levels", &G::Levels)
        .field("skipCutScene", &G::skipCutScene)
        .field("totalCoinsEarned", &G::totalCoinsEarned)
        .field("timerText", &G::timerText)
        .field("environment", &G::environment)
        .op("levelFail_CompleteStatusEvent", &G::levelFail_CompleteStatusEvent)
        .op("ObjectiveDialoug", &G::ObjectiveDialoug)
        .op("AddCoin", &G::AddCoin)
        .op("playButtonSound", &G::playButtonSound)
        .op("skipButtonPressed", &G::skipButtonPressed)
        .op("pauseGameDialoug", &G::pauseGameDialoug)
        .op("resumeGameplay", &G::resumeGameplay)
        .op("restartGame", &G::restartGame)
        .op("home", &G::home)
        .op("next", &G::next);
}

}  // namespace heist
