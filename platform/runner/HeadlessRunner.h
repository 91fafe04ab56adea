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
/// time of the current engine (0 before there is one). Both are written line by line, so a
/// `tail -f` of a run sees each line as it happens and an interrupted run leaves whole lines.
void installConsoleLog(std::FILE* logFile);

/// Runs frames until the limits are reached, the game quits or an interrupt (Ctrl-C, SIGTERM)
/// arrives, then logs one summary line: frames, game time, wall time, why it ended, and the
/// faults of the run (Engine::faults). Returns the process exit code: the game's own when it
/// quit with one, 128 + the signal when interrupted, else 1 when the run noted faults, else 0.
int runHeadless(Engine& engine, const RunLimits& limits, Script* script);

/// The end of a run: the summary line and the exit code (shared with the windowed run).
/// `reason` says why the loop ended ("time limit", "quit", ...); `wallSeconds` is real time.
int finishRun(Engine& engine, const std::string& reason, double wallSeconds);

}  // namespace heist
