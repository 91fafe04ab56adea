// The front end end to end: consent on the first run, the menu with the first-launch coins,
// playing a mission and coming home, the sound switch, the volume settings and quitting.
#include <gtest/gtest.h>

#include <algorithm>

#include "FrontendGame.h"
#include "frontend/SoundManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundSource.h"

namespace heist {
namespace {

// Scene-object paths from the root object down. The tests append child names such as "/Play" to
// them, so renaming an object in the scene breaks the lookups here.
constexpr const char* kPanel = "Canvas/SafeArea/PolicyPanel";
constexpr const char* kMain = "Canvas/SafeArea/MainMenu";
constexpr const char* kLevels = "Canvas/SafeArea/LevelSelection";
constexpr const char* kMissions = "Canvas/SafeArea/LevelSelection/Missions";

struct FrontendFlow : test::FrontendGame {
    // Goes through the static manager on each call, with no null check, so a run must have been
    // booted. Call it again after a scene change or a new boot rather than keeping the reference.
    SoundSource& music() { return *SoundManager::_SoundManager->musicSourceForTests(); }
    float master() { return AudioSystem::of(*engine)->masterVolume(); }
    // Reads the lock object's own active flag, so it tells a mission's state apart from whether
    // the list is on screen. The result of find is dereferenced unchecked: the mission must exist.
    bool locked(int i) {
        return find(std::string(kMissions) + "/Mission" + std::to_string(i) + "/Lock")
            ->activeSelf();
    }
    /// The gameplay scene's home button, and the frames of the load back to the menu.
    void goHome() {
        call("GameplayScript_Handler", "home");
        // Stops at scene 1 or after 30 frames, so a load that never finishes fails the caller's
        // check on the scene index instead of hanging the test.
        for (int i = 0; i < 30 && engine->activeSceneIndex() != 1; ++i) frames(1);
        frames(1);  // the menu's first frame
    }
    /// From the main panel into mission 0; returns the loading read-outs seen on the way.
    std::vector<std::string> playFirstMission() {
        // The main panel must be showing, since both clicks go through the menu's own buttons.
        click(std::string(kMain) + "/Play");
        click(std::string(kMissions) + "/Mission0");
        std::vector<std::string> readouts;
        // The read-out is taken before each frame is stepped, while scene 1 is still active; after
        // the step the menu and its label may be gone. A load that is over before the first pass
        // gives an empty list.
        for (int i = 0; i < 30 && engine->activeSceneIndex() == 1; ++i) {
            readouts.push_back(text("Canvas/SafeArea/Loading/Percent"));
            frames(1);
        }
        return readouts;
    }
};

TEST_F(FrontendFlow, FirstRunAsksForConsentThenTheMenuGrantsCoinsAndOpensOnlyTheFirstMission) {
    boot("0");
    frames(1);
    EXPECT_TRUE(shown(kPanel));
    // Longer than the wait of about three seconds that follows consent below, so still being in
    // scene 0 shows that time alone doesn't move the splash on.
    run(5);
    EXPECT_EQ(engine->activeSceneIndex(), 0) << "the splash waits for consent";

    click(std::string(kPanel) + "/Accept");
    EXPECT_FALSE(shown(kPanel));
    EXPECT_EQ(stored("PrivacyPolicy"), 1);
    // The log line and the recorded event spell the name differently: only the event has an
    // underscore after "level_started".
    EXPECT_TRUE(log.contains("Analytics: level_startedPolicy_Accept_"));
    auto ev = events();
    EXPECT_NE(std::find(ev.begin(), ev.end(), "level_started_Policy_Accept_"), ev.end());

    // Brackets the splash's delay after consent: still in scene 0 at 2.9, in the menu by 2.9 + 0.2
    // = 3.1.
    run(2.9);
    EXPECT_EQ(engine->activeSceneIndex(), 0);
    run(0.2);
    ASSERT_EQ(engine->activeSceneIndex(), 1);
    frames(1);
    EXPECT_EQ(text(std::string(kMain) + "/Coins/Amount"), "500");
    click(std::string(kMain) + "/Play");
    EXPECT_TRUE(shown(kLevels));
    EXPECT_EQ(text(std::string(kLevels) + "/Coins/Amount"), "500");
    EXPECT_FALSE(locked(0));
    for (int i = 1; i < 10; ++i) EXPECT_TRUE(locked(i)) << i;

    // The next run on the same data directory goes straight on.
    log.clear();
    boot("0");
    frames(1);
    EXPECT_FALSE(shown(kPanel));
    // A panel that was shown briefly and hidden again would pass the check above; the log, emptied
    // before this boot, rules that out.
    EXPECT_FALSE(log.contains("shows " + std::string(kPanel)));
    run(3.1);
    EXPECT_EQ(engine->activeSceneIndex(), 1);
}

TEST_F(FrontendFlow, AMissionLoadsWithAPercentReadoutAndHomeBringsTheMenuMusicBack) {
    boot("1");  // the menu starts on its own: the shared objects come from the start-up file
    frames(1);
    EXPECT_EQ(music().clip->name, "menu_music");
    const auto readouts = playFirstMission();
    EXPECT_EQ(stored("SelectedLevel"), 0);
    ASSERT_EQ(engine->activeSceneIndex(), 2);
    ASSERT_FALSE(readouts.empty());
    for (const std::string& r : readouts) {
        // At least one digit and the percent sign. It has to be an ASSERT, because back() on an
        // empty string is undefined.
        ASSERT_GE(r.size(), 2u) << r;
        EXPECT_EQ(r.back(), '%') << r;
        // The first non-digit must be the last character: "45%" gives 2 and 3 - 1 = 2, while
        // "4.5%" would give 1 against 3.
        EXPECT_EQ(r.find_first_not_of("0123456789"), r.size() - 1) << r;
    }
    frames(2);
    EXPECT_EQ(music().clip->name, "gameplay_music");
    EXPECT_FLOAT_EQ(music().volume, 0.35f);
    EXPECT_TRUE(music().isPlaying());

    goHome();
    ASSERT_EQ(engine->activeSceneIndex(), 1);
    EXPECT_EQ(music().clip->name, "menu_music");
    // Full volume again after the 0.35 of the mission, so the gameplay level must not stick to the
    // shared source.
    EXPECT_FLOAT_EQ(music().volume, 1);
    EXPECT_EQ(engine->timeScale(), 1);
}

TEST_F(FrontendFlow, SoundSwitchedOffStaysOffOnTheFirstPressAfterAMission) {
    boot("1");
    frames(1);
    const std::string sound = std::string(kMain) + "/Sound";
    click(sound);
    EXPECT_FLOAT_EQ(master(), 0);
    playFirstMission();
    ASSERT_EQ(engine->activeSceneIndex(), 2);
    frames(2);
    goHome();
    ASSERT_EQ(engine->activeSceneIndex(), 1);
    // Silence has to outlast two scene loads, into the mission and back.
    EXPECT_FLOAT_EQ(master(), 0);
    click(sound);
    EXPECT_FLOAT_EQ(master(), 0)
        << "the menu's switch starts as on: the first press turns it 'off'";
    click(sound);
    EXPECT_FLOAT_EQ(master(), 1);
}

TEST_F(FrontendFlow, VolumeSettingsHoldIntoTheNextRun) {
    boot("1");
    frames(1);
    click(std::string(kMain) + "/SettingsButton");
    const std::string settings = "Canvas/SafeArea/Settings/Box";
    ASSERT_TRUE(shown(settings));
    click(settings + "/VolumeDown");
    click(settings + "/VolumeDown");
    click(settings + "/InterfaceDown");
    // Each press moves a volume by 0.1: three take the music from 1 to 0.7, as two took the master
    // to 0.8.
    for (int i = 0; i < 3; ++i) click(settings + "/MusicDown");
    click(settings + "/VoicesUp");  // already at the top
    // The default of -1 is no valid volume, so a key that was never written can't pass for a
    // stored one.
    EXPECT_FLOAT_EQ(engine->settings().getFloat("Vol", -1), 0.8f);
    EXPECT_FLOAT_EQ(engine->settings().getFloat("SFXVol", -1), 0.9f);
    EXPECT_FLOAT_EQ(master(), 0.8f);
    EXPECT_EQ(text(settings + "/VolumeValue"), "80%");
    EXPECT_EQ(text(settings + "/MusicValue"), "70%");
    EXPECT_EQ(text(settings + "/VoicesValue"), "100%");
    EXPECT_FLOAT_EQ(AudioSystem::of(*engine)->mix().groupVolume(AudioGroup::Music), 0.7f);
    click(settings + "/Close");
    EXPECT_FALSE(shown(settings));

    // Starts at the splash instead of the menu, so the values below must come from the store
    // without the settings dialog being opened.
    boot("0");
    frames(2);
    EXPECT_FLOAT_EQ(master(), 0.8f);
    EXPECT_FLOAT_EQ(SoundManager::_SoundManager->sfxSourceForTests()->volume, 0.9f);
    EXPECT_FLOAT_EQ(AudioSystem::of(*engine)->mix().groupVolume(AudioGroup::Music), 0.7f)
        << "the splash applies the stored mix";
}

TEST_F(FrontendFlow, EscapeClosesTheSettingsAndLeavesTheMissionList) {
    boot("1");
    frames(1);
    // One frame held and one released, so that two calls in a row count as two separate presses.
    auto press = [&](const char* button) {
        engine->input().setButton(button, true);
        frames(1);
        engine->input().setButton(button, false);
        frames(1);
    };
    click(std::string(kMain) + "/SettingsButton");
    ASSERT_TRUE(shown("Canvas/SafeArea/Settings"));
    press("Cancel");
    EXPECT_FALSE(shown("Canvas/SafeArea/Settings"));
    press("Cancel");
    EXPECT_TRUE(shown(kMain)) << "the main panel is the bottom of the menus";
    click(std::string(kMain) + "/Play");
    ASSERT_TRUE(shown("Canvas/SafeArea/LevelSelection"));
    press("Cancel");
    EXPECT_FALSE(shown("Canvas/SafeArea/LevelSelection"));
    EXPECT_TRUE(shown(kMain));
}

TEST_F(FrontendFlow, WebPagesOpenLocallyAndQuitEndsTheRunCleanly) {
    boot("1");
    frames(1);
    // The first element names the type, a pair of const char*, which the bare braces after it need
    // for the list to be deduced.
    for (auto [button, url] : {std::pair{"Privacy", "http://127.0.0.1/privacy"},
                               {"MoreGames", "http://127.0.0.1/more-games"},
                               {"Rate", "http://127.0.0.1/rate"}}) {
        click(std::string(kMain) + "/" + button);
        EXPECT_TRUE(log.contains(std::string("opens web page ") + url)) << button;
    }
    // "+200 coins" asks for a rewarded video: nothing is granted before one has been watched.
    click(std::string(kMain) + "/FreeCoins");
    EXPECT_EQ(text(std::string(kMain) + "/Coins/Amount"), "500");
    click(std::string(kMain) + "/Quit");
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_EQ(engine->exitCode(), 0);
    auto ev = events();
    // std::find compares whole strings, so the space before the last underscore is part of the
    // expected name.
    EXPECT_NE(std::find(ev.begin(), ev.end(), "level_started_Exit _"), ev.end());
    // The store was written as things happened and reopens with them.
    boot("1");
    // 500 and not 700: the unwatched video left nothing in the store either.
    EXPECT_EQ(stored("TotalCoinsEarned"), 500);
}

}  // namespace
}  // namespace heist
