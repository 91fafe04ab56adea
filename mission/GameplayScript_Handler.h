#pragma once
// GameplayScript_Handler: the controller of one run of one mission in the gameplay scene.
// Activates the selected mission, runs the loading screen into the cut-scene or the
// objective dialog, serves the pause / resume / restart / home / next buttons, and turns the
// mission's result into the result screen, the reward, the unlock and an interstitial.
//
// Time scale: 1 at creation and on resume, restart, home and next; 0 while paused, on the
// failure screen and after the success count-up. All waits are in game time.
//
// One result per run: the first report decides the mission; later reports (a time-up during
// the result delay, a second delivery) are logged and ignored, so a reward is paid once.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class LevelModel_Handler;

class GameplayScript_Handler : public ScriptComponent {
public:
    /// Hidden when the failure screen opens.
    Ref<SceneObject> Doors;
    /// The player character; the mission's model moves it to the spawn point.
    Ref<SceneObject> player;
    Ref<SceneObject> objDialoug;
    /// Primary objective text (the dialog types it from here).
    Ref<TextLabel> objText;
    Ref<TextLabel> secondaryObjText;
    Ref<SceneObject> loadingScreen;
    /// How long the loading panel stays up when the scene starts, game seconds.
    float loadingScreenDisplayTime = 3;
    /// Percent read-out while the scene reloads.
    Ref<TextLabel> loading_Text;
    Ref<SceneObject> pauseScreen;
    Ref<SceneObject> failedScreen;
    Ref<SceneObject> completeScreen;
    /// Shown with either result panel.
    Ref<SceneObject> RateUsButton;
    /// One object per mission, position = mission index; all inactive in the scene.
    std::vector<Ref<SceneObject>> Levels;
    /// Copy of "SelectedLevel" taken on the first frame.
    int selectedLevel = 0;
    /// Copy of "TotalLevelsUnlocked", refreshed when a success unlocks a mission.
    int unlockedLevel = 0;
    /// The cut-scene's skip button; shown after half the cut-scene.
    Ref<SceneObject> skipCutScene;
    /// Coin count-up label on the success panel.
    Ref<TextLabel> totalCoinsEarned;
    /// Countdown label, handed to the mission's timer.
    Ref<TextLabel> timerText;
    /// The level geometry; switched on at creation.
    Ref<SceneObject> environment;

    /// The live controller.
    static inline Ref<GameplayScript_Handler> gsh;

    /// The success count-up shows this many steps after 0 (eleven values in all), ending on
    /// the reward actually paid.
    static constexpr int kCountUpSteps = 10;
    /// Game seconds from a result report to its screen.
    static constexpr double kResultDelay = 2;
    /// Gameplay music volume.
    static constexpr float kMusicVolume = 0.35f;
    /// Build index of the main menu.
    static constexpr int kMainMenuScene = 1;

    void onCreate() override;
    void onFirstFrame() override;

    /// Reports the mission result: true success, false failure.
    void levelFail_CompleteStatusEvent(bool temp);
    /// Opens the objective dialog, at most once per scene.
    void ObjectiveDialoug();
    /// Adds coins to the balance when the ledger exists.
    void AddCoin(int temp);
    [[nodiscard]] LevelModel_Handler* returnLevelModelHandler() const;

    // Buttons.
    void playButtonSound();
    void skipButtonPressed();
    void pauseGameDialoug();
    void resumeGameplay();
    void restartGame();
    void home();
    void next();

    /// The mission after `current` of `count`: the next one, or after the last a random
    /// earlier one (never the last). Draws from the engine's generator.
    static int nextMission(int current, int count);

    static void reflect(TypeBuilder<GameplayScript_Handler>& t);

private:
    void spawnLevel(int index);
    void levelCompleteDialoug();
    void levelFailedDialoug();
    void click();
    void requestInterstitial(const char* caller);
    Routine loadingScreenRoutine();
    Routine resultRoutine(bool success);
    Routine coinCountUp();
    Routine reloadRoutine();

    bool primaryObjectives = false;
    bool resultReported_ = false;
    Ref<LevelModel_Handler> currentLevelModel;
    int totalCoins = 0;
};

}  // namespace heist
