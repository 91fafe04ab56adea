#pragma once
// Named input: axes (-1..1, or any float for the scroll wheel), buttons and the pointer.
// Backends (keyboard, mouse, gamepad, touch buttons, scripts) write; game code reads. A button
// "down" or "up" is true only during the frame in which it changed.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace heist {

class Input {
public:
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    /// Pointer position in screen pixels, origin bottom-left.
    Vec2 pointer() const { return pointer_; }
    bool pointerPressed() const { return pointerPressed_; }

    void setAxis(std::string_view name, float v) { axes_[std::string(name)] = v; }
    void setButton(std::string_view name, bool down);
    /// A second source of the same names that does not fight the first (on-screen touch
    /// controls beside the control map and scripts): a button reads held while either source
    /// holds it, and goes down or up only when the pair as a whole does; an axis reads
    /// whichever source is pushed further.
    void setOverlayAxis(std::string_view name, float v);
    void setOverlayButton(std::string_view name, bool down);
    /// Moves the pointer; a change of `pressed` is also kept as a press or release event of
    /// this frame, so a press and release that arrive within one frame both count.
    void setPointer(Vec2 p, bool pressed) {
        if (pressed != pointerPressed_) pointerEvents_.push_back({p, pressed});
        pointer_ = p;
        pointerPressed_ = pressed;
    }
    /// A press or release of the pointer, in the order they happened.
    struct PointerEvent {
        Vec2 position;
        bool pressed;
    };
    /// This frame's presses and releases, oldest first (cleared at the end of every frame).
    const std::vector<PointerEvent>& pointerEvents() const { return pointerEvents_; }
    /// Names the input backends offer (the control map, on-screen controls). Once any name is
    /// declared, scripts refuse axes and buttons that none declared; until then every name is
    /// taken (bare engines in tests).
    void declareAxis(std::string_view name) { declaredAxes_.emplace(name); }
    void declareButton(std::string_view name) { declaredButtons_.emplace(name); }
    bool knowsAxis(std::string_view name) const {
        return declaredAxes_.empty() || declaredAxes_.count(name) > 0;
    }
    bool knowsButton(std::string_view name) const {
        return declaredButtons_.empty() || declaredButtons_.count(name) > 0;
    }

    /// Every axis and held button as it stands (recording replays).
    template <class AxisFn, class ButtonFn>
    void visit(AxisFn&& onAxis, ButtonFn&& onButton) const {
        for (const auto& [name, v] : axes_) onAxis(name, v);
        for (const auto& [name, b] : buttons_) onButton(name, b.held);
    }

    /// Called by the engine at the start of each frame: clears this-frame edges.
    void newFrame();

private:
    struct ButtonState {
        bool held = false;
        bool down = false;
        bool up = false;
        bool changedThisFrame = false;
    };
    std::map<std::string, float, std::less<>> axes_, overlayAxes_;
    std::map<std::string, ButtonState, std::less<>> buttons_, overlayButtons_;
    std::set<std::string, std::less<>> declaredAxes_, declaredButtons_;
    std::vector<PointerEvent> pointerEvents_;
    Vec2 pointer_{0, 0};
    bool pointerPressed_ = false;
};

/// The screen in pixels and its safe area (the part not covered by notches or bars).
struct Screen {
    int width = 1280;
    int height = 720;
    struct Rect {
        float x = 0, y = 0, w = 1280, h = 720;
    } safeArea;
    float dpi = 96;
    void resize(int w, int h) {
        width = w;
        height = h;
        safeArea = {0, 0, float(w), float(h)};
    }
};

}  // namespace heist
