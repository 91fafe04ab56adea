/*
 * Drives the engine without a window in steps of equal length and reports how the run ended. Each
 * round of the loop tests for an interrupt and the limits, runs the script actions now due, steps
 * the engine and then tells the pulse. finishRun turns the outcome into the exit code and one
 * summary line; given an empty reason, it fills one in from the interrupt or the quit request.
 */
#include "platform/runner/HeadlessRunner.h"

#include <chrono>
#include <csignal>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Interrupt.h"
#include "platform/core/Log.h"
#include "platform/core/MainLoopPulse.h"

namespace heist {

std::string formatLogLine(double gameTime, const std::string& level, std::string_view text) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "[%9.3f] %-9s ", gameTime, level.c_str());
    return std::string(stamp) + std::string(text);
}

void installConsoleLog(std::FILE* logFile) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (logFile) std::setvbuf(logFile, nullptr, _IOLBF, 0);
    // The sink keeps the file pointer, so the file must stay open for as long as the sink is
    // installed.
    Log::setSink([logFile](LogLevel level, std::string_view text) {
        Engine* e = Engine::current();
        std::string line =
            formatLogLine(e ? e->time().gameTime : 0.0, std::string(logLevelName(level)), text);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        if (logFile) {
            std::fwrite(line.data(), 1, line.size(), logFile);
            std::fputc('\n', logFile);
        }
    });
}

int runHeadless(Engine& engine, const RunLimits& limits, Script* script) {
    const double dt = 1.0 / (limits.fps > 0 ? limits.fps : 60);
    const auto wallStart = std::chrono::steady_clock::now();
    std::string reason;
    for (long long frame = 0;; ++frame) {
        // Multiplied from the frame number instead of summed up, so rounding errors do not grow
        // over a long run.
        double runTime = static_cast<double>(frame) * dt;
        if (int sig = interruptSignal()) {
            reason = std::string("interrupted (") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ")";
            break;
        }
        if (limits.frames && frame >= *limits.frames) {
            reason = "frame limit";
            break;
        }
        // The small allowance absorbs rounding: at 60 fps a limit of 1 second stops before frame
        // 60 even if 60 * dt comes out a hair below 1.
        if (limits.seconds && runTime >= *limits.seconds - 1e-9) {
            reason = "time limit";
            break;
        }
        if (script) script->runDue(engine, runTime);
        // A quit asked for by the script ends the run without another step.
        if (engine.quitRequested()) break;
        engine.step(dt);
        MainLoopPulse::frameDone(engine);
        if (engine.quitRequested()) break;
    }
    MainLoopPulse::loopEnded();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return finishRun(engine, reason, wall);
}

int finishRun(Engine& engine, const std::string& reasonIn, double wallSeconds) {
    std::string reason = reasonIn;
    int code = 0;
    if (int sig = interruptSignal()) {
        code = interruptExitCode(sig);
        if (reason.empty())
            reason = std::string("interrupted (") + (sig == SIGINT ? "SIGINT" : "SIGTERM") + ")";
    } else if (engine.quitRequested()) {
        code = engine.exitCode();
        if (reason.empty()) reason = "quit";
    }
    // Faults change only a code of 0, so the game's own code or the signal's is kept.
    if (code == 0 && !engine.faults().empty()) code = 1;
    char line[256];
    std::snprintf(line, sizeof line,
                  "run ended (%s): %llu frames, %.3f s game time, %.3f s wall time, exit code %d",
                  reason.c_str(), engine.time().frame, engine.time().gameTime, wallSeconds, code);
    std::string summary = line;
    const auto& faults = engine.faults();
    if (!faults.empty()) {
        summary +=
            "; " + std::to_string(faults.size()) + (faults.size() == 1 ? " fault: " : " faults: ");
        for (std::size_t i = 0; i < faults.size() && i < 5; ++i)
            summary += (i ? "; " : "") + faults[i];
        if (faults.size() > 5) summary += "; ...";
    }
    Log::trace(summary);
    std::fflush(stdout);
    return code;
}

}  // namespace heist
