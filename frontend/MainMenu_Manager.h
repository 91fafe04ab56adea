#pragma once
// MainMenu_Manager: runs the main-menu scene.
//
// Grants the first-launch coins, shows the balance, switches between the main panel, the
// mission selection and the character store view, marks which missions are unlocked, loads
// the gameplay scene for the chosen mission with a percent read-out, toggles the sound, opens
// the settings dialog and three web pages, and quits. Reached through `mmsh`.
//
// Mission buttons are the children of `levelsParent`, in mission order; each button's first
// child is its lock overlay (active = locked). The menu only ever hides overlays.
//
// The sound switch mutes the listener; turning it back on restores the stored master volume
// ("Vol", full when none was chosen). The switch is not persisted: each start of the menu
// reads it as on, whatever the listener volume is.
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class AsyncLoad;

class MainMenu_Manager : public ScriptComponent {
public:
    /// The live main-menu controller.
    static inline Ref<MainMenu_Manager> mmsh;

    Ref<TextLabel> loading_Text;
    Ref<SceneObject> loadingPanel;
    Ref<SceneObject> mainMenu;
    Ref<SceneObject> settingsDialoug;
    Ref<ImageView> soundButton;
    /// Icons of the sound switch (pictures under content/).
    std::string soundOn;
    std::string SoundOff;
    Ref<SceneObject> levelSelection;
    Ref<SceneObject> levelsParent;
    /// The mission buttons, rebuilt on the first frame from the children of levelsParent.
    std::vector<Ref<SceneObject>> Levels;
    Ref<SceneObject> selectionScene;
    /// Every label that shows the coin balance.
    std::vector<Ref<TextLabel>> UserCoins;

    /// Web pages (http or https). They default to this machine so that nothing leaves it
    /// until the real addresses are configured.
    std::string privacyUrl = "http://127.0.0.1/privacy";
    std::string moreAppsUrl = "http://127.0.0.1/more-games";
    std::string rateUsUrl = "http://127.0.0.1/rate";

    /// Coins granted on the first start on a device, and by AddCoin.
    static constexpr int kFirstLaunchCoins = 500;
    static constexpr int kRewardCoins = 200;
    static constexpr int kGameplayScene = 2;

    void onFirstFrame() override;

    void OnStart();
    void updateCoins();
    void showLevelSelection();
    void showSelectionScene();
    void backFromLevelSelection();
    void selectLevel(int temp);
    void PlayButtonClickSound();
    void settingsDialougStatus(bool temp);
    void SoundToggle();
    void Exitbtn();
    void AddCoin();
    void OpenPrivacyLink();
    void OpenMoreapps();
    void rateUsApp();

    // Read-outs for tests and tools.
    bool soundIsOn() const { return soundState; }
    bool inLevelSelectionView() const { return inLevelSelection; }
    bool inSelectionSceneView() const { return inSelectionScene; }

    static void reflect(TypeBuilder<MainMenu_Manager>& t);

private:
    void refreshLockOverlays();
    void askInterstitial(const char* caller);
    Routine loadGameplay();

    bool soundState = true;
    bool inLevelSelection = false;
    bool inSelectionScene = false;
    int totalLevelsUnlocked = 0;
};

}  // namespace heist
