#pragma once
// The debug log: levelled lines with one global on/off switch.
//
// Game code writes through Log::info and friends; the switch (setEnabled) silences all of it,
// as a release build of the game would. Engine traces ("what a player would see or hear" in a
// headless run) go through Log::trace, which the switch does not silence: they are the
// headless stand-in for the screen and the speakers, not debug output.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace heist {

enum class LogLevel { Info, Warning, Error, Exception, Trace };

/// Short lower-case name of a level: "info", "warning", "error", "exception", "trace".
std::string_view logLevelName(LogLevel level);

class Log {
public:
    /// Receives every line that passes the switch. Set by the runner; defaults to stderr.
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void exception(std::string_view text) { write(LogLevel::Exception, text); }
    /// Engine trace; written whatever the switch says.
    static void trace(std::string_view text) { write(LogLevel::Trace, text); }

    static void write(LogLevel level, std::string_view text);

    /// The one global switch of the debug log (true at start).
    static void setEnabled(bool on);
    static bool enabled();

    /// Replaces the sink; returns the previous one so tests can restore it.
    static Sink setSink(Sink sink);

    /// A second receiver of every line that passes the switch, called before the sink on the
    /// writing thread, whatever sink is installed (the crash reporter keeps its recent-lines
    /// buffer this way). Null: none.
    using Tap = void (*)(LogLevel, std::string_view);
    static void setTap(Tap tap);
};

/// Collects log lines while alive (tests); restores the previous sink on destruction.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& lines() const { return lines_; }
    /// True when some line contains `needle`.
    [[nodiscard]] bool contains(std::string_view needle) const;
    /// Number of lines that contain `needle`.
    [[nodiscard]] int count(std::string_view needle) const;
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
    Log::Sink previous_;
};

}  // namespace heist
