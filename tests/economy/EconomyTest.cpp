// The economy report: the replay arithmetic on a table of cases and on a small career where a
// tool is out of reach, the plot's script and child process (a failing and a silent plotter,
// names that would break a quoted string), the command line's faults, and the command end to
// end on the shipped content.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/store/SqliteSettingsStore.h"
#include "progress/SavedKeys.h"
#include "tests/support/TempDir.h"
#include "tools/economy/EconomyCareer.h"
#include "tools/economy/EconomyCommand.h"
#include "tools/economy/EconomyPlot.h"
#include "tools/economy/EconomyTable.h"

namespace heist::test {
namespace {

namespace fs = std::filesystem;

/// An environment variable set for the test's length.
struct EnvVar {
    std::string name;
    std::optional<std::string> old;
    EnvVar(std::string n, const std::string& value) : name(std::move(n)) {
        if (const char* v = std::getenv(name.c_str())) old = v;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    ~EnvVar() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
};

TEST(ReplayArithmetic, PlaysToAffordRoundsUpAndNeverWhenAPlayPaysNothing) {
    struct Case {
        int price, atHand, perPlay;
        std::optional<int> plays;
    };
    const Case cases[] = {
        {500, 500, 300, 0},                  // the price exactly: affordable now
        {500, 800, 0, 0},                    // affordable whatever a play pays
        {1000, 300, 700, 1},                 // exactly one play short
        {1000, 300, 600, 2},                 // 700 short at 600 a play: the second play covers it
        {1200, 0, 600, 2},                   // an exact multiple
        {1201, 0, 600, 3},                   // one coin more: one play more
        {1000, -200, 600, 2},                // a balance below zero counts as it stands
        {1000, 999, 0, std::nullopt},        // one coin short and no play pays
        {1000, 0, -50, std::nullopt},        // a replay that loses coins does not get there
        {INT_MAX, INT_MIN + 1, 1, INT_MAX},  // a shortfall beyond an int saturates, no wrap
    };
    for (const Case& k : cases)
        EXPECT_EQ(playsToAfford(k.price, k.atHand, k.perPlay), k.plays)
            << k.price << " " << k.atHand << " " << k.perPlay;
}

/// A three-mission career: a fresh save with 500 coins, the first mission buys tool 0 (500),
/// the third needs tool 1 (2000).
CareerEconomy smallCareer() {
    CareerEconomy c;
    c.seed = 7;
    c.items = {{ShopItem::Kind::Tool, 0, "Hacking tool", 500, 0},
               {ShopItem::Kind::Tool, 1, "Lock picker", 2000, 2},
               {ShopItem::Kind::Weapon, 0, "Pistol", 600, -1}};
    auto mission = [](int index, const char* name, int coins, int loot, std::optional<int> pays,
                      std::vector<bool> owned) {
        MissionEconomy m;
        m.mission = index;
        m.name = name;
        m.played = m.won = true;
        m.coins = coins;
        m.loot = loot;
        m.replayPays = pays;
        m.owned = std::move(owned);
        return m;
    };
    c.missions = {mission(0, "First", 300, 0, 300, {true, false, false}),
                  mission(1, "Second", 700, 100, 500, {true, false, false}),
                  mission(2, "Third", 800, 0, 900, {true, true, false})};
    return c;
}

TEST(ReplayArithmetic, TheBestWonMissionSoFarIsReplayedAndLostOnesDoNotCount) {
    CareerEconomy c = smallCareer();
    EXPECT_EQ(bestReplay(c.missions, 0), 0);
    EXPECT_EQ(bestReplay(c.missions, 1), 1);
    EXPECT_EQ(bestReplay(c.missions, 2), 2);
    // After mission 1: 800 at hand, the lock picker 1200 short at 500 a replay of mission 1.
    EXPECT_EQ(playsNeeded(c, 1, 1), 3);
    EXPECT_EQ(playsNeeded(c, 2, 0), 1);  // the pistol after the first: 300 short at 300
    // A lost mission or one whose replay was not measured is not replayed; a tie keeps the
    // earlier mission.
    c.missions[1].won = false;
    EXPECT_EQ(bestReplay(c.missions, 1), 0);
    c.missions[1].won = true;
    c.missions[1].replayPays.reset();
    EXPECT_EQ(bestReplay(c.missions, 1), 0);
    c.missions[1].replayPays = 300;
    EXPECT_EQ(bestReplay(c.missions, 1), 0);
    // No mission won: nothing pays, so an item out of reach stays out of reach.
    for (MissionEconomy& m : c.missions) m.won = false;
    EXPECT_EQ(bestReplay(c.missions, 2), -1);
    EXPECT_EQ(playsNeeded(c, 1, 1), std::nullopt);
    EXPECT_EQ(playsNeeded(c, 0, 1), 0);  // 800 at hand cover its 500
}

/// The line of `text` that starts with `start`, or empty.
std::string lineStarting(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(start, 0) == 0) return line;
    return {};
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

TEST(ReplayArithmetic, TheReportShowsTheStallBeforeTheMissionThatNeedsTheTool) {
    const CareerEconomy c = smallCareer();
    std::ostringstream out;
    printEconomy(c, out);
    const std::string s = out.str();
    // The career's three rows, then the items.
    EXPECT_NE(s.find("  0  First            won"), std::string::npos) << s;
    EXPECT_NE(s.find("  2  Third            won"), std::string::npos) << s;
    // After mission 1 the lock picker, which mission 2 needs, takes three replays: marked.
    EXPECT_EQ(
        words(lineStarting(s, "  Lock picker ")),
        (std::vector<std::string>{"Lock", "picker", "2000", "2", "6", "3*", "own", "after", "2"}));
    EXPECT_EQ(words(lineStarting(s, "  replay of (mission)")),
              (std::vector<std::string>{"replay", "of", "(mission)", "0", "1", "2"}));
    EXPECT_NE(s.find("mission 2 Third needs the Lock picker (2000 coins) with 800 at hand: 3 "
                     "replays of mission 1 Second first"),
              std::string::npos)
        << s;
    EXPECT_EQ(s.find("nowhere on the missions' route"), std::string::npos) << s;
    EXPECT_NE(s.find("with 800 at hand: every item is affordable"), std::string::npos) << s;
}

TEST(PlotLabels, CloseLevelsAreSpreadApartAroundTheirMeanAndFarOnesStay) {
    const std::vector<double> at = spreadLabels({500, 600, 1000, 1500, 1540, 1560, 4000}, 100);
    ASSERT_EQ(at.size(), 7u);
    EXPECT_DOUBLE_EQ(at[0], 500);
    EXPECT_DOUBLE_EQ(at[1], 600);
    EXPECT_DOUBLE_EQ(at[2], 1000);
    // 1500, 1540 and 1560 around their mean, 1533.3, a gap apart.
    EXPECT_NEAR(at[3], 1433.33, 0.01);
    EXPECT_NEAR(at[4], 1533.33, 0.01);
    EXPECT_NEAR(at[5], 1633.33, 0.01);
    EXPECT_DOUBLE_EQ(at[6], 4000);
    // A run pushed into the one below merges with it.
    const std::vector<double> merged = spreadLabels({0, 100, 150, 160}, 100);
    for (std::size_t i = 1; i < merged.size(); ++i)
        EXPECT_GE(merged[i] - merged[i - 1], 100 - 1e-9);
}

TEST(PlotScript, NamesFromTheContentStayInsideTheirStrings) {
    EXPECT_EQ(gnuplotQuoted("O'Hara's"), "'O''Hara''s'");
    EXPECT_EQ(gnuplotQuoted("two\nlines\t"), "'two lines '");
    CareerEconomy c = smallCareer();
    c.missions[0].name = "Bob's'; system 'touch /tmp/x";
    c.missions[1].bought = {"Lock\npicker"};
    const std::string script = plotScript(c);
    EXPECT_NE(script.find("'0 Bob''s''; system ''touch /tmp/x' 0"), std::string::npos) << script;
    EXPECT_NE(script.find("'bought Lock picker'"), std::string::npos) << script;
    EXPECT_EQ(script.find("set output"), std::string::npos);  // the PNG goes to standard output
}

/// A stand-in plotter: a shell script that does what `body` says.
fs::path fakePlotter(const fs::path& dir, const std::string& body) {
    const fs::path p = dir / "fake-gnuplot";
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p;
}

TEST(PlotProcess, GnuplotDrawsAPngAndAFailingOrSilentPlotterIsReported) {
    TempDir t("economy");
    CareerEconomy c = smallCareer();
    c.missions[2].name = "O'Hara's \"vault\"";
    const std::string gnuplot = findGnuplot();
    ASSERT_FALSE(gnuplot.empty()) << "gnuplot is not installed (scripts/install-deps.sh)";
    const fs::path png = t.path() / "plot.png";
    EXPECT_EQ(writePlot(c, gnuplot, t.path().string(), png.string()), "");
    int w = 0, h = 0;
    ASSERT_TRUE(pngSize(png.string(), w, h));
    EXPECT_EQ(w, kPlotWidth);
    EXPECT_EQ(h, kPlotHeight);

    const fs::path failing =
        fakePlotter(t.path(), "echo 'line 3: undefined variable: x' >&2; exit 3");
    EXPECT_EQ(writePlot(c, failing.string(), t.path().string(), (t.path() / "a.png").string()),
              "gnuplot failed (exit code 3): line 3: undefined variable: x");
    EXPECT_FALSE(fs::exists(t.path() / "a.png"));
    const fs::path silent = fakePlotter(t.path(), "echo 'not a picture'");
    EXPECT_EQ(writePlot(c, silent.string(), t.path().string(), (t.path() / "b.png").string()),
              "gnuplot wrote no PNG");
    EXPECT_FALSE(fs::exists(t.path() / "b.png"));
    EXPECT_NE(writePlot(c, (t.path() / "missing").string(), t.path().string(),
                        (t.path() / "c.png").string())
                  .find("cannot run"),
              std::string::npos);
}

TEST(EconomyCommandLine, BadOptionsAndUnwritablePlotsAreRefusedBeforeAnythingIsPlayed) {
    LogCapture quiet;
    TempDir t("economy");
    const std::string dir = t.path().string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"economy", "--seed"}, "--seed needs a whole number"},
        {{"economy", "--seed", "-1"}, "--seed needs a whole number"},
        {{"economy", "--seed", "12x"}, "--seed needs a whole number"},
        {{"economy", "--seed", "1", "--seed", "2"}, "--seed is given twice"},
        {{"economy", "--plot"}, "--plot needs a file name"},
        {{"economy", "--data-dir"}, "--data-dir needs a directory"},
        {{"economy", "--fast"}, "unknown option '--fast'"},
        {{"economy", "--plot", "/no-such-directory/economy.png"},
         "cannot write the plot: there is no directory '/no-such-directory'"},
        {{"economy", "--plot", dir}, "cannot write the plot: '" + dir + "' is a directory"},
    };
    for (const Case& k : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(runEconomyCommand(k.args, out, err), 2) << k.args.back();
        EXPECT_NE(err.str().find(k.says), std::string::npos) << err.str();
        EXPECT_TRUE(out.str().empty()) << out.str();
    }
    // No plotter on the PATH: said so, with the package to install.
    const EnvVar path("PATH", dir);
    std::ostringstream out, err;
    EXPECT_EQ(runEconomyCommand({"economy", "--plot", dir + "/e.png"}, out, err), 2);
    EXPECT_NE(err.str().find("gnuplot-nox"), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
}

TEST(EconomyCareer, TheFirstMissionsBuyTheirToolsAndTheirReplaysPayRewardAndLoot) {
    LogCapture quiet;
    TempDir t("economy");
    CareerOptions o;
    o.seed = 3;
    o.dataDir = (t.path() / "save").string();
    o.scratchDir = t.path().string();
    o.missions = 2;
    std::ostringstream progress;
    const CareerEconomy c = playCareer(o, progress);
    ASSERT_EQ(c.missions.size(), 2u) << progress.str();
    const MissionEconomy& first = c.missions[0];
    EXPECT_TRUE(first.won) << first.why;
    EXPECT_EQ(first.coinsBefore, 500);  // the first start's grant, before the play
    EXPECT_EQ(first.bought, std::vector<std::string>{"Universal hacking tool"});
    EXPECT_EQ(first.spent, 500);
    // A replay pays at least the reward: the tool is owned, so nothing is spent on it again.
    ASSERT_TRUE(first.replayPays) << first.replayWhy;
    EXPECT_GE(*first.replayPays, first.earned);
    EXPECT_TRUE(c.missions[1].won) << c.missions[1].why;
    ASSERT_TRUE(c.missions[1].replayPays) << c.missions[1].replayWhy;
    // The shop as the game loaded it: four tools, five weapons, the characters that cost.
    ASSERT_GE(c.items.size(), 9u);
    EXPECT_EQ(c.items[2].name, "ATM hacking device");
    EXPECT_EQ(c.items[2].neededBy, -1);  // mission 2 was not reached
    EXPECT_EQ(c.items[0].neededBy, 0);
    EXPECT_TRUE(c.warnings.empty());
    EXPECT_NE(progress.str().find("a replay pays"), std::string::npos) << progress.str();
    // The replays played on copies: the career's save is as the second mission left it.
    auto save = SqliteSettingsStore::openForReading((t.path() / "save" / "settings.db").string());
    EXPECT_EQ(save->getInt(keys::TotalCoinsEarned, -1), c.missions[1].coins);
    EXPECT_EQ(save->getInt(keys::TotalLevelsUnlocked, -1), 2);
    EXPECT_FALSE(fs::exists(t.path() / "after-0"));
}

TEST(EconomyCommand, TheShippedCareerPrintsTenMissionsAndWritesItsPlotOnAScratchSave) {
#ifdef HEIST_SANITIZED
    // Twenty plays take minutes under the sanitizers; they play the career's code on two
    // missions above, and the release build runs the whole command.
    GTEST_SKIP() << "the whole career runs in the release build";
#endif
    LogCapture quiet;
    TempDir t("economy");
    // The player's save would be here: the command must not make or touch it.
    const EnvVar home("XDG_DATA_HOME", (t.path() / "player").string());
    const fs::path png = t.path() / "economy.png", kept = t.path() / "kept";
    std::ostringstream out, err;
    const int code = runEconomyCommand(
        {"economy", "--plot", png.string(), "--data-dir", kept.string()}, out, err);
    const std::string s = out.str();
    EXPECT_EQ(code, 0) << s << err.str();
    EXPECT_TRUE(err.str().empty()) << err.str();
    EXPECT_FALSE(fs::exists(t.path() / "player"));

    // The career's table: a row per mission, won, in order, after its header.
    std::istringstream lines(s.substr(s.find("  #  mission")));
    std::string line;
    std::getline(lines, line);
    for (int m = 0; m < 10; ++m) {
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream row(line);
        int index = -1;
        row >> index;
        EXPECT_EQ(index, m) << line;
        EXPECT_NE(line.find(" won "), std::string::npos) << line;
    }
    EXPECT_NE(s.find("Where it stalls:"), std::string::npos);
    EXPECT_NE(s.find("Stethoscope"), std::string::npos);    // names from the shop's shelves
    EXPECT_EQ(s.find("warning:"), std::string::npos) << s;  // shown and charged prices agree
    int w = 0, h = 0;
    ASSERT_TRUE(pngSize(png.string(), w, h));
    EXPECT_EQ(w, kPlotWidth);
    EXPECT_EQ(h, kPlotHeight);
    EXPECT_GT(fs::file_size(png), 10'000u);  // a drawn plot, not an empty frame

    // --data-dir keeps the career's save: the last mission unlocked, the tools it bought.
    auto save = SqliteSettingsStore::openForReading((kept / "settings.db").string());
    EXPECT_EQ(save->getInt(keys::TotalLevelsUnlocked, -1), 9);
    EXPECT_EQ(save->getInt("Tool3", 0), 1);
}

}  // namespace
}  // namespace heist::test
