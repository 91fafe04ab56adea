/*
 * Plays missions from loading to their result and checks the controller that leads through them:
 * the start, the payment and unlocking, the pause, the buttons and the scene changes they cause. A
 * test sets the saved progress with progress(), runs a MissionRun for some seconds, calls the
 * controller as a button or the mission would, then reads screens, settings, recorded texts and
 * the log. Waits are chosen just short of and just past a moment, such as 1.9 s and another 0.2 s
 * around the two seconds between a report and its screen. Most tests run 4 s first, because the
 * loading screen stays up for about three.
 */
#include <gtest/gtest.h>

#include "MissionScene.h"
#include "ads/AdsManager_QT.h"
#include "frontend/SoundManager.h"
#include "platform/core/Random.h"

namespace heist::test {
namespace {

// The three values are captured by copy, since the returned function is used after this call has
// ended.
auto progress(int selected, int unlocked, int coins = 0) {
    return [=](SettingsStore& s) {
        s.setInt(keys::SelectedLevel, selected);
        s.setInt(keys::TotalLevelsUnlocked, unlocked);
        s.setInt(keys::TotalCoinsEarned, coins);
    };
}

TEST(MissionStart, ReadsProgressStartsTheMusicAndMarksTheGameplayStart) {
    MissionRun run({}, progress(4, 6));
    run.frame();
    EXPECT_EQ(run.controller().selectedLevel, 4);
    EXPECT_EQ(run.controller().unlockedLevel, 6);
    EXPECT_EQ(run.store().getInt(keys::ComingFromGP), 1);
    auto* music = SoundManager::_SoundManager->musicSourceForTests();
    EXPECT_EQ(music->clip->name, "gameplay");
    EXPECT_FLOAT_EQ(music->volume, 0.35f);
    EXPECT_TRUE(run.showing("Environment"));
    EXPECT_EQ(run.engine.timeScale(), 1);
}

TEST(MissionStart, WithoutACutSceneTheDialogOpensAfterTheLoadingScreenAndTypesTheObjective) {
    MissionRun run({}, progress(2, 2));
    // The loading screen is due to close at about 3 s, so it is checked at 2.9 and 3.1 s.
    run.run(2.9);
    EXPECT_TRUE(run.showing("Canvas/Loading"));
    EXPECT_FALSE(run.showing("Canvas/Dialog"));
    run.run(0.2);
    EXPECT_FALSE(run.showing("Canvas/Loading"));
    EXPECT_TRUE(run.showing("Canvas/Dialog"));
    run.run(1);
    EXPECT_EQ(run.text("Canvas/Dialog/Text"), "Objective 2");
    // The dialog has already been opened by the loading screen's end. Asking for it again must add
    // no second "shows" line.
    run.controller().ObjectiveDialoug();
    EXPECT_EQ(run.log.count("shows Canvas/Dialog"), 1) << "the dialog opens at most once";
}

// A win opens a new mission only if it was the highest one unlocked and is not the last: 3 of 3
// gives 4, while 2 of 5 stays at 5 and 9 of 9 stays at 9.
TEST(MissionResult, SuccessPaysTheRewardUnlocksByTheRuleCountsUpAndFreezes) {
    struct Case {
        int selected, unlocked, unlockedAfter;
    };
    const Case cases[] = {
        {3, 3, 4},  // the highest unlocked: the next one opens
        {9, 9, 9},  // the last mission: nothing more to open
        {0, 0, 1},  // a new installation
        {2, 5, 5},  // replaying an earlier mission
        {8, 8, 9},  // the last one opens
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.selected));
        MissionRun run({}, progress(c.selected, c.unlocked, 1000));
        run.run(4);
        // The start of the mission writes log lines of its own. Clearing them lets the counts
        // below cover only what the report causes.
        run.log.clear();
        run.controller().levelFail_CompleteStatusEvent(true);
        run.run(1.9);
        EXPECT_FALSE(run.showing("Canvas/Complete"));
        // A success holds back its event until its screen opens, unlike a failure, which sends its
        // event within the call.
        EXPECT_FALSE(run.log.contains("Analytics: level_"));
        run.run(0.2);
        EXPECT_TRUE(run.showing("Canvas/Complete"));
        EXPECT_TRUE(run.showing("Canvas/RateUs"));
        EXPECT_EQ(run.store().getInt(keys::TotalLevelsUnlocked), c.unlockedAfter);
        EXPECT_EQ(run.controller().unlockedLevel, c.unlockedAfter);
        EXPECT_EQ(run.store().getInt(keys::TotalCoinsEarned), 1000 + rewardOf(c.selected));
        EXPECT_EQ(run.log.count("Analytics: level_completed_Success_" + std::to_string(c.selected)),
                  1);
        // The shorter prefix matches completed and failed events alike, so a count of 1 rules out
        // a second event of either sort.
        EXPECT_EQ(run.log.count("Analytics: level_"), 1)
            << "a success sends only the success event";
        EXPECT_TRUE(run.log.contains("interstitial requested at placement Menu"));
        run.run(1);
        // Eleven values from 0 to the reward actually paid.
        const auto shown = run.textsOf("Canvas/Complete/Coins");
        ASSERT_EQ(shown.size(), 11u);
        EXPECT_EQ(shown.front(), "0");
        // Entry 5 of 0 to 10 is the middle of the count-up, so it shows half the reward, rounded
        // down.
        EXPECT_EQ(shown[5], std::to_string(rewardOf(c.selected) / 2));
        EXPECT_EQ(shown.back(), std::to_string(rewardOf(c.selected)));
        EXPECT_EQ(run.engine.timeScale(), 0);
        run.run(5);
        EXPECT_EQ(run.store().getInt(keys::TotalCoinsEarned), 1000 + rewardOf(c.selected))
            << "paid once";
    }
}

TEST(MissionResult, FailureSendsItsEventAtOnceAndOpensTheScreenTwoSecondsLater) {
    MissionRun run({}, progress(5, 5, 70));
    run.run(4);
    run.log.clear();
    run.controller().levelFail_CompleteStatusEvent(false);
    // No frame has run since the report, so the event must have been sent by the call itself. The
    // doors, by contrast, stay until the screen opens.
    EXPECT_EQ(run.log.count("Analytics: level_failed_Fail_5"), 1);
    run.run(1.9);
    EXPECT_FALSE(run.showing("Canvas/Failed"));
    EXPECT_TRUE(run.showing("Doors"));
    run.run(0.2);
    EXPECT_TRUE(run.showing("Canvas/Failed"));
    EXPECT_TRUE(run.showing("Canvas/RateUs"));
    EXPECT_FALSE(run.showing("Doors"));
    EXPECT_EQ(run.engine.timeScale(), 0);
    EXPECT_EQ(AdsManager_QT::instance->interstitialRequests(), 1);
    EXPECT_FALSE(run.log.contains("level_completed"));
    EXPECT_EQ(run.store().getInt(keys::TotalCoinsEarned), 70);
    EXPECT_EQ(run.store().getInt(keys::TotalLevelsUnlocked), 5);
}

// Two success reports come together and a failure follows half a second later, before the result
// screen is due. Starting from 0 coins, the total equals exactly one reward, and the unlocked
// mission goes from 1 to 2 and no further.
TEST(MissionResult, TheFirstReportDecidesLaterOnesAreIgnored) {
    MissionRun run({}, progress(1, 1));
    run.run(4);
    run.controller().levelFail_CompleteStatusEvent(true);
    run.controller().levelFail_CompleteStatusEvent(true);
    run.run(0.5);
    run.controller().levelFail_CompleteStatusEvent(false);  // the time runs out meanwhile
    run.run(3);
    EXPECT_EQ(run.store().getInt(keys::TotalCoinsEarned), rewardOf(1));
    EXPECT_EQ(run.store().getInt(keys::TotalLevelsUnlocked), 2);
    EXPECT_FALSE(run.showing("Canvas/Failed"));
    EXPECT_FALSE(run.log.contains("level_failed"));
    EXPECT_EQ(run.log.count("a later success report is ignored"), 1);
    EXPECT_EQ(run.log.count("a later failure report is ignored"), 1);
}

TEST(MissionResult, WithoutALedgerThereIsNoCountUpAndTheGameGoesOn) {
    SceneOptions o;
    o.ledger = false;
    MissionRun run(o);
    run.run(4);
    run.controller().levelFail_CompleteStatusEvent(true);
    run.run(3);
    EXPECT_TRUE(run.showing("Canvas/Complete"));
    EXPECT_TRUE(run.textsOf("Canvas/Complete/Coins").empty());
    // With a ledger the game is frozen after the count-up, as the success test shows. Without one
    // there is no count-up, and the time scale stays at 1.
    EXPECT_EQ(run.engine.timeScale(), 1);
    run.controller().AddCoin(30);  // skipped, no crash
}

TEST(MissionResult, AReportDuringThePauseReachesItsScreenOnlyAfterResuming) {
    MissionRun run;
    run.run(4);
    run.controller().pauseGameDialoug();
    EXPECT_TRUE(run.showing("Canvas/Pause"));
    EXPECT_EQ(run.engine.timeScale(), 0);
    run.controller().levelFail_CompleteStatusEvent(false);
    // Five seconds would be more than enough for the two-second wait, but it runs on game time,
    // which stands still during the pause. It elapses only after resumeGameplay(), hence the 2.1 s
    // below.
    run.run(5);
    EXPECT_FALSE(run.showing("Canvas/Failed"));
    run.controller().resumeGameplay();
    EXPECT_FALSE(run.showing("Canvas/Pause"));
    run.run(2.1);
    EXPECT_TRUE(run.showing("Canvas/Failed"));
    EXPECT_TRUE(run.log.contains("Analytics: level_startedGP_Pause_Home_"));
    EXPECT_TRUE(run.log.contains("Analytics: level_startedGP_Resume_"));
}

// The arguments are the finished mission and the number of missions. With ten missions, 2 leads to
// 3 and 8 to 9, but after 9 one of 0 to 8 is drawn.
TEST(MissionButtons, NextAdvancesOrDrawsAnEarlierMissionAfterTheLast) {
    EXPECT_EQ(GameplayScript_Handler::nextMission(2, 10), 3);
    EXPECT_EQ(GameplayScript_Handler::nextMission(8, 10), 9);
    std::vector<int> seen(10, 0);
    for (int seed = 0; seed < 300; ++seed) {
        // Seeding with the loop index makes the draws the same in every run. Three hundred draws
        // over nine missions give about 33 each, so a mission that is never drawn points to the
        // range and not to chance.
        Random::seed(static_cast<std::uint64_t>(seed));
        int n = GameplayScript_Handler::nextMission(9, 10);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 8) << "the last mission is never drawn";
        ++seen[static_cast<std::size_t>(n)];
    }
    for (int i = 0; i <= 8; ++i)
        EXPECT_GT(seen[static_cast<std::size_t>(i)], 0) << "mission " << i << " never drawn";
    EXPECT_EQ(GameplayScript_Handler::nextMission(0, 1), 0) << "a single mission repeats";
}

TEST(MissionButtons, NextWritesTheMissionAndReloadsTheScene) {
    MissionRun run({}, progress(2, 2));
    run.run(4);
    run.controller().levelFail_CompleteStatusEvent(true);
    run.run(3);
    // The old address is kept only to compare with the new one. It must not be used after the
    // reload, which replaces the controller.
    GameplayScript_Handler* before = &run.controller();
    run.controller().next();
    EXPECT_EQ(run.engine.timeScale(), 1);
    EXPECT_EQ(run.store().getInt(keys::SelectedLevel), 3);
    // The event carries the mission just finished, 2, although the selected one is already 3.
    EXPECT_TRUE(run.log.contains("Analytics: level_startedCompleteNextBtn_2"));
    // The scene changes while frames run, not inside next(), so the new controller is looked up
    // only after two of them.
    run.frame();
    run.frame();
    ASSERT_NE(GameplayScript_Handler::gsh.get(), nullptr);
    EXPECT_NE(GameplayScript_Handler::gsh.get(), before);
    EXPECT_EQ(run.controller().selectedLevel, 3);
    EXPECT_TRUE(run.showing("Missions/M3"));
    EXPECT_TRUE(run.showing("Canvas/Loading"));
}

TEST(MissionButtons, RestartShowsWholePercentagesUntilTheReloadedSceneTakesOver) {
    MissionRun run;
    run.run(4);
    run.controller().pauseGameDialoug();
    run.controller().restartGame();
    EXPECT_EQ(run.engine.timeScale(), 1);
    EXPECT_TRUE(run.showing("Canvas/Loading"));
    // Reading the controller after restartGame() still gives the old one, because the reload takes
    // effect in a later frame. The wait below ends when another has taken its place.
    GameplayScript_Handler* before = &run.controller();
    ASSERT_TRUE(run.runUntil([&] { return GameplayScript_Handler::gsh.get() != before; }, 2));
    std::vector<std::string> shown = run.textsOf("Canvas/Loading/Percent");
    ASSERT_GE(shown.size(), 2u);
    // Starting below zero lets a first value of "0%" pass the strictly rising check, which also
    // rejects the same percentage shown twice.
    int last = -1;
    for (const auto& s : shown) {
        ASSERT_GE(s.size(), 2u);
        EXPECT_EQ(s.back(), '%') << s;
        std::string digits = s.substr(0, s.size() - 1);
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << s;
        int v = std::stoi(digits);
        EXPECT_GT(v, last) << "rising";
        EXPECT_LE(v, 100);
        last = v;
    }
    EXPECT_TRUE(run.log.contains("Analytics: level_startedGP_Pause_Restart_"));
    run.frame();
    EXPECT_FALSE(run.showing("Canvas/Pause"));
}

TEST(MissionButtons, HomeShowsTheLoadingPanelWithoutPercentagesAndLoadsTheMenu) {
    MissionRun run;
    run.run(4);
    run.controller().levelFail_CompleteStatusEvent(false);
    run.run(3);
    run.controller().home();
    EXPECT_EQ(run.engine.timeScale(), 1);
    EXPECT_TRUE(run.showing("Canvas/Loading"));
    // The menu is the scene with index 1. It is awaited for at most 2 s, and the recorded texts
    // then show that the panel displayed no percentage on the way.
    ASSERT_TRUE(run.runUntil([&] { return run.engine.activeSceneIndex() == 1; }, 2));
    EXPECT_TRUE(run.textsOf("Canvas/Loading/Percent").empty());
    EXPECT_TRUE(run.log.contains("Analytics: level_startedGP_Success_Home_"));
    EXPECT_NE(StoreScriptHandler::storeScript.get(), nullptr) << "the ledger lives on";
}

TEST(MissionButtons, EveryButtonClicksWhenTheSoundManagerExists) {
    MissionRun run;
    run.run(4);
    auto* sfx = SoundManager::_SoundManager->sfxSourceForTests();
    // The methods are called by name, so a renamed one shows up here as a return value other than
    // 1. Pause comes before resume, which leaves the game running at the end.
    const char* ops[] = {"playButtonSound", "skipButtonPressed", "pauseGameDialoug",
                         "resumeGameplay"};
    for (const char* op : ops) {
        // Silencing the source first means that a sound playing afterwards was started by this
        // call and not by the one before.
        sfx->stop();
        EXPECT_EQ(run.at("Gameplay")->sendMessage(op), 1) << op;
        EXPECT_TRUE(sfx->isPlaying()) << op;
    }
}

// Pausing, resuming and failing each have an event to send, yet the missing relay may be logged
// only once. The failure screen must still open without ads or analytics.
TEST(MissingServices, AMissingFacadeOrRelayIsReportedOnceAndSkipped) {
    SceneOptions o;
    o.facade = false;
    o.relay = false;
    MissionRun run(o);
    run.run(4);
    run.controller().pauseGameDialoug();
    run.controller().resumeGameplay();
    run.controller().levelFail_CompleteStatusEvent(false);
    run.run(3);
    EXPECT_TRUE(run.showing("Canvas/Failed"));
    EXPECT_EQ(run.log.count("no analytics relay"), 1);
    EXPECT_EQ(run.log.count("no ad facade"), 1);
}

TEST(MissingServices, ASelectedMissionOutsideTheListIsReportedAndNothingCrashes) {
    // The list holds missions 0 to 9, so 12 is out of range. The run goes on without a mission,
    // and after 5 s the dialog is open as usual.
    MissionRun run({}, progress(12, 0));
    run.run(5);
    EXPECT_TRUE(run.log.contains("no mission 12 in Levels (it has 10)"));
    EXPECT_TRUE(run.showing("Canvas/Dialog"));
}

}  // namespace
}  // namespace heist::test
