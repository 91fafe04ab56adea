/*
 * Turns a finished career into a PNG by writing a gnuplot script and running gnuplot on it.
 * writePlot leads: plotScript builds the text, run starts the child with its output going to
 * scratch files, pngSize checks the image, and only then is it copied to the path asked for.
 * findGnuplot and checkPlotPath stand apart so that a caller can use them before the career is
 * played. Failures travel back as text, with an empty string for success.
 */
#include "tools/economy/EconomyPlot.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// POSIX leaves this declaration to the program; run passes it on so that the child gets our
// environment.
extern char** environ;

namespace fs = std::filesystem;

namespace heist {

namespace {

constexpr const char* kCoinsColour = "#1f5fa8";
constexpr const char* kAtHandColour = "#2e9e4f";
constexpr const char* kToolColour = "#c8641e";
constexpr const char* kWeaponColour = "#7a7a7a";

/// The last line of a file that is not empty (where gnuplot says what went wrong), or empty.
std::string lastLine(const fs::path& file) {
    // A file that cannot be opened ends the loop at once and gives an empty line, which writePlot
    // takes as nothing to add.
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

/// Runs `argv` with standard input from /dev/null and standard output and error into files.
/// Returns its exit status, or -1 with `error` set when it could not be run.
int run(const std::vector<std::string>& argv, const fs::path& out, const fs::path& errFile,
        std::string& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions take effect in the child only, so our own standard streams stay as they are.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // posix_spawn wants an array of char pointers closed by a null. The pointers borrow from
    // `argv`, which must stay unchanged until the call returns.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search the PATH, so argv[0] must be a path to the executable. It
    // returns the error number itself, hence strerror(rc) and not errno.
    const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = "cannot run " + argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    int status = 0;
    // A signal to this process can break the wait with EINTR while the child still runs; waiting
    // again collects its status and leaves no zombie.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("lost the plotting process: ") + std::strerror(errno);
            return -1;
        }
    }
    // A child killed by a signal has no exit status, so this test must come before WEXITSTATUS.
    if (WIFSIGNALED(status)) {
        error = argv[0] + " was stopped by signal " + std::to_string(WTERMSIG(status));
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

// Takes the levels from low to high, each as a run of its own, and merges it downwards while it
// crowds the run below. The levels must ascend, since a new one is compared only with the last
// run. With levels 100, 110, 400 and gap 50, the first two merge around their mean 105 and land at
// 80 and 130, while 400 stays put.
std::vector<double> spreadLabels(const std::vector<int>& levels, double gap) {
    // Runs of labels closer than the gap are laid out `gap` apart around the mean of their
    // levels; runs that then touch merge, until none do.
    struct Run {
        std::size_t count;
        double sum;
        // Height of the run's lowest label: count labels span count - 1 gaps, half of them below
        // the mean.
        [[nodiscard]] double bottom(double spacing) const {
            return sum / double(count) - spacing * double(count - 1) / 2;
        }
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        runs.push_back({1, double(levels[i])});
        // A merged run reaches lower than its upper part did and may now touch the next run down,
        // so the test repeats.
        while (runs.size() > 1) {
            const Run& below = runs[runs.size() - 2];
            const Run& top = runs.back();
            // The left side is the lowest height at which the next run may start; meeting it
            // exactly is enough.
            if (below.bottom(gap) + gap * double(below.count) <= top.bottom(gap)) break;
            // Built as a separate value because pop_back ends the run that `top` refers to.
            const Run merged{below.count + top.count, below.sum + top.sum};
            runs.pop_back();
            runs.back() = merged;
        }
    }
    std::vector<double> at;
    for (const Run& r : runs)
        for (std::size_t k = 0; k < r.count; ++k) at.push_back(r.bottom(gap) + gap * double(k));
    return at;
}

std::string findGnuplot() {
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to the usual system directories.
    std::stringstream dirs(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // A shell reads an empty PATH entry as the current directory; here it is skipped.
        if (dir.empty()) continue;
        const fs::path candidate = fs::path(dir) / "gnuplot";
        std::error_code ec;
        // Directories can carry the execute bit too, so access alone would accept a directory
        // named gnuplot.
        if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

std::string checkPlotPath(const std::string& path) {
    if (path.empty()) return "no file named";
    std::error_code ec;
    const fs::path p(path);
    if (fs::is_directory(p, ec)) return "'" + path + "' is a directory";
    // A bare file name has an empty parent path, which stands for the current directory.
    const fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    if (!fs::is_directory(dir, ec)) return "there is no directory '" + dir.string() + "'";
    // Making a file in a directory takes both write and search permission on it.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "the directory '" + dir.string() + "' cannot be written";
    // An existing plot is overwritten in place, so the file's own permission counts as well as the
    // directory's.
    if (fs::exists(p, ec) && ::access(p.c_str(), W_OK) != 0)
        return "'" + path + "' cannot be written";
    return {};
}

std::string gnuplotQuoted(const std::string& text) {
    std::string s = "'";
    for (const char ch : text) {
        // Where char is signed, the bytes of UTF-8 text are negative and would pass for control
        // characters below 0x20; as unsigned they are kept. A line break in a name becomes a
        // space, so it cannot end the script's command early.
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '\'')
            s += "''";
        else if (u < 0x20 || u == 0x7f)
            s += ' ';
        else
            s += ch;
    }
    return s + "'";
}

// Missions are placed on the x axis by their index in the list, from 0, and not by mission number;
// ticks, labels and data rows all share that index.
std::string plotScript(const CareerEconomy& c) {
    std::ostringstream g;
    const int n = static_cast<int>(c.missions.size());
    int top = 0;
    for (const MissionEconomy& m : c.missions) top = std::max({top, m.coins, m.atHand()});
    // The price lines: one per price, the tools' and weapons' names beside it.
    struct Level {
        std::vector<std::string> names;
        bool tool = false;
    };
    // The map sorts by price, which gives spreadLabels the ascending levels it needs, and joins
    // items of equal price on one line.
    std::map<int, Level> levels;
    for (const ShopItem& it : c.items) {
        if (it.kind == ShopItem::Kind::Character) continue;
        Level& l = levels[it.price];
        l.names.push_back(it.name);
        // One tool is enough to give a shared price the tool's colour and dashes.
        l.tool = l.tool || it.kind == ShopItem::Kind::Tool;
        top = std::max(top, it.price);
    }
    const int step = 500;
    // A tenth of headroom, then up to the next multiple of 500: a top of 3000 gives 3300 and an
    // axis to 3500. With nothing above zero the axis still reaches 500, so the range is never
    // empty.
    const int yMax = ((top * 11 / 10) / step + 1) * step;

    // noenhanced makes gnuplot print underscores and carets in names as they are. The x range is
    // put together as text: ten missions give 9 followed by .3, so the axis ends at 9.3. The wide
    // right margin holds the price labels.
    g << "set terminal pngcairo size " << kPlotWidth << "," << kPlotHeight
      << " noenhanced font 'DejaVu Sans,12'\n"
      << "set title "
      << gnuplotQuoted("Coins over the career (walkthrough bot, seed " + std::to_string(c.seed) +
                       ")")
      << " font 'DejaVu Sans,16'\n"
      << "set xlabel 'after mission' offset 0,-0.5\n"
      << "set ylabel 'coins'\n"
      << "set xrange [-0.3:" << (n > 0 ? n - 1 : 0) << ".3]\n"
      << "set yrange [0:" << yMax << "]\n"
      << "set ytics " << (yMax > 6000 ? 1000 : 500) << "\n"
      << "set grid ytics lc rgb '#e4e4e4'\n"
      << "set border 3\nset tics nomirror\n"
      << "set lmargin 10\nset rmargin 34\nset bmargin 8\n"
      << "set key top left reverse Left box opaque samplen 3\n";
    g << "set xtics rotate by -30 (";
    for (int i = 0; i < n; ++i) {
        const MissionEconomy& m = c.missions[static_cast<std::size_t>(i)];
        g << (i ? ", " : "") << gnuplotQuoted(std::to_string(m.mission) + " " + m.name) << " " << i;
    }
    g << ")\n";

    // Level lines across the plot; their labels in the right margin, each starting with its
    // price, moved apart where prices lie close.
    std::vector<int> prices;
    for (const auto& [price, level] : levels) prices.push_back(price);
    // Labels keep at least 3 % of the axis height between them, 150 coins on an axis to 5000.
    const std::vector<double> at = spreadLabels(prices, yMax * 0.03);
    // Steps through `at` in the map's order, the same order in which `prices` was filled.
    std::size_t k = 0;
    for (const auto& [price, level] : levels) {
        const char* colour = level.tool ? kToolColour : kWeaponColour;
        // The line stays at the true price; only its label below takes the spread height.
        g << "set arrow from graph 0, first " << price << " to graph 1, first " << price
          << " nohead back lw 1.5 dt " << (level.tool ? 2 : 3) << " lc rgb '" << colour << "'\n";
        std::string text = std::to_string(price) + "  ";
        for (std::size_t j = 0; j < level.names.size(); ++j)
            text += (j ? ", " : "") + level.names[j];
        g << "set label " << gnuplotQuoted(text) << " at graph 1, first " << at[k++]
          << " offset character 1,0 left tc rgb '" << colour << "' font 'DejaVu Sans,11'\n";
    }
    // What each mission bought, under its point, or beside it where the axis is close; the
    // last one leans into the plot.
    for (int i = 0; i < n; ++i) {
        const MissionEconomy& m = c.missions[static_cast<std::size_t>(i)];
        if (m.bought.empty()) continue;
        std::string text = "bought ";
        for (std::size_t j = 0; j < m.bought.size(); ++j) text += (j ? ", " : "") + m.bought[j];
        // Below a tenth of the axis height the text would run into the tick names: on an axis to
        // 5000, any balance under 500 puts it beside the point.
        const bool beside = m.coins < yMax * 0.1;
        // A lone mission is first and last at once and keeps the ordinary placing.
        const bool last = i == n - 1 && n > 1;
        const char* where = beside ? (last ? " offset -1,0 right" : " offset 1,0 left")
                                   : (last ? " offset 0.5,-1.3 right" : " offset 0,-1.3 center");
        g << "set label " << gnuplotQuoted(text) << " at " << i << ", " << m.coins << where
          << " front tc rgb '" << kCoinsColour << "' font 'DejaVu Sans,10'\n";
    }
    // A lost mission, marked where it was played.
    for (int i = 0; i < n; ++i) {
        const MissionEconomy& m = c.missions[static_cast<std::size_t>(i)];
        if (m.won) continue;
        g << "set label " << gnuplotQuoted(m.played ? "lost" : "not played") << " at " << i << ", "
          << m.coins << " offset 0,1.3 center front tc rgb '#c0392b'\n";
    }

    // The rows hold index, coins and coins at hand. The block must be defined before the plot
    // command that reads it, and its closing EOD must stand alone on its line.
    g << "$career << EOD\n";
    for (int i = 0; i < n; ++i) {
        const MissionEconomy& m = c.missions[static_cast<std::size_t>(i)];
        g << i << " " << m.coins << " " << m.atHand() << "\n";
    }
    g << "EOD\n";
    // Arrows get no entry in the key, so the two NaN plots draw nothing and only supply one. Their
    // colours and dash types, 2 for tools and 3 for weapons, must match those of the level lines
    // above.
    g << "plot $career using 1:2 with linespoints lw 3 pt 7 ps 1.3 lc rgb '" << kCoinsColour
      << "' title 'coins after the mission', \\\n"
      << "     $career using 1:3 with linespoints lw 2 dt 2 pt 6 ps 1.2 lc rgb '" << kAtHandColour
      << "' title 'coins at hand (coins + loot held, at sale value)', \\\n"
      << "     NaN with lines lw 1.5 dt 2 lc rgb '" << kToolColour
      << "' title 'price of a tool (and of the weapons at that price)', \\\n"
      << "     NaN with lines lw 1.5 dt 3 lc rgb '" << kWeaponColour
      << "' title 'price of a weapon'\n";
    return g.str();
}

std::string writePlot(const CareerEconomy& c, const std::string& gnuplot,
                      const std::string& scratchDir, const std::string& path) {
    const fs::path dir(scratchDir);
    const fs::path script = dir / "economy.gp", image = dir / "economy.png",
                   errors = dir / "gnuplot.err";
    {
        // The inner block closes the stream, so the script is flushed to disk before gnuplot opens
        // it.
        std::ofstream s(script);
        s << plotScript(c);
        if (!s) return "cannot write the plot's script to '" + script.string() + "'";
    }
    std::string error;
    // The image comes from the child's standard output, its complaints from standard error; kept
    // in separate files, messages cannot spoil the PNG.
    const int status = run({gnuplot, script.string()}, image, errors, error);
    if (status < 0) return error;
    if (status != 0) {
        const std::string why = lastLine(errors);
        return "gnuplot failed (exit code " + std::to_string(status) + ")" +
               (why.empty() ? "" : ": " + why);
    }
    int w = 0, h = 0;
    // An exit status of 0 does not prove that an image came out, so the header is checked too.
    if (!pngSize(image.string(), w, h)) {
        const std::string why = lastLine(errors);
        return "gnuplot wrote no PNG" + (why.empty() ? "" : ": " + why);
    }
    std::error_code ec;
    // Reached only with a checked image, so a failed gnuplot run leaves an older plot at `path` as
    // it was.
    fs::copy_file(image, path, fs::copy_options::overwrite_existing, ec);
    if (ec) return "cannot write the plot to '" + path + "': " + ec.message();
    return {};
}

bool pngSize(const std::string& path, int& width, int& height) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::ifstream in(path, std::ios::binary);
    // Just enough to reach the end of the height: signature, chunk length, chunk type, then two
    // four-byte numbers at 16 and 20. A shorter file fails the read and leaves width and height
    // untouched.
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    if (std::memcmp(head, signature, sizeof signature) != 0) return false;
    if (std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        // PNG stores numbers with the high byte first: 0, 0, 5, 0 is 5 * 256 = 1280. The bytes
        // become unsigned before the shift, since a high byte moved up by 24 may not fit an int.
        return static_cast<int>((unsigned(head[at]) << 24) | (unsigned(head[at + 1]) << 16) |
                                (unsigned(head[at + 2]) << 8) | unsigned(head[at + 3]));
    };
    width = be32(16);
    height = be32(20);
    return width > 0 && height > 0;
}

}  // namespace heist
