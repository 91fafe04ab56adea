// The main menu: first-launch coins, lock overlays, mission loading, sub-views, the sound
// switch, web pages and quitting.
#include <gtest/gtest.h>

#include "FrontendFixture.h"
#include "MenuScene.h"
#include "ads/AdsManager_QT.h"
#include "frontend/MainMenu_Manager.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/ui/TextLabel.h"

namespace heist {
namespace {

struct Menu : test::FrontendTest {
    /// Scene 1 is the menu; 0 and 2 are empty.
    void startMenu(bool withServices = true) {
        // Without services the start-up text is empty, so start builds no ledger, sound manager or
        // ad facade.
        start({"", test::menuScene(), ""}, withServices ? test::kBootstrap : "", 1);
        frames(1);  // the menu's first frame
    }
    MainMenu_Manager& menu() { return comp<MainMenu_Manager>("Menu"); }
    // Reads the overlay's own flag and not its visibility, so the answer holds even while the
    // mission panel around it is hidden.
    bool locked(int i) {
        return at("UI/Levels/Buttons/L" + std::to_string(i) + "/Lock").activeSelf();
    }
    std::string text(std::string_view path) { return comp<TextLabel>(path).text; }
    float master() { return AudioSystem::of(engine)->masterVolume(); }
};

TEST_F(Menu, NewInstallationShowsTheFirstLaunchCoinsAndOnlyTheFirstMission) {
    // Frozen time and a raised flag stand for the state on returning from a mission; the menu must
    // clear both as it starts.
    engine.setTimeScale(0);
    engine.settings().setInt("ComingFromGP", 1);
    startMenu();
    EXPECT_EQ(engine.timeScale(), 1);
    // With -1 as the default, 0 means the flag was written back and not merely absent.
    EXPECT_EQ(engine.settings().getInt("ComingFromGP", -1), 0);
    EXPECT_EQ(MainMenu_Manager::mmsh.get(), &menu());
    for (auto* label : {"UI/Main/Coins", "UI/Levels/Coins", "Store/Coins"})
        EXPECT_EQ(text(label), "500") << label;
    SoundSource* music = SoundManager::_SoundManager->musicSourceForTests();
    EXPECT_EQ(music->clip->name, "menu");
    EXPECT_FLOAT_EQ(music->volume, 1);
    EXPECT_TRUE(music->isPlaying());

    menu().showLevelSelection();
    EXPECT_TRUE(shown("UI/Levels"));
    EXPECT_FALSE(shown("UI/Main"));
    EXPECT_FALSE(locked(0));
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(locked(i)) << i;
    EXPECT_TRUE(log.contains("Analytics: level_startedPlay _"));
    EXPECT_EQ(AdsManager_QT::instance->interstitialRequests(), 1);
}

TEST_F(Menu, LaterStartsLeaveTheBalanceAlone) {
    // With this flag set the start is no longer a first launch, so a stored balance of 0 must stay
    // 0 and not be topped up to 500.
    engine.settings().setInt("FirstTimeComing_1", 1);
    engine.settings().setInt("TotalCoinsEarned", 0);
    startMenu();
    EXPECT_EQ(text("UI/Main/Coins"), "0");
}

TEST_F(Menu, OverlaysOpenUpToTheHighestUnlockedMissionAndLockedButtonsLoadNothing) {
    struct Case {
        int unlocked;
        int firstLocked;  // 5: none
    };
    // The setting holds the highest open index, so the first locked button is one above it: 3
    // leaves button 4 locked. A value of 99 stops at 5, meaning none is locked, and -1 locks even
    // the first mission.
    for (const Case c : {Case{3, 4}, Case{0, 1}, Case{99, 5}, Case{-1, 0}}) {
        SCOPED_TRACE(c.unlocked);
        engine.settings().setInt("TotalLevelsUnlocked", c.unlocked);
        startMenu();
        menu().showLevelSelection();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(locked(i), i >= c.firstLocked) << i;
    }
    // With missions 0 to 3 open, button 4 reports the press and does nothing else.
    engine.settings().setInt("TotalLevelsUnlocked", 3);
    startMenu();
    menu().showLevelSelection();
    // Clears the lines from opening the view, so that the report checked below belongs to the
    // press.
    log.clear();
    click("UI/Levels/Buttons/L4");
    EXPECT_TRUE(log.contains("Analytics: level_startedLevelSelection_4"));
    EXPECT_FALSE(engine.settings().hasKey("SelectedLevel"));
    EXPECT_FALSE(shown("UI/Loading"));
    // A second of frames is well beyond what a scene load takes here, so a load started by mistake
    // would show up as a different active scene.
    run(1);
    EXPECT_EQ(engine.activeSceneIndex(), 1);
}

TEST_F(Menu, AnUnlockedMissionIsStoredAndLoadedWithAWholePercentReadout) {
    engine.settings().setInt("TotalLevelsUnlocked", 3);
    startMenu();
    menu().showLevelSelection();
    // Opening the mission list has already asked for an advertisement, so the press is measured
    // against this count.
    const int adsBefore = AdsManager_QT::instance->interstitialRequests();
    log.clear();
    click("UI/Levels/Buttons/L2");
    EXPECT_EQ(engine.settings().getInt("SelectedLevel", -1), 2);
    EXPECT_TRUE(shown("UI/Loading"));
    EXPECT_EQ(AdsManager_QT::instance->interstitialRequests(), adsBefore + 1);
    std::vector<std::string> readouts;
    // The text is read before each step, so the first entry is the state right after the press.
    // The scene is checked before each read because the label goes with the menu and looking it up
    // afterwards would throw. The limit of 20 makes a load that never ends fail below instead of
    // hanging.
    for (int i = 0; i < 20 && engine.activeSceneIndex() == 1; ++i) {
        readouts.push_back(text("UI/Loading/Percent"));
        frames(1);
    }
    EXPECT_EQ(engine.activeSceneIndex(), 2);
    ASSERT_FALSE(readouts.empty());
    for (const std::string& r : readouts) {
        // Two characters are the least that can hold a digit and the sign.
        ASSERT_GE(r.size(), 2u);
        EXPECT_EQ(r.back(), '%') << r;
        // The first character that is not a digit must be the last one. "37%" passes with position
        // 2 of 3 characters, while "37.5%" fails because the point is found first.
        EXPECT_EQ(r.find_first_not_of("0123456789"), r.size() - 1) << r;
    }
    EXPECT_EQ(readouts.front(), "0%");
}

TEST_F(Menu, BackReturnsFromEitherSubViewAndOtherwiseChangesNothing) {
    startMenu();
    // Neither sub-view open: the main panel stays as it is, hidden or shown.
    for (bool mainShown : {false, true}) {
        at("UI/Main").setActive(mainShown);
        menu().backFromLevelSelection();
        EXPECT_EQ(shown("UI/Main"), mainShown);
    }
    menu().showLevelSelection();
    menu().backFromLevelSelection();
    EXPECT_FALSE(shown("UI/Levels"));
    EXPECT_TRUE(shown("UI/Main"));
    EXPECT_FALSE(menu().inLevelSelectionView());

    // showSelectionScene hides the main panel but is not relied on to show the store, so the test
    // does that itself.
    at("Store").setActive(true);  // the store button's own wiring shows the view
    menu().showSelectionScene();
    EXPECT_FALSE(shown("UI/Main"));
    EXPECT_FALSE(shown("UI/Levels"));
    menu().backFromLevelSelection();
    EXPECT_FALSE(shown("Store"));
    EXPECT_TRUE(shown("UI/Main"));
    EXPECT_FALSE(menu().inSelectionSceneView());
}

TEST_F(Menu, TheSoundSwitchStartsOnEveryTimeWhateverTheVolume) {
    startMenu();
    menu().SoundToggle();
    EXPECT_FLOAT_EQ(master(), 0);
    EXPECT_EQ(comp<ImageView>("UI/Main/Sound").picture, "off.png");
    // Play a mission and come back: the switch reads on while the listener is still silent.
    engine.loadScene(2);
    frames(2);
    engine.loadScene(1);
    frames(2);
    EXPECT_TRUE(menu().soundIsOn());
    // The volume belongs to the engine's audio system and survives scene loads, while the switch
    // state is a field of the menu component and starts afresh with each one.
    EXPECT_FLOAT_EQ(master(), 0);
    // The new switch believes the sound is on, so this press turns it to off, and only the next
    // one restores the volume.
    menu().SoundToggle();
    EXPECT_FLOAT_EQ(master(), 0) << "the first press keeps the sound off";
    EXPECT_EQ(comp<ImageView>("UI/Main/Sound").picture, "off.png");
    menu().SoundToggle();
    EXPECT_FLOAT_EQ(master(), 1) << "the second turns it on";
    EXPECT_EQ(comp<ImageView>("UI/Main/Sound").picture, "on.png");
}

TEST_F(Menu, WebPagesOpenTheirConfiguredAddressesAndReport) {
    struct Case {
        void (MainMenu_Manager::*op)();
        const char* url;
        const char* event;
    };
    const Case cases[] = {
        {&MainMenu_Manager::OpenPrivacyLink, "http://127.0.0.1/p",
         "Analytics: level_startedPrivacy Panel_"},
        {&MainMenu_Manager::OpenMoreapps, "http://127.0.0.1/m", "Analytics: level_startedMore _"},
        {&MainMenu_Manager::rateUsApp, "https://127.0.0.1/r", "Analytics: level_startedRate _"},
    };
    startMenu();
    // The cast is unchecked and relies on the engine running with its headless device, which
    // remembers the last address opened.
    auto& device = static_cast<HeadlessDevice&>(engine.device());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log.clear();
        (menu().*c.op)();
        EXPECT_EQ(device.lastOpened(), c.url);
        EXPECT_TRUE(log.contains(c.event));
    }
    // A scene that sets an address that is not a web page gets a logged refusal.
    menu().privacyUrl = "file:///etc/passwd";
    log.clear();
    menu().OpenPrivacyLink();
    EXPECT_TRUE(log.contains("not an http or https address"));
    // Still the address from the last case above, so the refused one never reached the device.
    EXPECT_EQ(device.lastOpened(), "https://127.0.0.1/r");
}

TEST_F(Menu, RewardCoinsSettingsDialogAndQuit) {
    startMenu();
    // Adds 200 to the 500 coins of the first launch.
    menu().AddCoin();
    EXPECT_EQ(engine.settings().getInt("TotalCoinsEarned", 0), 700);
    EXPECT_EQ(text("UI/Main/Coins"), "500")
        << "the labels are refreshed by the scene, not by AddCoin";
    menu().updateCoins();
    EXPECT_EQ(text("UI/Main/Coins"), "700");

    menu().settingsDialougStatus(true);
    EXPECT_TRUE(shown("UI/Settings"));
    menu().settingsDialougStatus(false);
    EXPECT_FALSE(shown("UI/Settings"));

    EXPECT_FALSE(engine.quitRequested());
    menu().Exitbtn();
    EXPECT_TRUE(log.contains("Analytics: level_startedExit _"));
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 0);
}

TEST_F(Menu, WithoutTheSharedObjectsTheMenuReportsAndCarriesOn) {
    startMenu(/*withServices=*/false);
    EXPECT_TRUE(log.contains("MainMenu_Manager on Menu: no sound manager"));
    EXPECT_TRUE(log.contains("MainMenu_Manager on Menu: no coin ledger"));
    // These calls need the missing shared objects; each has to return normally for the test to
    // reach its later checks.
    menu().AddCoin();
    menu().PlayButtonClickSound();
    menu().showLevelSelection();
    EXPECT_TRUE(log.contains("no ad facade"));
    // The ledger is what stores coins, so without it neither the first launch nor AddCoin leaves a
    // balance behind.
    EXPECT_FALSE(engine.settings().hasKey("TotalCoinsEarned"));
    // The five buttons have indexes 0 to 4, so 7 is reported and not used to reach a button.
    menu().selectLevel(7);
    EXPECT_TRUE(log.contains("selectLevel(7): there are 5 mission buttons"));
}

}  // namespace
}  // namespace heist
