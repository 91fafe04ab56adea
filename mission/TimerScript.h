#pragma once
// TimerScript: a mission's countdown. Counts `time` down in game time from its own first
// frame, shows it as " MM : SS" on `timerText`, turns the read-out red below 15 seconds, and
// reports a failure to the mission controller once the time is up. The mission's model sets
// `time` and `timerText` before the first read-out.
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class TimerScript : public ScriptComponent {
public:
    /// The read-out; replaced at mission start by the controller's label.
    Ref<TextLabel> timerText;
    /// Seconds left (game time).
    float time = 1200;
    /// Once true the countdown takes no further step.
    bool stopTimer = false;

    /// Below this many seconds left the read-out is red.
    static constexpr float kWarningSeconds = 15;
    static constexpr Color kWarningColor = Color::red();

    /// Starts the countdown from a mission's `seconds`, scaled by the player's difficulty
    /// (progress/Difficulty.h: more time on easy, less on hard, exactly `seconds` on normal).
    /// A difficulty changed during the mission takes effect from the next one.
    void setMissionTime(float seconds);

    void onFirstFrame() override;
    /// The time-up check, after every frame's updates.
    void onLateUpdate() override;

    /// The countdown: each step subtracts the game time passed since the previous step (the
    /// first one the current frame's), waits 0.01 s of game time (at least a frame) and
    /// refreshes the read-out.
    Routine StartCoundownTimer();

    /// " MM : SS" for `seconds` left: whole minutes, then the whole seconds of the remainder
    /// (0..59), each at least two digits.
    static std::string readout(float seconds);

    static void reflect(TypeBuilder<TimerScript>& t);
};

}  // namespace heist
