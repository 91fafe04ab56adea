/*
 * Runs the bot from the command line: reads the options, prepares the save and recording
 * directories, plays the missions in order through playMission and prints a line for each. All
 * missions of a run share one data directory, so what one leaves in the save is there for the
 * next. The exit code is 0 when every mission played was won, 1 after a loss, 2 for bad options or
 * an unusable directory, and the interrupt's own code when a signal ended the run.
 */
#include "tools/bot/BotCommand.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <sstream>

#include "app/Game.h"
#include "app/Options.h"
#include "platform/core/Interrupt.h"
#include "platform/core/Log.h"
#include "platform/runner/HeadlessRunner.h"

namespace fs = std::filesystem;

namespace heist {

namespace {

constexpr int kBadUsage = 2;
constexpr int kMissions = 10;

const char* kUsage =
    "heist: usage: heist bot --mission N | --all [--seed S] [--data-dir DIR] [--record DIR] "
    "[--verbose]\n";

std::string fixed(double v, int digits) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(digits) << v;
    return s.str();
}

std::string times(int n) {
    return std::to_string(n) + (n == 1 ? " time" : " times");
}

}  // namespace

// A played mission reads like "mission 2: won in 41.5 s of 90 s, seen 1 time, coins +300 -50
// (balance 250)". One that was not played returns early with its reason, leaving the figures out.
std::string resultLine(const BotResult& r) {
    std::string s =
        "mission " + std::to_string(r.mission) + (r.name.empty() ? "" : " " + r.name) + ": ";
    if (!r.played) return s + "not played (" + r.why + ")";
    s += r.won ? "won" : "lost (" + r.why + ")";
    s += " in " + fixed(r.timeUsed, 1) + " s of " + fixed(r.countdown, 0) + " s, seen " +
         times(r.seen) + ", coins +" + std::to_string(r.earned) + " -" + std::to_string(r.spent) +
         " (balance " + std::to_string(r.balance) + ")";
    return s;
}

void printCareer(const std::vector<BotResult>& results, std::ostream& out) {
    out << "  #  mission         result   time used      seen   earned   spent  balance\n";
    int won = 0;
    double game = 0, wall = 0;
    for (const BotResult& r : results) {
        // setw holds for one value only, while left and right stay in force, so the alignment is
        // switched back after the text columns. Names are cut to 15 characters to keep the columns
        // in line.
        out << std::right << std::setw(3) << r.mission << "  " << std::left << std::setw(15)
            << r.name.substr(0, 15) << " " << std::setw(7) << (r.won ? "won" : "lost") << std::right
            << std::setw(6) << fixed(r.timeUsed, 0) << " / " << std::setw(3)
            << fixed(r.countdown, 0) << " s" << std::setw(7) << r.seen << std::setw(9) << r.earned
            << std::setw(8) << r.spent << std::setw(9) << r.balance;
        if (!r.won) out << "  " << (r.played ? r.why : "not played: " + r.why);
        out << "\n";
        won += r.won ? 1 : 0;
        game += r.gameSeconds;
        wall += r.wallSeconds;
    }
    double start = 0, think = 0, playGame = 0, playWall = 0;
    for (const BotResult& r : results) {
        start += r.startWall;
        think += r.thinkWall;
        playGame += r.playGame;
        playWall += r.playWall;
    }
    // Start-up time is taken off before the speed is worked out: 600 game seconds in 25 s of wall
    // time, 5 of them starting, give 30x. Both ratios print 0 when there is no time to divide by.
    const double play = wall - start;
    out << won << " of " << results.size() << " missions won; " << fixed(game, 0)
        << " s of game time in " << fixed(wall, 1) << " s of wall time: " << fixed(start, 1)
        << " s starting the game, " << fixed(play, 1) << " s playing ("
        << fixed(play > 0 ? game / play : 0, 0) << "x real time; the bot's thinking "
        << fixed(think, 1) << " s of it); the missions' play alone " << fixed(playGame, 0)
        << " s in " << fixed(playWall, 1) << " s ("
        << fixed(playWall > 0 ? playGame / playWall : 0, 0) << "x)\n";
}

int runBotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    int mission = -1;
    bool all = false, verbose = false;
    std::string dataDir, recordDir;
    unsigned long long seed = kDefaultSeed;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop doesn't read it as an option next. It returns false
        // when the option is the last argument.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        unsigned long long whole = 0;
        if (a == "--all") {
            all = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--mission") {
            if (!value(v) || !parseWhole(v, 0, kMissions - 1, whole)) {
                err << "heist: --mission needs a mission number from 0 to 9\n";
                return kBadUsage;
            }
            mission = static_cast<int>(whole);
        } else if (a == "--seed") {
            if (!value(v) || !parseWhole(v, 0, 9'223'372'036'854'775'807ull, whole)) {
                err << "heist: --seed needs a whole number from 0 to 9223372036854775807\n";
                return kBadUsage;
            }
            seed = whole;
        } else if (a == "--data-dir") {
            // The comma prints the usage text first and then makes kBadUsage the returned value.
            if (!value(dataDir)) return err << kUsage, kBadUsage;
        } else if (a == "--record") {
            if (!value(recordDir)) return err << kUsage, kBadUsage;
        } else {
            err << "heist: unknown option '" << a << "'\n" << kUsage;
            return kBadUsage;
        }
    }
    // mission is still -1 when --mission was not given, so this turns down both options together
    // as well as neither.
    if (all == (mission >= 0)) {
        err << kUsage;
        return kBadUsage;
    }
    // A scratch save unless one is named; it goes when the bot is done.
    const bool scratch = dataDir.empty();
    if (scratch)
        dataDir =
            (fs::temp_directory_path() / ("heist-bot-" + std::to_string(::getpid()))).string();
    std::error_code ec;
    // Process ids get used again, so a directory left under the same name is cleared first;
    // otherwise the career would start from an old save.
    if (scratch) fs::remove_all(dataDir, ec);
    if (std::string e = prepareDataDir(dataDir); !e.empty()) {
        err << "heist: " << e << "\n";
        return kBadUsage;
    }
    if (!recordDir.empty()) {
        fs::create_directories(recordDir, ec);
        // The result of create_directories is not looked at; what counts is that a directory is
        // there afterwards, whether new or old.
        if (!fs::is_directory(recordDir, ec)) {
            err << "heist: cannot write recordings to '" << recordDir << "'\n";
            return kBadUsage;
        }
    }
    if (verbose)
        installConsoleLog(nullptr);
    else
        Log::setSink([](LogLevel, std::string_view) {});

    // The missions to play: the career up to the one asked for (on a fresh save), or just it.
    const int first = all || scratch ? 0 : mission;
    const int last = all ? kMissions - 1 : mission;
    std::vector<BotResult> results;
    int code = 0;
    // An interrupt ends the loop before the next mission, and the summary and clean-up below still
    // run.
    for (int m = first; m <= last && !interruptSignal(); ++m) {
        BotMissionOptions o;
        o.mission = m;
        o.seed = seed;
        o.seeded = true;
        o.dataDir = dataDir;
        o.verbose = verbose;
        if (!recordDir.empty())
            o.recordTo =
                (fs::path(recordDir) / ("mission-" + std::to_string(m) + ".replay")).string();
        BotResult r = playMission(o);
        const bool reported = all || m == mission;
        // endl flushes, so each result shows as soon as its mission ends, even through a pipe.
        out << (reported ? "" : "(on the way) ") << resultLine(r) << std::endl;
        if (reported) results.push_back(r);
        if (!r.won) {
            // With --all a loss sets the exit code and the run goes on. On the way to a single
            // mission it ends the run, and the mission asked for gets no result line.
            code = 1;
            if (!reported) {
                out << "the career stops before mission " << mission << "\n";
                break;
            }
        }
    }
    if (all) printCareer(results, out);
    if (scratch) fs::remove_all(dataDir, ec);
    return interruptSignal() ? interruptExitCode(interruptSignal()) : code;
}

}  // namespace heist
