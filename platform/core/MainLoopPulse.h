#pragma once
// The main loop's heartbeat.
//
// Every loop that drives frames (the headless runner, the window, the screenshot run) calls
// frameDone after each finished frame. A hang watchdog on another thread reads how long ago
// that was; a listener (the crash reporter) sees each frame on the main thread to keep what a
// report says about the game (scene, game time) current.
//
// A loop that deliberately stops finishing frames says so: the window while minimised
// (setMinimised), a blocking modal dialog for as long as it is open (a ModalWait), the loop
// that has ended (loopEnded, until the next frameDone).
#include <cstdint>

namespace heist {

class Engine;

class MainLoopPulse {
public:
    /// A frame has finished. Main thread.
    static void frameDone(const Engine& engine);
    static void setMinimised(bool minimised);
    /// The loop is over: no frames are expected until the next frameDone.
    static void loopEnded();

    /// Real time of the last finished frame (steady clock, nanoseconds), or 0 before the first
    /// one and after loopEnded. Any thread.
    static std::int64_t lastFrameNs();
    /// Minimised or inside a modal wait. Any thread.
    static bool paused();
    /// Current steady-clock time in the same unit as lastFrameNs.
    static std::int64_t nowNs();

    /// Called on the main thread by each frameDone. Null: none.
    using Listener = void (*)(const Engine&);
    static void setListener(Listener listener);
};

/// While alive, the main loop counts as deliberately paused (a blocking dialog waits for the
/// player): no hang is reported. Main thread; may nest.
class ModalWait {
public:
    ModalWait();
    ~ModalWait();
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;
};

}  // namespace heist
