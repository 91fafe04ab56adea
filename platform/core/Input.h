#pragma once
// Named input: axes (-1..1, or any float for the scroll wheel), buttons and the pointer.
// Backends (keyboard, mouse, gamepad, touch buttons, scripts) write; game code reads. A button
// "down" or "up" is true only during the frame in which it changed.
#include <map>
#include <string>
#include <string_view>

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
    void setPointer(Vec2 p, bool pressed) {
        pointer_ = p;
        pointerPressed_ = pressed;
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
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, ButtonState, std::less<>> buttons_;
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
