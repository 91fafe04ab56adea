/*
 * Keeps two sets of axes and buttons, base and overlay, and merges them only when read. The button
 * setters store the held state and raise a down or up edge on a change; edges pile up until
 * newFrame clears them. So newFrame has to run after game code has read a frame's edges and before
 * the next writes.
 */
#include "platform/core/Input.h"

#include <cmath>

namespace heist {

namespace {
template <class M>
const typename M::mapped_type* lookup(const M& m, std::string_view name) {
    auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
}
}  // namespace

float Input::axis(std::string_view name) const {
    const float* a = lookup(axes_, name);
    const float* o = overlayAxes_.empty() ? nullptr : lookup(overlayAxes_, name);
    const float v = a ? *a : 0.f;
    // The larger magnitude wins and a tie goes to the base: 0.3 with an overlay of -0.8 reads
    // -0.8.
    return (o && std::fabs(*o) > std::fabs(v)) ? *o : v;
}

bool Input::button(std::string_view name) const {
    const ButtonState* b = lookup(buttons_, name);
    const ButtonState* o = overlayButtons_.empty() ? nullptr : lookup(overlayButtons_, name);
    return (b && b->held) || (o && o->held);
}

bool Input::buttonDown(std::string_view name) const {
    const ButtonState* b = lookup(buttons_, name);
    const ButtonState* o = overlayButtons_.empty() ? nullptr : lookup(overlayButtons_, name);
    // A press of one source while the other already holds the button is no new press.
    return (b && b->down && !(o && o->held && !o->down)) ||
           (o && o->down && !(b && b->held && !b->down));
}

bool Input::buttonUp(std::string_view name) const {
    const ButtonState* b = lookup(buttons_, name);
    const ButtonState* o = overlayButtons_.empty() ? nullptr : lookup(overlayButtons_, name);
    // Letting go of one source is no release while the other still holds the button.
    return ((b && b->up) || (o && o->up)) && !button(name);
}

void Input::setOverlayAxis(std::string_view name, float v) {
    overlayAxes_[std::string(name)] = v;
}

void Input::setOverlayButton(std::string_view name, bool down) {
    auto& b = overlayButtons_[std::string(name)];
    // A repeated press must not raise down again; a press and release within one frame leave both
    // edges set.
    if (b.held == down) return;
    b.held = down;
    if (down)
        b.down = true;
    else
        b.up = true;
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
    for (auto& [n, b] : overlayButtons_) b.down = b.up = false;
    pointerEvents_.clear();
}

}  // namespace heist
