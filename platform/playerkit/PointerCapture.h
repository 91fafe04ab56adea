#pragma once
// PointerCapture: who has the pointer. While the player plays, the mouse cursor is captured
// (hidden and held in the window, the mouse turning the view); it is released while a menu
// shows (a dialog with a reachable button: the objective, pause or result screens), while
// the game is paused (time scale 0), and while the window is in the background (the window
// lifts the lock by itself there). The player's controls read as released while a menu
// shows, so a click on a dialog never fires a shot.
//
// Installed by the first running PlayerInput; "playing" means a PlayerInput runs with its
// inputs enabled.
#include "platform/core/Ref.h"
#include "platform/core/Services.h"

namespace heist {

class Engine;
class PlayerInput;

class PointerCapture final : public EngineService {
public:
    explicit PointerCapture(Engine& engine) : engine_(engine) {}

    /// At the start of each frame: decides the menu state and the cursor lock.
    void beginFrame() override;

    /// A dialog with a reachable button is showing (as of this frame's start).
    [[nodiscard]] bool menuShowing() const { return menuShowing_; }
    /// The pointer is captured for playing (as of this frame's start).
    [[nodiscard]] bool captured() const { return captured_; }

    /// The running PlayerInput signs in and out.
    void playerStarted(PlayerInput& p);
    void playerStopped(PlayerInput& p);

    static PointerCapture& install(Engine& engine);
    static PointerCapture* of(Engine& engine);

private:
    Engine& engine_;
    bool menuShowing_ = false;
    bool captured_ = false;
    Ref<PlayerInput> player_;
};

}  // namespace heist
