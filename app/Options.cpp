/*
 * Turns the argument list into an Options value in one pass, then checks the rules that involve
 * two options at once. Number text goes through parseWhole or parseDecimal, which check its shape
 * character by character before the C library converts it, so signs, exponents and trailing text
 * are refused. The first problem stops parsing with a message on the given stream and an empty
 * result. Options that were not given keep the defaults of the struct.
 */
#include "app/Options.h"

#include <cctype>
#include <cstdlib>
#include <set>

namespace heist {

namespace {

// Checks the half-open range [from, to). An empty range is false, which is how "", ".5" and "5."
// are refused by the callers.
bool allDigits(const std::string& s, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// Picture sizes the off-screen target can make.
constexpr unsigned long long kMinSide = 16, kMaxSide = 8192;

}  // namespace

// On failure out is left untouched. Leading zeros count towards the length limit, so "007" gives 7
// but a 1 padded with zeros to twenty characters is refused.
bool parseWhole(const std::string& text, unsigned long long min, unsigned long long max,
                unsigned long long& out) {
    // Nineteen digits always fit; longer runs of digits are beyond every range we take.
    if (text.size() > 19 || !allDigits(text, 0, text.size())) return false;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (v < min || v > max) return false;
    out = v;
    return true;
}

// For "2.5" the dot is at 1, so the ranges [0, 1) and [2, 3) are checked. In "1.2.3" the second
// range holds another dot and fails. On failure out is left untouched.
bool parseDecimal(const std::string& text, double min, double max, double& out) {
    std::size_t dot = text.find('.');
    if (dot == std::string::npos) {
        if (!allDigits(text, 0, text.size())) return false;
    } else if (!allDigits(text, 0, dot) || !allDigits(text, dot + 1, text.size())) {
        return false;
    }
    if (text.size() > 40) return false;  // no range we take needs more digits than this
    double v = std::strtod(text.c_str(), nullptr);
    if (!(v >= min && v <= max)) return false;
    out = v;
    return true;
}

void printUsage(std::ostream& os) {
    os << "usage:\n"
          "  heist                                   play (window when a display exists, else "
          "the headless demo)\n"
          "  heist --headless [--data-dir DIR] [--scene N|NAME] [--seconds S | --frames N] "
          "[--fps F]\n"
          "                   [--seed N] [--script FILE] [--log FILE] [--content DIR]\n"
          "  heist --screenshot FILE.png [--scene N] [--seconds S] [--script FILE] [--size WxH]\n"
          "  heist validate [DIR]                    check every scene file and template\n"
          "  heist check-missions [DIR]              check that every mission can be won in time\n"
          "  heist settings list|get KEY|set KEY int|float|string VALUE [--data-dir DIR]\n"
          "  heist crashes list|show [N]|clear [--data-dir DIR]\n";
}

// An argument that is neither a known option nor the value of one is refused as unknown, so
// subcommand words must not be passed in here.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::ostream& err) {
    Options o;
    std::set<std::string> seen;
    std::string size;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Repeats are tracked for words read in option position. A word consumed as a value skips
        // this test, because value() moves the index past it.
        if (a.rfind("--", 0) == 0 && !seen.insert(a).second) {
            err << "heist: " << a << " is given twice\n";
            return std::nullopt;
        }
        // Takes the next argument whatever it looks like, so "--log --headless" names a log file
        // "--headless". The reference a stays bound to the option after the index moves, which
        // keeps later messages naming the right one.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                err << "heist: " << a << " needs a value\n";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        unsigned long long whole = 0;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(o.logFile)) return std::nullopt;
        } else if (a == "--content") {
            if (!value(o.content)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--size") {
            if (!value(size)) return std::nullopt;
        } else if (a == "--seconds") {
            double d = 0;
            if (!value(v) || !parseDecimal(v, 0, kMaxRunSeconds, d)) {
                err << "heist: --seconds needs a number of seconds from 0 to 10000000 (plain "
                       "digits, e.g. 20 or 2.5)\n";
                return std::nullopt;
            }
            o.seconds = d;
        } else if (a == "--frames") {
            if (!value(v) || !parseWhole(v, 0, kMaxRunFrames, whole)) {
                err << "heist: --frames needs a whole number from 0 to 1000000000\n";
                return std::nullopt;
            }
            o.frames = static_cast<long long>(whole);
        } else if (a == "--fps") {
            double d = 0;
            if (!value(v) || !parseDecimal(v, 1, 1000, d)) {
                err << "heist: --fps needs a number from 1 to 1000\n";
                return std::nullopt;
            }
            o.fps = d;
        } else if (a == "--seed") {
            // The limit is the largest signed 64-bit value; it has nineteen digits and so just
            // passes parseWhole's length check.
            if (!value(v) || !parseWhole(v, 0, 9'223'372'036'854'775'807ull, whole)) {
                err << "heist: --seed needs a whole number from 0 to 9223372036854775807\n";
                return std::nullopt;
            }
            o.seed = whole;
        } else {
            err << "heist: unknown option '" << a << "'\n";
            printUsage(err);
            return std::nullopt;
        }
    }
    // Tests whether the options were given, not their values, so "--seconds 0 --frames 0" is
    // refused as well.
    if (o.seconds && o.frames) {
        err << "heist: give --seconds or --frames, not both\n";
        return std::nullopt;
    }
    // Handled after the loop so that --size may come before --screenshot on the command line.
    if (!size.empty()) {
        if (o.screenshot.empty()) {
            err << "heist: --size sets the size of a --screenshot picture; give --screenshot too\n";
            return std::nullopt;
        }
        // For "1280x720" the x is at 4, giving "1280" and "720". A second x ends up in the height
        // text and fails the digit check.
        std::size_t x = size.find('x');
        unsigned long long w = 0, h = 0;
        if (x == std::string::npos || !parseWhole(size.substr(0, x), kMinSide, kMaxSide, w) ||
            !parseWhole(size.substr(x + 1), kMinSide, kMaxSide, h)) {
            err << "heist: --size needs WxH with each side from 16 to 8192, e.g. 1280x720\n";
            return std::nullopt;
        }
        // Both sides are at most 8192 by now, so the casts to int lose nothing.
        o.width = static_cast<int>(w);
        o.height = static_cast<int>(h);
    }
    return o;
}

}  // namespace heist
