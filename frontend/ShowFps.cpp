#include "frontend/ShowFps.h"

#include <cmath>

#include "frontend/FieldCheck.h"
#include "platform/core/Codecs.h"
#include "platform/core/Engine.h"

namespace heist {

namespace {
constexpr Color kGood{0, 1, 0, 1};
constexpr Color kPoor{1, 0, 0, 1};
constexpr float kGoodAbove = 30;  // frames per second
}  // namespace

std::string ShowFps::readout(float fps) {
    // Round half to even regardless of the current rounding mode.
    double r = std::floor(static_cast<double>(fps));
    double frac = static_cast<double>(fps) - r;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    return "FPS :" + std::to_string(static_cast<long long>(r));
}

void ShowFps::onFirstFrame() {
    if (!required(label, *this, "label")) return;
    startRoutine(run(), "ShowFps");
}

bool ShowFps::RunningWait::operator()() const {
    // Same tolerance as the engine's own game-time waits (3 x 1/60 reaches 0.05).
    return engine->time().gameTime >= due - 1e-9 || engine->timeScale() != 1.f;
}

WaitUntil<ShowFps::RunningWait> ShowFps::waitRunning(double seconds) {
    return waitUntil(RunningWait{&engine(), engine().time().gameTime + seconds});
}

Routine ShowFps::run() {
    for (;;) {
        // The label can go away with its object; the read-out ends with it.
        TextLabel* text = label.get();
        if (!text) co_return;
        if (engine().timeScale() != 1.f) {
            text->setText("Pause");
            co_await waitGame(0.5);
            continue;
        }
        // The waits of a running game end early when the game is paused, so that a pause
        // shows "Pause" at once rather than leaving the last rate frozen on screen.
        co_await waitRunning(0.1);
        text = label.get();
        if (!text) co_return;
        if (engine().timeScale() != 1.f) continue;
        // The real length of the frame: at time scale 1 it equals the game delta, and it
        // never reads 0 when the scale changed during the wait.
        float frame = engine().time().realDelta;
        count_ = frame > 0 ? 1.f / frame : 0.f;
        text->setText(readout(count_));
        text->setColor(count_ > kGoodAbove ? kGood : kPoor);
        co_await waitRunning(0.5);
    }
}

void ShowFps::reflect(TypeBuilder<ShowFps>& t) {
    t.field("label", &ShowFps::label);
}

}  // namespace heist
