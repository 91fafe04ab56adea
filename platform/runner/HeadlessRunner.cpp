#include "platform/runner/HeadlessRunner.h"

#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MainLoopPulse.h"

namespace heist {

std::string formatLogLine(double gameTime, const std::string& level, std::string_view text) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "[%9.3f] %-9s ", gameTime, level.c_str());
    return std::string(stamp) + std::string(text);
}

void installConsoleLog(std::FILE* logFile) {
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
    for (long long frame = 0;; ++frame) {
        double runTime = frame * dt;
        if (limits.frames && frame >= *limits.frames) break;
        if (limits.seconds && runTime >= *limits.seconds - 1e-9) break;
        if (script) script->runDue(engine, runTime);
        if (engine.quitRequested()) break;
        engine.step(dt);
        MainLoopPulse::frameDone(engine);
        if (engine.quitRequested()) break;
    }
    MainLoopPulse::loopEnded();
    std::fflush(stdout);
    return engine.quitRequested() ? engine.exitCode() : 0;
}

}  // namespace heist
