#include "platform/core/Input.h"

namespace heist {

float Input::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second;
}

bool Input::button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}

bool Input::buttonDown(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}

bool Input::buttonUp(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}

void Input::setButton(std::string_view name, bool down) {
    auto& b = buttons_[std::string(name)];
    if (b.held == down) return;
    b.held = down;
    if (down)
        b.down = true;
    else
        b.up = true;
}

void Input::newFrame() {
    for (auto& [n, b] : buttons_) b.down = b.up = false;
    pointerEvents_.clear();
}

}  // namespace heist
