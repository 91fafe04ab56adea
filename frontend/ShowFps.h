#pragma once
// ShowFps: a frame-rate read-out in a UI label, refreshed every 0.6 s of running game time.
//
// While the time scale is not exactly 1 the label reads "Pause" (and, as the waits run in
// game time, stays so while the game is frozen); a pause that begins between two refreshes
// shows "Pause" on the next frame. Otherwise it reads "FPS :" followed by the
// frame rate rounded to the nearest whole number (halves to even), green above 30 frames per
// second and red at 30 or below.
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"
#include "platform/ui/TextLabel.h"

namespace heist {

class Engine;

class ShowFps : public ScriptComponent {
public:
    Ref<TextLabel> label;

    void onFirstFrame() override;

    /// Last frame rate measured (frames per second; 0 before the first measurement).
    float lastCount() const { return count_; }
    /// The read-out for a frame rate: "FPS :" and the rate rounded half to even.
    static std::string readout(float fps);

    static void reflect(TypeBuilder<ShowFps>& t);

private:
    Routine run();
    /// Waits `seconds` of game time, or until the time scale leaves 1.
    /// Condition of waitRunning: the time has passed, or the game is no longer at full speed.
    struct RunningWait {
        Engine* engine;
        double due;
        bool operator()() const;
    };
    WaitUntil<RunningWait> waitRunning(double seconds);
    float count_ = 0;
};

}  // namespace heist
