// The bot on the real game: missions played from the splash to the result through the
// player's controls, their recordings played back to the same states (so nothing but the
// controls moved the game), a countdown too short for the route lost as time up, and the
// command line's faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/Game.h"
#include "app/ReplayCommand.h"
#include "mission/GameplayScript_Handler.h"
#include "mission/LevelModel_Handler.h"
#include "mission/MissionPlan.h"
#include "mission/TimerScript.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/replay/ReplayFile.h"
#include "progress/SavedKeys.h"
#include "tools/bot/BotCommand.h"
#include "tools/bot/BotMission.h"

namespace heist::test {
namespace {

namespace fs = std::filesystem;

// Whole missions are played by the bot and judged by the result it returns and by the save it
// leaves on disk. The fixture gives each test a folder of its own: unlockUpTo writes the wanted
// progress there, playMission runs on it, and stored opens the game once more to read what was
// kept. State passes between these steps through that folder alone, so preparing comes before
// playing and reading after it. The plan test plays nothing and compares the planned steps with
// the mission's own, while the command-line test looks at the return code and at which stream got
// the text.
struct BotRuns : ::testing::Test {
    LogCapture quiet;
    // The process id and the test's name are both in the path, so tests running at the same time
    // in separate processes do not write into each other's saves.
    fs::path dir = fs::temp_directory_path() /
                   ("heist-bot-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    BotRuns() {
        // An earlier process may have had the same id and left its folder behind; its progress
        // would make a fresh save look played.
        fs::remove_all(dir);
        fs::create_directories(dir / "save");
    }
    ~BotRuns() override {
        std::error_code ec;
        // The overload taking an error code is used because a destructor must not throw; a folder
        // that can't be deleted is left in place.
        fs::remove_all(dir, ec);
    }
    BotMissionOptions options(int mission) {
        BotMissionOptions o;
        o.mission = mission;
        o.dataDir = (dir / "save").string();
        return o;
    }
    /// The save as the career leaves it before `mission` (the missions before it won).
    void unlockUpTo(int mission, int coins) {
        // This game exists only to write the settings: it is gone when the function returns, and
        // the bot later opens the same folder with a game of its own.
        GameOptions g;
        g.dataDir = (dir / "save").string();
        std::string error;
        auto e = createGame(g, error);
        // A failed ASSERT leaves only this helper, not the test that called it, which would then
        // go on with the save unprepared.
        ASSERT_TRUE(e) << error;
        e->settings().setInt(keys::TotalLevelsUnlocked, mission);
        e->settings().setInt(keys::FirstTimeComing, 1);
        e->settings().setInt(keys::TotalCoinsEarned, coins);
    }
    // A result of -1 means either that the key was never stored or that the game could not be
    // created.
    int stored(std::string_view key) {
        GameOptions g;
        g.dataDir = (dir / "save").string();
        std::string error;
        auto e = createGame(g, error);
        return e ? e->settings().getInt(key, -1) : -1;
    }
};

TEST_F(BotRuns, MissionZeroFromAFreshSaveIsWonAndItsRecordingPlaysBackTheSame) {
    BotMissionOptions o = options(0);
    o.recordTo = (dir / "mission-0.replay").string();
    const BotResult r = playMission(o);
    ASSERT_TRUE(r.played) << r.why;
    EXPECT_TRUE(r.won) << r.why;
    EXPECT_EQ(r.name, "Night Shift");
    EXPECT_GT(r.timeUsed, 5);
    EXPECT_LT(r.timeUsed, r.countdown);
    EXPECT_EQ(r.spent, 500) << "the universal hacking tool";
    EXPECT_EQ(r.earned, 300) << "the mission's reward";
    // Traced: 500 to begin with, minus 500 for the tool, plus 300 as reward gives 300.
    EXPECT_EQ(r.balance, 300) << "the first visit's 500, less the tool, plus the reward";
    EXPECT_EQ(stored(keys::TotalLevelsUnlocked), 1);

    std::string error;
    auto replay = ReplayFile::load(o.recordTo, error);
    ASSERT_TRUE(replay) << error;
    fs::create_directories(dir / "playback");
    // The playback gets an empty folder because the recording began from a fresh save; in the
    // folder used above mission 0 is already won and the states would differ from the start.
    auto engine = startReplayGame(*replay, defaultContentDir(), error, (dir / "playback").string());
    ASSERT_TRUE(engine) << error;
    std::string difference;
    EXPECT_TRUE(verifyReplay(*engine, *replay, difference)) << difference;
}

TEST_F(BotRuns, TheCarIsDrivenToTheGarageAndDelivered) {
    unlockUpTo(4, 2100);
    const BotResult r = playMission(options(4));
    ASSERT_TRUE(r.played) << r.why;
    EXPECT_TRUE(r.won) << r.why;
    EXPECT_EQ(r.earned, 700);
    EXPECT_EQ(stored("Item9"), 1) << "the car joins the loot";
}

TEST_F(BotRuns, ACountdownShorterThanTheRouteIsLostAsTimeUp) {
    BotMissionOptions o = options(0);
    // The hook shortens the time on the mission object itself, so the route and the bot stay as
    // they are and only the clock decides.
    o.onPlay = [](Engine&, SceneObject& mission) {
        // The route takes about twenty seconds; eight are left.
        if (auto* model = mission.getComponent<LevelModel_Handler>())
            if (TimerScript* t = model->timerScript.get()) t->time = 8;
    };
    const BotResult r = playMission(o);
    ASSERT_TRUE(r.played) << r.why;
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.why, "time up");
    // Below 1 rather than equal to 0, because a key that was never written reads as -1.
    EXPECT_LT(stored(keys::TotalLevelsUnlocked), 1) << "nothing unlocked";
    EXPECT_NE(resultLine(r).find("lost (time up)"), std::string::npos) << resultLine(r);
}

TEST(BotPlans, ShortOfAToolsPriceTheLootHeldIsSoldFirstWhereThePawnShopIsOpen) {
    LogCapture quiet;
    struct Case {
        int mission, coins, necklaces;
        bool sellFirst;
    } cases[] = {
        {6, 400, 4, true},    // the lock picker (1000) with 400 coins and 1000 in loot
        {6, 1000, 4, false},  // affordable as it is
        {6, 400, 0, false},   // nothing to sell: the buy step is left to fail
        {0, 100, 4, false},   // mission 0 has no black market
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission << ", " << c.coins << " coins, "
                                        << c.necklaces << " necklaces");
        GameOptions g;
        g.scene = "2";
        std::string error;
        auto e = createGame(g, error);
        ASSERT_TRUE(e) << error;
        e->settings().setInt(keys::SelectedLevel, c.mission);
        e->settings().setInt(keys::TotalLevelsUnlocked, c.mission);
        e->settings().setInt(keys::TotalCoinsEarned, c.coins);
        e->settings().setInt("Item3", c.necklaces);
        e->step(1.0 / 60);
        auto* gsh = GameplayScript_Handler::gsh.get();
        ASSERT_NE(gsh, nullptr);
        SceneObject* mission = gsh->Levels[static_cast<std::size_t>(c.mission)].get();
        ASSERT_NE(mission, nullptr);
        // The mission's own steps are copied before planning, so the sizes compared below are
        // those before and after missionPlan.
        const std::vector<PlanStep> own = mission->getComponent<MissionPlan>()->steps;
        const std::vector<PlanStep> plan = missionPlan(*e, *mission);
        // In the first case 400 coins fall short of 1000, so one Sell step is added; with 1000
        // coins the plan keeps its length.
        ASSERT_EQ(plan.size(), own.size() + (c.sellFirst ? 1 : 0));
        const auto buy = std::find_if(plan.begin(), plan.end(), [](const PlanStep& s) {
            return s.kind == PlanStepKind::Buy;
        });
        ASSERT_NE(buy, plan.end());
        if (c.sellFirst) {
            // The step before buy is read next, which is only valid if buy is not the first one.
            ASSERT_NE(buy, plan.begin());
            const PlanStep& sell = *(buy - 1);
            EXPECT_EQ(sell.kind, PlanStepKind::Sell);
            ASSERT_TRUE(sell.at);
            EXPECT_EQ(sell.at->name(), "PawnZone");
        }
    }
}

TEST(BotCommandLine, BadCommandsAreRefusedWithTheUsage) {
    LogCapture quiet;
    // In order: no choice of mission, a missing value, a number out of range, a value that is no
    // number, two choices that exclude each other, a negative seed and an unknown flag.
    const std::vector<std::vector<std::string>> bad = {
        {"bot"},
        {"bot", "--mission"},
        {"bot", "--mission", "10"},
        {"bot", "--mission", "x"},
        {"bot", "--all", "--mission", "1"},
        {"bot", "--all", "--seed", "-1"},
        {"bot", "--all", "--fast"},
    };
    for (const auto& args : bad) {
        std::ostringstream out, err;
        // Code 2 goes with text on the error stream only; the last argument names the failing
        // case.
        EXPECT_EQ(runBotCommand(args, out, err), 2) << args.back();
        EXPECT_FALSE(err.str().empty()) << args.back();
        EXPECT_TRUE(out.str().empty()) << args.back();
    }
}

}  // namespace
}  // namespace heist::test
