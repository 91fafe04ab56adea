/*
 * Parses the options, lets playCareer produce a CareerEconomy, and hands that one result first to
 * printEconomy and then, if asked, to writePlot. Usage errors, an unusable plot path and a missing
 * gnuplot all return before the career starts. The replays' copies, the plot's work files and,
 * without --data-dir, the save itself live under one Scratch directory, which must outlive the
 * play and the plotting.
 */
#include "tools/economy/EconomyCommand.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iomanip>

#include "app/Game.h"
#include "app/Options.h"
#include "platform/core/Interrupt.h"
#include "platform/core/Log.h"
#include "tools/economy/EconomyCareer.h"
#include "tools/economy/EconomyPlot.h"

namespace fs = std::filesystem;

namespace heist {

namespace {

constexpr int kBadUsage = 2;

const char* kUsage = "heist: usage: heist economy [--seed S] [--plot FILE.png] [--data-dir DIR]\n";

/// A scratch directory of this process that goes when the command is done.
struct Scratch {
    // The process id keeps two commands running at once out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("heist-economy-" + std::to_string(::getpid()));
    Scratch() {
        // An earlier process with the same id may have left files here; a fresh save must not
        // start on them. The error code keeps remove_all from throwing over a directory it cannot
        // clear.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A copy would delete the directory while the other object still uses it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

}  // namespace

int runEconomyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    unsigned long long seed = kDefaultSeed;
    std::string plot, dataDir;
    bool seedGiven = false, plotGiven = false, dataGiven = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // The first use sets the flag and yields false through the comma operator; a second use
        // prints the fault and yields true.
        auto twice = [&](bool& given) {
            if (!given) return given = true, false;
            err << "heist: " << a << " is given twice\n" << kUsage;
            return true;
        };
        if (a == "--seed") {
            unsigned long long whole = 0;
            if (twice(seedGiven)) return kBadUsage;
            // hasValue is tested first, so ++i cannot step past the last argument.
            if (!hasValue || !parseWhole(args[++i], 0, 9'223'372'036'854'775'807ull, whole)) {
                err << "heist: --seed needs a whole number from 0 to 9223372036854775807\n";
                return kBadUsage;
            }
            seed = whole;
        } else if (a == "--plot") {
            if (twice(plotGiven)) return kBadUsage;
            if (!hasValue) return err << "heist: --plot needs a file name\n" << kUsage, kBadUsage;
            plot = args[++i];
        } else if (a == "--data-dir") {
            if (twice(dataGiven)) return kBadUsage;
            if (!hasValue)
                return err << "heist: --data-dir needs a directory\n" << kUsage, kBadUsage;
            dataDir = args[++i];
        } else {
            err << "heist: unknown option '" << a << "'\n" << kUsage;
            return kBadUsage;
        }
    }
    // The plot's faults come before the career's minutes of play, not after.
    std::string gnuplot;
    if (plotGiven) {
        if (std::string why = checkPlotPath(plot); !why.empty()) {
            err << "heist: cannot write the plot: " << why << "\n";
            return kBadUsage;
        }
        gnuplot = findGnuplot();
        if (gnuplot.empty()) {
            err << "heist: --plot needs gnuplot on the PATH (Debian package gnuplot-nox)\n";
            return kBadUsage;
        }
    }

    const Scratch scratch;
    std::error_code ec;
    fs::create_directories(scratch.dir, ec);
    if (ec) {
        err << "heist: cannot make the scratch directory '" << scratch.dir.string()
            << "': " << ec.message() << "\n";
        return kBadUsage;
    }
    CareerOptions o;
    o.seed = seed;
    o.scratchDir = scratch.dir.string();
    // Without --data-dir the save lies inside the scratch directory and is deleted with it.
    o.dataDir = dataGiven ? dataDir : (scratch.dir / "save").string();
    // Looked up before prepareDataDir and the play touch the directory, so the report tells the
    // state the career started from.
    o.freshSave = !dataGiven || !fs::exists(fs::path(dataDir) / "settings.db", ec);
    if (std::string e = prepareDataDir(o.dataDir); !e.empty()) {
        err << "heist: " << e << "\n";
        return kBadUsage;
    }
    // The game's own log says nothing here; the report is the output.
    struct Quiet {
        // The destructor puts the previous sink back on each return below, the interrupted one
        // included.
        Log::Sink previous = Log::setSink([](LogLevel, std::string_view) {});
        ~Quiet() { Log::setSink(previous); }
    } quiet;

    const auto start = std::chrono::steady_clock::now();
    const CareerEconomy career = playCareer(o, out);
    // An interrupted career is incomplete, so neither report nor plot is made from it.
    if (interruptSignal()) return interruptExitCode(interruptSignal());
    out << "\n";
    printEconomy(career, out);
    int code = 0;
    // One mission not won fixes the code at 1; later wins keep it.
    for (const MissionEconomy& m : career.missions) code = m.won ? code : 1;
    if (plotGiven) {
        if (std::string why = writePlot(career, gnuplot, o.scratchDir, plot); !why.empty()) {
            err << "heist: the plot was not written: " << why << "\n";
            code = 1;
        } else {
            out << "plot: " << plot << "\n";
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << "played " << career.missions.size() << " missions and their replays in " << std::fixed
        << std::setprecision(1) << wall << " s\n";
    return code;
}

}  // namespace heist
