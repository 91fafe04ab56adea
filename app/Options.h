#pragma once
// The command line of a game run: `heist [--headless] [--data-dir DIR] [--scene N|NAME] ...`.
//
// Numbers are strict: plain decimal digits (an optional fraction for seconds), no sign, no
// exponent, no hex, no nan or inf, each inside its range; an option given twice is refused.
// A refused command line is a message on stderr and exit code 2.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace heist {

struct Options {
    bool headless = false;
    bool demo = false;
    bool plain = false;  ///< started with no arguments at all
    std::string dataDir, scene = "0", script, logFile, content, screenshot;
    int width = 0, height = 0;  ///< --size, 0 when not given
    std::optional<double> seconds;
    std::optional<long long> frames;
    double fps = 60;
    std::optional<unsigned long long> seed;
};

/// Longest run `--seconds` accepts (about 115 days of run time).
inline constexpr double kMaxRunSeconds = 1e7;
/// Most frames `--frames` accepts.
inline constexpr long long kMaxRunFrames = 1'000'000'000;

/// Parses the options of a run; on a bad line writes why to `err` and returns nothing.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::ostream& err);

/// The usage text.
void printUsage(std::ostream& os);

/// Strict number parsing shared by the options: true when `text` is a plain decimal number
/// (digits, optionally "." and more digits) within [min, max].
bool parseDecimal(const std::string& text, double min, double max, double& out);
/// True when `text` is plain decimal digits whose value lies within [min, max].
bool parseWhole(const std::string& text, unsigned long long min, unsigned long long max,
                unsigned long long& out);

}  // namespace heist
