/*
 * Runs the main menu from its first frame to the hand-over to gameplay. OnStart collects the
 * mission buttons before anything indexes them, then settles the coins and fills the labels. Two
 * flags record which sub-view is open, and going back relies on them to know what to hide. A
 * mission's lock state lives in its button's overlay: showLevelSelection refreshes the overlays
 * from stored progress, and selectLevel reads them back before it starts the load. A missing sound
 * manager or coin ledger costs only the step that needs it.
 */
#include "frontend/MainMenu_Manager.h"

#include <algorithm>

#include "ads/AdsManager_QT.h"
#include "analytics/analytics.h"
#include "frontend/FieldCheck.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/ui/LoadPercent.h"
#include "progress/SavedKeys.h"
#include "progress/StoreScriptHandler.h"

namespace heist {

namespace {
// May return null, so each caller tests the result before reporting its event; `caller` names the
// method that asked.
analytics* relay(const char* caller) {
    return analytics::live(caller);
}
}  // namespace

// The first controller to get here takes `mmsh`; a later one leaves a set reference alone but
// still runs OnStart.
void MainMenu_Manager::onFirstFrame() {
    if (!mmsh) mmsh = Ref<MainMenu_Manager>(this);
    OnStart();
}

void MainMenu_Manager::OnStart() {
    // The time scale belongs to the engine rather than to this scene, so the menu sets it instead
    // of assuming normal speed.
    engine().setTimeScale(1);
    // OnStart is also registered as an operation; without the clear, a second run would list every
    // button twice and shift the range check in selectLevel.
    Levels.clear();
    if (SceneObject* parent = required(levelsParent, *this, "levelsParent"))
        for (const auto& child : parent->children()) Levels.emplace_back(child.get());
    if (SoundManager* sound = SoundManager::_SoundManager.get())
        sound->playMainMenuSounds(1);
    else
        reportSceneFault(*this, "no sound manager; the menu music does not start");
    SettingsStore& store = engine().settings();
    // Resets the flag only when it is set, which spares a settings write on other starts.
    if (store.getInt(keys::ComingFromGP, 0) == 1) store.setInt(keys::ComingFromGP, 0);
    if (StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get())
        ledger->firstTimeComing(kFirstLaunchCoins);
    else
        reportSceneFault(*this, "no coin ledger; the first-launch coins are not granted");
    // Has to follow firstTimeComing, or the labels would miss coins granted on this start.
    updateCoins();
}

// Copies the ledger's balance into the labels. Nothing here watches the ledger, so it must be
// called again after the balance changes.
void MainMenu_Manager::updateCoins() {
    StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get();
    if (!ledger) {
        reportSceneFault(*this, "no coin ledger; the coin labels keep their text");
        return;
    }
    const std::string coins = std::to_string(ledger->getTotalEarnedCoins());
    for (const auto& label : UserCoins)
        if (TextLabel* l = label.get()) l->setText(coins);
}

void MainMenu_Manager::askInterstitial(const char* caller) {
    if (AdsManager_QT* ads = AdsManager_QT::live(caller))
        ads->CallInterstitialAd(Adspref::Menu, false);
}

// Opens the mission list. The overlays are refreshed before the panel appears, so newly unlocked
// missions are open from the first look.
void MainMenu_Manager::showLevelSelection() {
    if (analytics* a = relay("MainMenu_Manager.showLevelSelection")) a->Playbtn_Mainmenu();
    // The two view flags are kept exclusive: each show method sets its own and clears the other.
    inSelectionScene = false;
    inLevelSelection = true;
    refreshLockOverlays();
    setShown(mainMenu, false, *this, "mainMenu");
    setShown(levelSelection, true, *this, "levelSelection");
    askInterstitial("MainMenu_Manager.showLevelSelection");
}

void MainMenu_Manager::showSelectionScene() {
    inSelectionScene = true;
    inLevelSelection = false;
    setShown(mainMenu, false, *this, "mainMenu");
    setShown(levelSelection, false, *this, "levelSelection");
    askInterstitial("MainMenu_Manager.showSelectionScene");
}

// Returns to the main panel from whichever sub-view its flag marks as open. With neither flag set
// it does nothing, so a repeated call is harmless.
void MainMenu_Manager::backFromLevelSelection() {
    if (inLevelSelection) {
        setShown(levelSelection, false, *this, "levelSelection");
        inLevelSelection = false;
        setShown(mainMenu, true, *this, "mainMenu");
    } else if (inSelectionScene) {
        setShown(selectionScene, false, *this, "selectionScene");
        inSelectionScene = false;
        setShown(mainMenu, true, *this, "mainMenu");
    }
}

// Hides the overlays of missions 0 up to and including the stored count. A count of 0 therefore
// still opens the first mission, and a count of 3 with ten buttons opens missions 0 to 3.
void MainMenu_Manager::refreshLockOverlays() {
    totalLevelsUnlocked = engine().settings().getInt(keys::TotalLevelsUnlocked, 0);
    // Capped at the last button, so a stored count beyond the list cannot index past it; with no
    // buttons this is -1 and the loop never runs.
    const int last = std::min(totalLevelsUnlocked, static_cast<int>(Levels.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        SceneObject* button = Levels[static_cast<std::size_t>(i)].get();
        // A missing button or one without children is passed over here; selectLevel reports it
        // when it is chosen.
        if (SceneObject* overlay = button ? button->child(0) : nullptr) overlay->setActive(false);
    }
}

// Starts mission `temp`, counted from 0 in button order. The press is reported to analytics before
// any check, so locked and out-of-range choices are counted too.
void MainMenu_Manager::selectLevel(int temp) {
    if (analytics* a = relay("MainMenu_Manager.selectLevel")) a->lvl_Selectbtn(temp);
    if (temp < 0 || temp >= static_cast<int>(Levels.size())) {
        reportSceneFault(*this, "selectLevel(" + std::to_string(temp) + "): there are " +
                                    std::to_string(Levels.size()) + " mission buttons");
        return;
    }
    SceneObject* button = Levels[static_cast<std::size_t>(temp)].get();
    SceneObject* overlay = button ? button->child(0) : nullptr;
    // Without an overlay the lock state cannot be read, so the mission is treated as locked.
    if (!overlay) {
        reportSceneFault(*this, "mission button " + std::to_string(temp) +
                                    " has no lock overlay; it stays shut");
        return;
    }
    // Relies on refreshLockOverlays having run, since the overlay and not the stored count decides
    // here.
    if (overlay->activeSelf()) return;  // locked
    // Stored before the load starts, so the choice is already in the settings when the gameplay
    // scene comes up.
    engine().settings().setInt(keys::SelectedLevel, temp);
    startRoutine(loadGameplay(), "loadGameplay");
    askInterstitial("MainMenu_Manager.selectLevel");
}

// Shows the loading panel, then starts the scene load and hands it to showLoadPercent, which gets
// `loading_Text` for its read-out. This routine stays alive until that one finishes.
Routine MainMenu_Manager::loadGameplay() {
    setShown(loadingPanel, true, *this, "loadingPanel");
    // An unknown scene is logged by the engine; the routine then ends at once.
    co_await waitRoutine(
        startRoutine(showLoadPercent(engine().loadSceneAsync(kGameplayScene), loading_Text)));
}

void MainMenu_Manager::PlayButtonClickSound() {
    if (SoundManager* sound = SoundManager::_SoundManager.get()) sound->playButtonClickSound();
}

void MainMenu_Manager::settingsDialougStatus(bool temp) {
    setShown(settingsDialoug, temp, *this, "settingsDialoug");
}

void MainMenu_Manager::SoundToggle() {
    // Kept from before the flip because both the icon and the volume below depend on the old
    // state. A missing icon does not stop the volume change.
    const bool wasOn = soundState;
    soundState = !soundState;
    if (ImageView* icon = required(soundButton, *this, "soundButton"))
        icon->setPicture(wasOn ? SoundOff : soundOn);
    // Turning the sound on restores the volume chosen in the settings ("Vol", full when none
    // was chosen) rather than forcing full volume over the player's choice.
    if (AudioSystem* audio = AudioSystem::of(engine()))
        audio->setMasterVolume(wasOn ? 0.f : engine().settings().getFloat(keys::Vol, 1.f));
}

void MainMenu_Manager::Exitbtn() {
    if (analytics* a = relay("MainMenu_Manager.Exitbtn")) a->Exitbtn_Mainmenu();
    Log::info("MainMenu_Manager: quit");
    engine().requestQuit(0);
}

// Adds the reward to the current balance and stores the sum, so 300 coins become 500. Without a
// ledger nothing happens and nothing is reported.
void MainMenu_Manager::AddCoin() {
    if (StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get())
        ledger->setTotalEarnedCoins(ledger->getTotalEarnedCoins() + kRewardCoins);
}

void MainMenu_Manager::OpenPrivacyLink() {
    if (analytics* a = relay("MainMenu_Manager.OpenPrivacyLink")) a->show_Privacy();
    engine().device().openUrl(privacyUrl);
}

void MainMenu_Manager::OpenMoreapps() {
    if (analytics* a = relay("MainMenu_Manager.OpenMoreapps")) a->More_Mainmeu();
    engine().device().openUrl(moreAppsUrl);
}

void MainMenu_Manager::rateUsApp() {
    if (analytics* a = relay("MainMenu_Manager.rateUsApp")) a->Rateus_Mainmenu();
    engine().device().openUrl(rateUsUrl);
}

// The names registered here are separate strings, so renaming a member does not rename its entry.
// `Levels` is left out because OnStart fills it from `levelsParent`.
void MainMenu_Manager::reflect(TypeBuilder<MainMenu_Manager>& t) {
    using M = MainMenu_Manager;
    t.field("loading_Text", &M::loading_Text)
        .field("loadingPanel", &M::loadingPanel)
        .field("mainMenu", &M::mainMenu)
        .field("settingsDialoug", &M::settingsDialoug)
        .field("soundButton", &M::soundButton)
        .field("soundOn", &M::soundOn)
        .field("SoundOff", &M::SoundOff)
        .field("levelSelection", &M::levelSelection)
        .field("levelsParent", &M::levelsParent)
        .field("selectionScene", &M::selectionScene)
        .field("UserCoins", &M::UserCoins)
        .field("privacyUrl", &M::privacyUrl)
        .field("moreAppsUrl", &M::moreAppsUrl)
        .field("rateUsUrl", &M::rateUsUrl)
        .op("OnStart", &M::OnStart)
        .op("updateCoins", &M::updateCoins)
        .op("showLevelSelection", &M::showLevelSelection)
        .op("showSelectionScene", &M::showSelectionScene)
        .op("backFromLevelSelection", &M::backFromLevelSelection)
        .op("selectLevel", &M::selectLevel)
        .op("PlayButtonClickSound", &M::PlayButtonClickSound)
        .op("settingsDialougStatus", &M::settingsDialougStatus)
        .op("SoundToggle", &M::SoundToggle)
        .op("Exitbtn", &M::Exitbtn)
        .op("AddCoin", &M::AddCoin)
        .op("OpenPrivacyLink", &M::OpenPrivacyLink)
        .op("OpenMoreapps", &M::OpenMoreapps)
        .op("rateUsApp", &M::rateUsApp);
}

}  // namespace heist
