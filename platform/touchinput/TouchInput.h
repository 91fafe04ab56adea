#pragma once
// TouchInput: named axes, named buttons and the pointer, as every control source feeds them -
// the control map (keyboard, mouse, gamepad), scripts (`axis`, `button`, `tap`) and the
// on-screen touch controls (TouchControls.h), which write the engine's input overlay so that
// they never fight the other sources.
//
// The service gathers this frame's touches at the start of each frame: the fingers the window
// reports (feedFinger) and, while no finger is down, the pointer (mouse or scripted taps) as
// touch 0. On-screen controls take the touches that begin on them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Services.h"

namespace heist {

class Engine;
class TouchControl;

class TouchInput final : public EngineService {
public:
    /// One contact with the screen this frame. Positions are screen pixels, origin bottom-left.
    struct Touch {
        long long id = 0;  ///< 0 the pointer, else the window's finger id + 1
        Vec2 position{0, 0};
        bool began = false;  ///< went down this frame
        bool ended = false;  ///< lifted this frame (position is where it lifted)
        bool taken = false;  ///< an on-screen control took it when it began
    };

    explicit TouchInput(Engine& engine) : engine_(engine) {}

    // ---- What the game reads (any source) ----
    static float axis(Engine& e, std::string_view name);
    static bool button(Engine& e, std::string_view name);
    static bool buttonDown(Engine& e, std::string_view name);
    static bool buttonUp(Engine& e, std::string_view name);
    /// Pointer position in screen pixels, origin bottom-left.
    static Vec2 pointer(Engine& e);

    // ---- Fingers (the window) ----
    /// A finger went down, moved or lifted; `pixel` in screen pixels, origin bottom-left.
    void feedFinger(long long finger, Vec2 pixel, bool down);
    /// A finger has touched the screen since the start (on-screen controls then show).
    [[nodiscard]] bool touchScreenUsed() const { return touchScreenUsed_; }

    /// This frame's touches (controls mark the ones they take).
    std::vector<Touch>& touches() { return touches_; }
    const std::vector<Touch>& touches() const { return touches_; }

    void beginFrame() override;

    /// On-screen controls sign in and out while they run.
    void add(TouchControl& c);
    void remove(TouchControl& c);

    static TouchInput& install(Engine& engine);
    static TouchInput* of(Engine& engine);

private:
    struct Finger {
        long long id;
        Vec2 position;
        bool down;
    };
    Engine& engine_;
    std::vector<Touch> touches_;
    std::vector<Finger> fingers_;          // fingers down, and lifts not yet handed out
    std::vector<Finger> fingerFeed_;       // events since the last frame
    std::vector<TouchControl*> controls_;  // non-owning: they remove themselves when stopping
    bool touchScreenUsed_ = false;
    bool pointerDown_ = false;
};

}  // namespace heist
