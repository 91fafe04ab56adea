#include "mission/TimerScript.h"

#include <cmath>
#include <cstdio>

#include "mission/GameplayScript_Handler.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/Difficulty.h"

namespace heist {

namespace {
constexpr float kTimeUp = 0.001f;   // seconds left at which the mission is lost
constexpr double kStepWait = 0.01;  // game seconds between read-outs
}  // namespace

std::string TimerScript::readout(float seconds) {
    int minutes = static_cast<int>(std::floor(seconds / 60));
    int secs = static_cast<int>(std::floor(std::fmod(seconds, 60.f)));
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d : %02d", minutes, secs);
    return buf;
}

void TimerScript::setMissionTime(float seconds) {
    time = seconds * currentDifficulty(engine().settings()).countdown;
}

void TimerScript::onFirstFrame() {
    startRoutine(StartCoundownTimer(), "countdown");
}

Routine TimerScript::StartCoundownTimer() {
    // One loop pass is one run of the countdown step; ending the loop ends the countdown.
    // Each step takes off the game time that passed since the previous one. A step spans at
    // least 0.01 s, so taking off one frame's duration ran the clock slow above 100 frames per
    // second (at 200 fps ten seconds of play took five off the clock).
    double lastStep = engine().time().gameTime - engine().time().delta;
    while (!stopTimer) {
        const double now = engine().time().gameTime;
        time -= static_cast<float>(now - lastStep);
        lastStep = now;
        co_await waitGame(kStepWait);
        if (TextLabel* label = timerText.get()) {
            label->setText(readout(time));
            if (time < kWarningSeconds) label->setColor(kWarningColor);
        }
    }
}

void TimerScript::onLateUpdate() {
    if (time >= kTimeUp) return;
    if (GameplayScript_Handler* controller = GameplayScript_Handler::gsh.get())
        controller->levelFail_CompleteStatusEvent(false);
    else
        Log::error("TimerScript on " + object().path() +
                   ": time is up but no mission controller is running");
    object().setActive(false);
    stopTimer = true;
    Log::info("hhkahlha");
}

void TimerScript::reflect(TypeBuilder<TimerScript>& t) {
    t.field("timerText", &TimerScript::timerText)
        .field("time", &TimerScript::time)
        .range(0, 86400)
        .field("stopTimer", &TimerScript::stopTimer);
}

}  // namespace heist
