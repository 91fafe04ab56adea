#pragma once
// The headless main loop: fixed frames of 1/fps real seconds, a timed script, log lines on
// stdout stamped with the game time.
#include <cstdio>
#include <optional>
#include <string>

#include "platform/runner/Script.h"

namespace heist {

class Engine;

struct RunLimits {
    double fps = 60;
    std::optional<double> seconds;    ///< run time to stop at
    std::optional<long long> frames;  ///< frames to stop after
};

/// Formats one log line: "[  12.345] info      text".
std::string formatLogLine(double gameTime, const std::string& level, std::string_view text);

/// Installs a log sink printing to stdout (and to `logFile` when open), stamped with the game
/// time of the current engine (0 before there is one).
void installConsoleLog(std::FILE* logFile);

/// Runs frames until the limits are reached or the game quits. Returns the game's exit code.
int runHeadless(Engine& engine, const RunLimits& limits, Script* script);

}  // namespace heist
