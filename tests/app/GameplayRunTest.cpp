// End-to-end runs of the gameplay scene started on its own, as `heist --scene 2` does: the
// real content, a fresh data directory with the durable store, frames stepped at 60 fps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "ads/AdsManager_QT.h"
#include "app/Game.h"
#include "frontend/SoundManager.h"
#include "mission/GameplayScript_Handler.h"
#include "mission/TimerScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/runner/Script.h"
#include "platform/ui/TextLabel.h"
#include "progress/SavedKeys.h"
#include "progress/StoreScriptHandler.h"
#ifdef HEIST_HAS_AUDIO_OPENAL
#include "platform/audio/AudioSystem.h"
#include "platform/audio_openal/OpenAlOutput.h"
#endif
#include "tests/support/LabelTrace.h"

namespace fs = std::filesystem;

namespace heist {
namespace {

// Coins paid for a success, by mission index. The balances expected below are computed from this
// table, and LongLivedObjectsComeFromTheBootstrapOnceWhateverTheFirstScene holds it against the
// game's own rewardPerLevels.
constexpr int kRewards[] = {300, 400, 500, 600, 700, 800, 900, 1000, 1200, 1500};

// Runs the whole game on a scratch data directory. A test calls start(), drives the game with
// script(), run() or runUntil(), and then judges it by what a player or a later run would find:
// objects showing, label texts in the log, stored settings and recorded events.
struct Game : ::testing::Test {
    fs::path dataDir;
    std::unique_ptr<Engine> engine;
    LogCapture log;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = fs::temp_directory_path() /
                  ("heist-app-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
    }
    void TearDown() override {
        // The engine goes first, so that the game has ended before its data directory is deleted.
        engine.reset();
        std::error_code ec;
        fs::remove_all(dataDir, ec);
    }
    void start(const std::string& scene = "2") {
        GameOptions o;
        o.dataDir = dataDir.string();
        o.scene = scene;
        // A fixed seed, so that random choices repeat from run to run.
        o.seed = 7;
        o.seeded = true;
        std::string error;
        // The new game is created before the assignment destroys the old one. A test that starts
        // twice must therefore call engine.reset() in between, so that two games do not exist at
        // once.
        engine = createGame(o, error);
        ASSERT_NE(engine, nullptr) << error;
    }
    /// Runs a timed script the way --script does, from run time 0.
    void script(const std::string& text, double seconds) {
        std::string error;
        auto s = Script::parse(text, "test.script", error);
        ASSERT_TRUE(s) << error;
        const double dt = 1.0 / 60;
        for (long f = 0; f < std::lround(seconds * 60); ++f) {
            // Script time starts at 0 with each call, whatever the age of the engine. Commands run
            // before the step of the first frame that has reached their time, so those at 0 act
            // before anything is stepped. The last frame begins 1/60 s before `seconds`: with 7.2
            // s there are 432 frames, and a click at 7 still has about 12 frames to take effect.
            s->runDue(*engine, static_cast<double>(f) * dt);
            engine->step(dt);
        }
    }
    void run(double seconds) {
        // The seconds are counted in frames, not in game time, so the same number of steps is made
        // while the time scale is 0.
        for (long f = std::lround(seconds * 60); f > 0; --f) engine->step(1.0 / 60);
    }
    bool runUntil(const std::function<bool()>& done, double maxSeconds) {
        for (long f = std::lround(maxSeconds * 60); f > 0; --f) {
            // Tested before each step and once more after the last. A condition that already holds
            // costs no frame, and one that the last step brings about still counts.
            if (done()) return true;
            engine->step(1.0 / 60);
        }
        return done();
    }
    bool showing(std::string_view path) {
        SceneObject* o = engine->findByPath(path);
        // An object must be active together with its parents to count as showing. A path that
        // finds no object counts as not showing.
        return o && o->activeInHierarchy();
    }
    std::vector<std::string> events() const {
        std::vector<std::string> names;
        std::ifstream in(dataDir / "analytics.jsonl");
        // The pattern must match the whole line, which checks the record's format along with its
        // name.
        const std::regex line(
            R"re(^\{"t": [0-9]+, "session": "[^"]+", "seq": [0-9]+, "ms": [0-9]+, "name": "(.*)"\}$)re");
        for (std::string l; std::getline(in, l);) {
            std::smatch m;
            // A line of another form is kept in the list with a mark, so a comparison fails and
            // prints it. A missing event file gives an empty list.
            names.push_back(std::regex_match(l, m, line) ? m[1].str() : "<malformed " + l + ">");
        }
        return names;
    }
    int lineIndex(std::string_view needle) const {
        const auto& lines = log.lines();
        // Index of the first captured line that holds the text, or -1.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(needle) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> textsOf(std::string_view path) const {
        return test::labelTexts(log, path);
    }
    SettingsStore& store() { return engine->settings(); }
};

TEST_F(Game, TimeUpInTheFirstMissionFailsItOnTheFreshInstallation) {
    start();
    script("0 set SelectedLevel int 0\n", 0.1);
    EXPECT_TRUE(log.contains("shows Canvas/LoadingScreen"));
    // Together with the script above this makes 3.1 s since the start, by which time the loading
    // screen has given way to the dialog.
    run(3);
    EXPECT_TRUE(showing("Canvas/ObjectiveDialog"));
    EXPECT_FALSE(showing("Canvas/LoadingScreen"));
    run(2);
    EXPECT_TRUE(
        log.contains("text Canvas/ObjectiveDialog/Text = \"Break into the electronics shop and "
                     "take the safe's cash.\""));
    std::vector<std::string> readouts = textsOf("Canvas/HUD/Timer");
    ASSERT_FALSE(readouts.empty());
    for (const auto& r : readouts)
        EXPECT_TRUE(std::regex_match(r, std::regex(R"( \d\d : \d\d)"))) << r;
    // The first readout already shows a second gone from five minutes. The leading space is part
    // of the label's text.
    EXPECT_EQ(readouts.front(), " 04 : 59");

    // No button has been clicked, so the countdown runs out with the mission left alone. The limit
    // of 300 s comes on top of the 5.1 s already run, enough for a countdown of just under five
    // minutes.
    ASSERT_TRUE(runUntil([&] { return log.contains("hhkahlha"); }, 300));
    EXPECT_EQ(events(), std::vector<std::string>{"level_failed_Fail_0"}) << "sent at once";
    auto* timerLabel = engine->findByPath("Canvas/HUD/Timer")->getComponent<TextLabel>();
    EXPECT_EQ(timerLabel->getText(), " 00 : 00");
    EXPECT_EQ(timerLabel->color, TimerScript::kWarningColor);
    EXPECT_FALSE(showing("Canvas/FailedScreen"));
    // Brackets the delay before the failure screen: still hidden 117 frames after the time ran
    // out, showing 6 frames later, so it comes after about 2 s.
    run(1.95);
    EXPECT_FALSE(showing("Canvas/FailedScreen"));
    run(0.1);
    EXPECT_TRUE(showing("Canvas/FailedScreen"));
    EXPECT_TRUE(showing("Canvas/RateUsButton"));
    EXPECT_EQ(engine->timeScale(), 0);
    EXPECT_EQ(store().getInt(keys::TotalLevelsUnlocked), 0);
    EXPECT_EQ(store().getInt(keys::ComingFromGP), 1);
    EXPECT_EQ(AdsManager_QT::instance->interstitialRequests(), 1);
}

TEST_F(Game, AMissionWithACutScenePlaysItBeforeTheDialog) {
    start();
    // Both values are set before the first frame is stepped. Mission 4 is selected and unlocked,
    // and 3.1 s is enough to get past the loading screen.
    script("0 set SelectedLevel int 4\n0 set TotalLevelsUnlocked int 4\n", 3.1);
    EXPECT_TRUE(showing("Missions/Hot Wheels/CutScene"));
    EXPECT_FALSE(showing("Canvas/ObjectiveDialog"));
    run(5.1);  // half of the 10-second cut-scene
    EXPECT_TRUE(showing("Canvas/SkipButton"));
    script("0 click Canvas/SkipButton\n", 0.1);
    EXPECT_TRUE(showing("Canvas/ObjectiveDialog"));
    EXPECT_FALSE(showing("Missions/Hot Wheels/CutScene"));
    EXPECT_FALSE(showing("Canvas/SkipButton"));
    run(2);
    EXPECT_TRUE(
        log.contains("text Canvas/ObjectiveDialog/Text = \"Steal the collector's car and deliver "
                     "it to the garage.\""));
    // Starting the mission from the dialog must close it, also after a skipped cut-scene.
    script("0 click Canvas/ObjectiveDialog/StartButton\n", 0.1);
    EXPECT_FALSE(showing("Canvas/ObjectiveDialog"));
}

TEST_F(Game, AReportedSuccessPaysOnceUnlocksCountsUpAndTheButtonsLoadTheRightScenes) {
    start();
    // The success is reported at 5 s, and the remaining 3 s leave room for the result screen and
    // its coin count. From 50 coins, mission 1 pays 400, which makes 450.
    script(
        "0 set SelectedLevel int 1\n"
        "0 set TotalLevelsUnlocked int 1\n"
        "0 set TotalCoinsEarned int 50\n"
        "0 set FirstTimeComing_1 int 1\n"  // the menu's first-launch grant is behind us
        "5 call Gameplay GameplayScript_Handler.levelFail_CompleteStatusEvent true\n",
        8);
    EXPECT_TRUE(showing("Canvas/CompleteScreen"));
    EXPECT_EQ(store().getInt(keys::TotalCoinsEarned), 50 + kRewards[1]);
    EXPECT_EQ(store().getInt(keys::TotalLevelsUnlocked), 2);
    ASSERT_EQ(kRewards[1], 400);
    // The label counts up in ten equal steps of 400 / 10 = 40, with the starting 0 as the eleventh
    // text.
    EXPECT_EQ(textsOf("Canvas/CompleteScreen/Coins"),
              (std::vector<std::string>{"0", "40", "80", "120", "160", "200", "240", "280", "320",
                                        "360", "400"}));
    EXPECT_EQ(engine->timeScale(), 0);

    // Restart: whole percentages, each followed by "%", then a fresh run of the same mission.
    GameplayScript_Handler* first = GameplayScript_Handler::gsh.get();
    script("0 click Canvas/CompleteScreen/RestartButton\n", 0.1);
    // The handler reached through `gsh` is replaced when the scene reloads and may be empty in
    // between, hence the null test. `first` is only compared, not dereferenced, as its object may
    // be gone by then.
    ASSERT_TRUE(runUntil(
        [&] {
            return GameplayScript_Handler::gsh.get() && GameplayScript_Handler::gsh.get() != first;
        },
        2));
    std::vector<std::string> percents = textsOf("Canvas/LoadingScreen/Percent");
    ASSERT_GE(percents.size(), 2u);
    // One to three digits and the sign, with no fraction.
    for (const auto& p : percents) EXPECT_TRUE(std::regex_match(p, std::regex(R"(\d{1,3}%)"))) << p;
    EXPECT_EQ(engine->timeScale(), 1);
    EXPECT_EQ(store().getInt(keys::TotalCoinsEarned), 50 + kRewards[1]) << "paid once";

    // Next, from the success screen of the reloaded run: mission 2.
    script(
        "4 call Gameplay GameplayScript_Handler.levelFail_CompleteStatusEvent true\n"
        "7 click Canvas/CompleteScreen/NextButton\n",
        7.2);
    // Next moves the selection from mission 1 to 2.
    EXPECT_EQ(store().getInt(keys::SelectedLevel), 2);
    EXPECT_EQ(store().getInt(keys::TotalLevelsUnlocked), 2)
        << "replaying mission 1 unlocks nothing";
    // The reward is paid once per successful run, not once per mission: the replay pays again,
    // giving 50 + 2 * 400 = 850.
    EXPECT_EQ(store().getInt(keys::TotalCoinsEarned), 50 + 2 * kRewards[1]);
    run(0.1);
    EXPECT_TRUE(showing("Missions/Cash Point"));

    // Home from the pause dialog: the main menu.
    script(
        "4 click Canvas/HUD/PauseButton\n"
        "4.2 click Canvas/PauseScreen/ResumeButton\n"
        "4.4 click Canvas/HUD/PauseButton\n"
        "4.6 click Canvas/PauseScreen/HomeButton\n",
        6);
    EXPECT_EQ(engine->activeSceneIndex(), 1);
    // The balance is read through the store object in the menu scene, so it has survived the scene
    // change.
    EXPECT_EQ(StoreScriptHandler::storeScript->getTotalEarnedCoins(), 50 + 2 * kRewards[1]);

    // One event for each action above, in order. The names do not follow the screens: Restart on
    // the success screen is sent as GP_Pause_Restart, opening the pause dialog as GP_Pause_Home,
    // and Home in that dialog as GP_Success_Home. The 1 after CompleteNextBtn is the mission just
    // finished, not the one selected next.
    EXPECT_EQ(events(), (std::vector<std::string>{
                            "level_completed_Success_1",
                            "level_started_GP_Pause_Restart_",
                            "level_completed_Success_1",
                            "level_started_CompleteNextBtn_1",
                            "level_started_GP_Pause_Home_",
                            "level_started_GP_Resume_",
                            "level_started_GP_Pause_Home_",
                            "level_started_GP_Success_Home_",
                        }));
}

// Keys and gamepad: P or start pauses and resumes, Escape closes the topmost dialog; while the
// loading screen or a result screen shows they do not pause the mission under it.
TEST_F(Game, PauseAndCancelKeysWorkTheMissionsDialogs) {
    start();
    // Script lines for one short press, held for 0.05 s or 3 frames. Presses can be joined into
    // one script as long as their times rise: at 0, 0.1 and 0.2 each button is up again before the
    // next goes down.
    auto press = [&](const char* button, double at) {
        return std::to_string(at) + " button " + button + " down\n" + std::to_string(at + 0.05) +
               " button " + button + " up\n";
    };
    // At 1 s the loading screen still shows: the key changes nothing.
    script(press("Pause", 1), 1.5);
    EXPECT_FALSE(showing("Canvas/PauseScreen"));
    // Waits for the dialog itself instead of a fixed time, because the next key press must find it
    // open.
    ASSERT_TRUE(runUntil([&] { return showing("Canvas/ObjectiveDialog"); }, 10));
    script(press("Cancel", 0), 0.2);
    EXPECT_FALSE(showing("Canvas/ObjectiveDialog")) << "Escape closes the objective dialog";
    EXPECT_FALSE(showing("Canvas/PauseScreen")) << "and only that";
    script(press("Pause", 0), 0.2);
    EXPECT_TRUE(showing("Canvas/PauseScreen"));
    // The time scale is 0 from here on, so the next press also shows that keys still work in a
    // paused game.
    EXPECT_EQ(engine->timeScale(), 0);
    script(press("Cancel", 0), 0.2);
    EXPECT_FALSE(showing("Canvas/PauseScreen"));
    EXPECT_EQ(engine->timeScale(), 1);

    // Down then Submit on the pause dialog presses its first button, Resume.
    script(press("Pause", 0) + press("Down", 0.1) + press("Submit", 0.2), 0.4);
    EXPECT_FALSE(showing("Canvas/PauseScreen"));
    EXPECT_EQ(engine->timeScale(), 1);

    // 2.5 s is longer than the delay of about 2 s between a failure and its screen.
    script("0 call Gameplay GameplayScript_Handler.levelFail_CompleteStatusEvent false\n", 2.5);
    ASSERT_TRUE(showing("Canvas/FailedScreen"));
    script(press("Pause", 0), 0.2);
    EXPECT_FALSE(showing("Canvas/PauseScreen")) << "no pause over a result";
    script(press("Cancel", 0), 0.2);
    // Going home loads another scene, so it is waited for by name for up to 5 s.
    EXPECT_TRUE(runUntil([&] { return engine->activeSceneName() == "menu"; }, 5))
        << "Escape on a result screen goes home";
}

#ifdef HEIST_HAS_AUDIO_OPENAL
// A scripted minute of a mission rendered through OpenAL Soft's loopback device: music,
// clicks and the result jingle mix to something audible that never clips.
TEST_F(Game, AScriptedMinuteMixesAudiblyWithoutClipping) {
    start();
    std::string error;
    // The loopback device plays nothing by itself: the test pulls the mixed samples with render().
    // Where it cannot be opened, the test is skipped, not failed.
    auto loop = OpenAlOutput::openLoopback(48000, error);
    if (!loop) GTEST_SKIP() << error;
    // Kept because the next line moves ownership into the audio system. The pointer stays good for
    // as long as that output is in use.
    OpenAlOutput* out = loop.get();
    AudioSystem::of(*engine)->setOutput(std::move(loop));
    std::string text =
        "0 set FirstTimeComing_1 int 1\n"
        "5 click Canvas/ObjectiveDialog/StartButton\n"
        "20 click Canvas/HUD/PauseButton\n"
        "25 click Canvas/PauseScreen/ResumeButton\n"
        "50 call Gameplay GameplayScript_Handler.levelFail_CompleteStatusEvent true\n";
    auto s = Script::parse(text, "mix.script", error);
    ASSERT_TRUE(s) << error;
    std::vector<float> buf(800 * 2);  // one 60 fps frame of stereo at 48 kHz
    double energy = 0, peak = 0;
    std::size_t samples = 0;
    // 60 s of 60 frames. Each frame steps the game and then renders 48000 / 60 = 800 stereo
    // frames, so sound and game time advance together.
    for (long f = 0; f < 60 * 60; ++f) {
        s->runDue(*engine, static_cast<double>(f) / 60);
        engine->step(1.0 / 60);
        out->render(buf.data(), 800);
        for (float x : buf) {
            // Sums the squares for the mean level and keeps the largest absolute sample for the
            // clipping test.
            energy += double(x) * x;
            peak = std::max(peak, std::fabs(double(x)));
        }
        samples += buf.size();
    }
    // Root mean square over both channels of the whole minute, 3600 * 1600 = 5,760,000 samples,
    // including the stretch from 20 to 25 s spent in the pause dialog.
    const double rms = std::sqrt(energy / static_cast<double>(samples));
    EXPECT_GT(rms, 0.01) << "the minute is not silent";
    EXPECT_LT(peak, 1.0) << "and never clips";
}
#endif

TEST_F(Game, NextAfterTheLastMissionPicksAnEarlierOne) {
    start();
    // Index 9 is the last of the ten missions. Next is called as an operation here, 3 s after the
    // success was reported.
    script(
        "0 set SelectedLevel int 9\n0 set TotalLevelsUnlocked int 9\n"
        "16 call Gameplay GameplayScript_Handler.levelFail_CompleteStatusEvent true\n"
        "19 call Gameplay GameplayScript_Handler.next\n",
        19.2);
    // There is no mission 10 to unlock, so the count stays at 9. The following selection is
    // checked only by its range, 0 to 8, which rules out the mission just played.
    EXPECT_EQ(store().getInt(keys::TotalLevelsUnlocked), 9);
    int next = store().getInt(keys::SelectedLevel);
    EXPECT_GE(next, 0);
    EXPECT_LE(next, 8);
}

TEST_F(Game, LongLivedObjectsComeFromTheBootstrapOnceWhateverTheFirstScene) {
    for (const char* scene : {"0", "1", "2"}) {
        SCOPED_TRACE(scene);
        start(scene);
        run(0.1);
        ASSERT_NE(StoreScriptHandler::storeScript.get(), nullptr);
        ASSERT_NE(SoundManager::_SoundManager.get(), nullptr);
        ASSERT_NE(AdsManager_QT::instance.get(), nullptr);
        // Ties the table at the top to the rewards the game has loaded. If the content changes its
        // rewards, both must change together.
        EXPECT_EQ(StoreScriptHandler::storeScript->rewardPerLevels,
                  std::vector<int>(std::begin(kRewards), std::end(kRewards)));
        // The addresses and the number of persistent roots are noted once per start. After each
        // scene change a replaced object would show as another address, and a second copy left
        // beside it as a higher count.
        StoreScriptHandler* ledger = StoreScriptHandler::storeScript.get();
        SoundManager* sound = SoundManager::_SoundManager.get();
        std::size_t persistent = engine->persistentRoots().size();
        // Goes through the gameplay scene and the menu and back. When the run began in scene 2,
        // the first load is a reload of the same scene.
        for (int s : {2, 1, 2}) {
            engine->loadScene(s);
            run(0.1);
            EXPECT_EQ(StoreScriptHandler::storeScript.get(), ledger);
            EXPECT_EQ(SoundManager::_SoundManager.get(), sound);
            EXPECT_EQ(engine->persistentRoots().size(), persistent);
        }
        // Ends this game before the next start() creates another. The data directory stays, so
        // later rounds start on the settings of earlier ones.
        engine.reset();
    }
}

TEST_F(Game, ASinkThatCannotWriteIsLoggedAndTheGameGoesOn) {
    // A directory under the event file's name makes opening that file for writing fail, while the
    // rest of the data directory stays usable.
    fs::create_directories(dataDir / "analytics.jsonl");  // the event file's place is taken
    start();
    script(
        "0 set SelectedLevel int 0\n"
        "4 call Gameplay GameplayScript_Handler.pauseGameDialoug\n"
        "5 call Gameplay GameplayScript_Handler.resumeGameplay\n"
        "6 call Gameplay GameplayScript_Handler.levelFail_CompleteStatusEvent false\n",
        9);
    // Pause, resume and failure each send one event, so there are three errors: a failed write is
    // reported each time, not just once.
    EXPECT_EQ(log.count("Analytics: Error in Analytics: "), 3);
    EXPECT_TRUE(showing("Canvas/FailedScreen"));
    // The event still appears in the log although it could not be written to the file.
    EXPECT_GE(lineIndex("level  GP_Pause_Home"), 0);
}

// The demo walk of content/demo: from mission 0's spawn point on foot, through the front door,
// into the electronics shop; `print` shows where he ended up.
TEST_F(Game, TheDemoWalkTakesThePlayerIntoTheElectronicsShop) {
    start();
    std::ifstream in(defaultContentDir() + "/demo/electronics_shop.script");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    // The commands come from the demo's own script file, so this test depends on its timing: the
    // walk and its last `print` must fit into 15.5 s.
    script(text.str(), 15.5);
    const int at = lineIndex("Player at (");
    ASSERT_GE(at, 0);
    // The script may print the position more than once. The last line counts, as it tells where
    // the walk ended.
    int last = at;
    for (int i = at; i < static_cast<int>(log.lines().size()); ++i)
        if (log.lines()[static_cast<std::size_t>(i)].text.find("Player at (") != std::string::npos)
            last = i;
    float x = 0, y = 0, z = 0;
    // All three numbers must be read, or the test stops here and shows the line instead of judging
    // the position by zeros.
    ASSERT_EQ(std::sscanf(log.lines()[static_cast<std::size_t>(last)].text.c_str(),
                          "Player at (%f, %f, %f)", &x, &y, &z),
              3)
        << log.lines()[static_cast<std::size_t>(last)].text;
    // The shop's floor: 12 m along the street (z -12 .. 0), from the front wall at x 42 in.
    EXPECT_GT(x, 43);
    EXPECT_LT(x, 53);
    EXPECT_GT(z, -12);
    EXPECT_LT(z, 0);
    // 0.15 + 1.02 gives 1.17, so heights from 1.07 to 1.27 pass. A player who had fallen through
    // the floor or stood on something tall would be outside that band.
    EXPECT_NEAR(y, 0.15f + 1.02f, 0.1f) << "standing on the shop's floor";
}

}  // namespace
}  // namespace heist
