/*
 * Turns SDL events into device state and, once per frame, that state into named axes, buttons and
 * pointer events. setMap compiles the map's text names into SDL codes, so that apply only does
 * array lookups. handleEvent offers each event to a waiting capture first and otherwise records it
 * in the key, mouse and pad arrays. apply picks up a changed control map, combines the state for
 * each control, writes what differs from the previous frame and then clears taps, pointer edges
 * and mouse travel. Events therefore have to be handed over before the apply of their frame.
 */
#include "platform/input/SdlInput.h"

#include <algorithm>
#include <cmath>

#include "platform/input/ControlMap.h"

namespace heist {

namespace {
// The result also indexes the mouse button arrays, which have 8 entries; SDL's numbers for these
// five run from 1 to 5. An unknown name gives -1, which setMap drops.
int mouseButtonNumber(const std::string& s) {
    if (s == "left") return SDL_BUTTON_LEFT;
    if (s == "middle") return SDL_BUTTON_MIDDLE;
    if (s == "right") return SDL_BUTTON_RIGHT;
    if (s == "x1") return SDL_BUTTON_X1;
    if (s == "x2") return SDL_BUTTON_X2;
    return -1;
}
// Names SDL does not know are left out, so a misspelt key costs only that one binding and each
// stored code is a valid index into the key arrays.
std::vector<SDL_Scancode> scancodes(const std::vector<std::string>& names) {
    std::vector<SDL_Scancode> out;
    for (const auto& n : names) {
        SDL_Scancode s = SDL_GetScancodeFromName(n.c_str());
        if (s != SDL_SCANCODE_UNKNOWN) out.push_back(s);
    }
    return out;
}
}  // namespace

SdlInput::SdlInput(InputMap map) {
    setMap(std::move(map));
}

SdlInput::~SdlInput() {
    for (auto& [id, p] : pads_)
        if (p.handle) SDL_GameControllerClose(p.handle);
}

void SdlInput::setMap(InputMap map) {
    map_ = std::move(map);
    axes_.clear();
    buttons_.clear();
    lastAxis_.clear();
    lastButton_.clear();
    // With applied_ false the next apply writes every axis and button of the new map, even those
    // at rest, because the values remembered for the old map no longer line up with it.
    applied_ = false;
    for (const auto& a : map_.axes) {
        CompiledAxis c;
        c.name = a.name;
        c.neg = scancodes(a.negative);
        c.pos = scancodes(a.positive);
        // An empty name and one SDL does not recognise both end as INVALID, and apply then skips
        // the gamepad for this axis.
        c.pad = a.gamepad.empty() ? SDL_CONTROLLER_AXIS_INVALID
                                  : SDL_GameControllerGetAxisFromString(a.gamepad.c_str());
        c.padScale = a.gamepadScale;
        c.deadZone = a.deadZone;
        c.sensitivity = a.sensitivity;
        c.mouse = a.mouse == "x" ? 0 : a.mouse == "y" ? 1 : a.mouse == "wheel" ? 2 : -1;
        c.invert = a.invert;
        axes_.push_back(std::move(c));
    }
    for (const auto& b : map_.buttons) {
        CompiledButton c;
        c.name = b.name;
        c.keys = scancodes(b.keys);
        for (const auto& m : b.mouse)
            if (int n = mouseButtonNumber(m); n > 0) c.mouse.push_back(n);
        // SDL reports triggers as axes, not buttons, so their two names are picked out before the
        // button lookup, which would not find them. Unknown names are dropped.
        for (const auto& g : b.gamepad) {
            if (g == "lefttrigger")
                c.padTriggers.push_back(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
            else if (g == "righttrigger")
                c.padTriggers.push_back(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
            else if (auto btn = SDL_GameControllerGetButtonFromString(g.c_str());
                     btn != SDL_CONTROLLER_BUTTON_INVALID)
                c.padButtons.push_back(btn);
        }
        buttons_.push_back(std::move(c));
    }
}

// Noting the revision here keeps the next apply from compiling the same map again. Passing null
// stops updates and captures, but the map compiled last stays in use.
void SdlInput::setControlMap(ControlMap* controls) {
    controls_ = controls;
    if (controls_) {
        setMap(controls_->map());
        controlsRevision_ = controls_->revision();
    }
}

// True ends the event's handling in handleEvent; false lets it be recorded as usual. Key and
// button releases match no case here, so a key that was down before the capture can still come up.
bool SdlInput::captureEvent(const SDL_Event& e) {
    if (!controls_ || !controls_->capture()) {
        capturing_ = false;
        return false;
    }
    const ControlMap::CaptureRequest request = *controls_->capture();
    // The first event seen during a capture zeroes the travel, so movement summed for an earlier
    // capture does not count towards this one.
    if (!capturing_) {
        capturing_ = true;
        captureDX_ = captureDY_ = 0;
    }
    auto deliver = [&](InputDevice d, std::string name, bool axis) {
        controls_->deliver({d, std::move(name), axis});
        capturing_ = false;
        return true;
    };
    const InputDevice want = request.device;
    switch (e.type) {
        case SDL_KEYDOWN: {
            // A key already held when the capture starts keeps sending repeats; swallowing them
            // means only a fresh press can answer.
            if (e.key.repeat) return true;
            const SDL_Scancode sc = e.key.keysym.scancode;
            // Escape is delivered as a keyboard input even when the capture waits for a mouse or
            // gamepad, so the receiver must check the device it gets.
            if (sc == SDL_SCANCODE_ESCAPE || want == InputDevice::Keyboard) {
                const char* name = SDL_GetScancodeName(sc);
                if (!name || !*name) return true;  // a key without a name cannot be bound
                return deliver(InputDevice::Keyboard, name, false);
            }
            return true;  // a stray key does not reach the game while a capture waits
        }
        case SDL_MOUSEBUTTONDOWN: {
            if (want != InputDevice::Mouse || request.axis) return false;  // clicks reach the UI
            // Indexed by SDL's button number, which starts at 1; the empty entry only fills place
            // 0.
            static constexpr const char* kNames[] = {"", "left", "middle", "right", "x1", "x2"};
            if (e.button.button < 1 || e.button.button > 5) return true;
            return deliver(InputDevice::Mouse, kNames[e.button.button], false);
        }
        case SDL_MOUSEMOTION:
            if (want != InputDevice::Mouse || !request.axis) return false;
            // Travel is summed with its sign, so jitter back and forth cancels out. At the default
            // threshold of 60, three moves of 25 to the right reach 75 and deliver "x". When both
            // axes pass in one event, x wins.
            captureDX_ += static_cast<float>(e.motion.xrel);
            captureDY_ += static_cast<float>(e.motion.yrel);
            if (std::abs(captureDX_) >= captureMouseTravel) return deliver(want, "x", true);
            if (std::abs(captureDY_) >= captureMouseTravel) return deliver(want, "y", true);
            return true;
        case SDL_MOUSEWHEEL:
            if (want != InputDevice::Mouse || !request.axis) return false;
            return deliver(want, "wheel", true);
        case SDL_CONTROLLERBUTTONDOWN: {
            if (want != InputDevice::Gamepad) return false;
            if (request.axis) return true;
            const char* name = SDL_GameControllerGetStringForButton(
                static_cast<SDL_GameControllerButton>(e.cbutton.button));
            if (!name) return true;
            return deliver(want, name, false);
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (want != InputDevice::Gamepad) return false;
            const auto axis = static_cast<SDL_GameControllerAxis>(e.caxis.axis);
            // The absolute value lets either direction of a stick count. At the default 0.6 a raw
            // value of 19661 is the first to pass; weaker movement returns false and is still
            // recorded by handleEvent.
            const float v = std::abs(static_cast<float>(e.caxis.value) / 32767.f);
            const bool trigger =
                axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
            const char* name = SDL_GameControllerGetStringForAxis(axis);
            // Buttons take the triggers only (read as buttons past half travel).
            if (v < capturePadTravel || !name || (!request.axis && !trigger)) return false;
            // For a button slot the trigger is delivered with axis false, under the same name that
            // setMap recognises among gamepad buttons.
            return deliver(want, name, request.axis);
        }
        default:
            return false;
    }
}

void SdlInput::setWindowScale(float sx, float sy, int screenHeight) {
    sx_ = sx > 0 ? sx : 1;
    sy_ = sy > 0 ? sy : 1;
    screenHeight_ = screenHeight;
}

// Creates a zeroed Pad for an id not seen before, so button and axis events work even without a
// handle.
SdlInput::Pad& SdlInput::pad(SDL_JoystickID id) {
    return pads_[id];
}

bool SdlInput::handleEvent(const SDL_Event& e) {
    if (captureEvent(e)) return true;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.keysym.scancode >= 0 && e.key.keysym.scancode < SDL_NUM_SCANCODES) {
                const auto k = static_cast<std::size_t>(e.key.keysym.scancode);
                keys_[k] = e.type == SDL_KEYDOWN;
                if (e.type == SDL_KEYDOWN) keysTapped_[k] = true;
            }
            return true;
        case SDL_MOUSEMOTION:
            mouseDX_ += static_cast<float>(e.motion.xrel);
            mouseDY_ -=
                static_cast<float>(e.motion.yrel);  // screen y grows downwards; axes grow upwards
            // SDL counts y from the top of the window. With scale 1 and a screen height of 720, an
            // event at y 100 becomes 620.
            pointer_ = {static_cast<float>(e.motion.x) * sx_,
                        static_cast<float>(screenHeight_) - static_cast<float>(e.motion.y) * sy_};
            pointerChanged_ = true;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (e.button.button < mouseButtons_.size()) {
                mouseButtons_[e.button.button] = down;
                if (down) mouseTapped_[e.button.button] = true;
            }
            pointer_ = {static_cast<float>(e.button.x) * sx_,
                        static_cast<float>(screenHeight_) - static_cast<float>(e.button.y) * sy_};
            // Touches arrive as the left button too (SDL's touch-to-mouse events), so a tap
            // on a touch screen presses the pointer like a click does.
            if (e.button.button == SDL_BUTTON_LEFT && down != pointerDown_) {
                pointerDown_ = down;
                // Kept in order: a press and release within one frame must both arrive.
                pointerEdges_.push_back({pointer_, down});
            }
            pointerChanged_ = true;
            return true;
        }
        case SDL_MOUSEWHEEL: {
            // preciseY carries the fractions of smooth scrolling; the whole-number field serves
            // when it is zero. A flipped direction is turned back so that the sign means the same
            // on each system.
            float y = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            wheel_ += y;
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
            if (gc) {
                // In the added event `which` is a device index, but in the later events it is the
                // instance id, so pads are stored under the instance id.
                SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
                Pad& p = pad(id);
                if (p.handle && p.handle != gc) SDL_GameControllerClose(p.handle);
                p.handle = gc;
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it != pads_.end()) {
                if (it->second.handle) SDL_GameControllerClose(it->second.handle);
                // Erasing the pad also discards its state, so a controller unplugged with a button
                // down does not keep that control held.
                pads_.erase(it);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            // The raw range is -32768 to 32767, so the lowest value would come out just under -1
            // without the limit.
            if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
                pad(e.caxis.which).axes[e.caxis.axis] =
                    std::max(-1.f, static_cast<float>(e.caxis.value) / 32767.f);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX) {
                Pad& p = pad(e.cbutton.which);
                p.buttons[e.cbutton.button] = e.type == SDL_CONTROLLERBUTTONDOWN;
                if (e.type == SDL_CONTROLLERBUTTONDOWN) p.tapped[e.cbutton.button] = true;
            }
            return true;
        default:
            return false;
    }
}

// The pad pushed furthest wins, with its sign kept: 0.3 on one and -0.8 on another give -0.8.
// Without pads the result is 0.
float SdlInput::padAxis(SDL_GameControllerAxis a) const {
    float best = 0;
    for (const auto& [id, p] : pads_) {
        float v = p.axes[static_cast<std::size_t>(a)];
        if (std::abs(v) > std::abs(best)) best = v;
    }
    return best;
}

bool SdlInput::padButton(SDL_GameControllerButton b) const {
    for (const auto& [id, p] : pads_)
        if (p.buttons[static_cast<std::size_t>(b)] || p.tapped[static_cast<std::size_t>(b)])
            return true;
    return false;
}

// The revision check comes first because the loops below pair each control with its remembered
// value by position.
void SdlInput::apply(Input& input) {
    if (controls_ && controls_->revision() != controlsRevision_) {
        setMap(controls_->map());
        controlsRevision_ = controls_->revision();
    }
    // Only what the devices changed is written, so a script driving the same names in a
    // windowed run is not undone every frame by keys nobody presses.
    lastAxis_.resize(axes_.size(), 0.f);
    lastButton_.resize(buttons_.size(), 0);
    std::size_t ai = 0;
    for (const auto& a : axes_) {
        float v = 0;
        for (SDL_Scancode s : a.neg)
            if (keys_[static_cast<std::size_t>(s)]) v -= 1;
        for (SDL_Scancode s : a.pos)
            if (keys_[static_cast<std::size_t>(s)]) v += 1;
        // Two keys for the same direction add up to 2 and are cut to 1, while opposite keys cancel
        // to 0. Mouse movement is added after this, so it can exceed 1.
        v = std::clamp(v, -1.f, 1.f);
        if (a.pad != SDL_CONTROLLER_AXIS_INVALID) {
            // With a dead zone of 0.2, a stick at 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and one at 1
            // still gives 1.
            float g = padAxis(a.pad);
            // Rescale past the dead zone so a stick still reaches full travel.
            g = std::abs(g) < a.deadZone
                    ? 0.f
                    : std::copysign((std::abs(g) - a.deadZone) / (1 - a.deadZone), g);
            // Scale and inversion apply to the gamepad value only, before it is compared with the
            // keys.
            g *= a.padScale;
            if (a.invert) g = -g;
            if (std::abs(g) > std::abs(v)) v = g;
        }
        if (a.mouse >= 0) {
            float m = a.mouse == 0 ? mouseDX_ : a.mouse == 1 ? mouseDY_ : wheel_;
            v += m * a.sensitivity;  // a negative sensitivity inverts the mouse
        }
        // When the mouse stops, v differs from the remembered movement once more, so the axis is
        // written back to rest.
        if (v != lastAxis_[ai] || !applied_) input.setAxis(a.name, v);
        lastAxis_[ai++] = v;
    }
    std::size_t bi = 0;
    for (const auto& b : buttons_) {
        bool down = false;
        for (SDL_Scancode s : b.keys)
            down = down || keys_[static_cast<std::size_t>(s)] ||
                   keysTapped_[static_cast<std::size_t>(s)];
        for (int m : b.mouse)
            down = down || mouseButtons_[static_cast<std::size_t>(m)] ||
                   mouseTapped_[static_cast<std::size_t>(m)];
        for (auto pb : b.padButtons) down = down || padButton(pb);
        for (auto pt : b.padTriggers) down = down || padAxis(pt) > 0.5f;
        if (static_cast<char>(down) != lastButton_[bi] || !applied_) input.setButton(b.name, down);
        lastButton_[bi++] = static_cast<char>(down);
    }
    applied_ = true;
    // Taps are cleared only after all buttons have been read, since several buttons may share one
    // key.
    keysTapped_.fill(false);
    mouseTapped_.fill(false);
    for (auto& [id, p] : pads_) p.tapped.fill(false);
    // The edges are replayed in order first; the call after them then leaves the pointer at its
    // latest position and state.
    for (const auto& edge : pointerEdges_) input.setPointer(edge.position, edge.pressed);
    pointerEdges_.clear();
    if (pointerChanged_) input.setPointer(pointer_, pointerDown_);
    pointerChanged_ = false;
    mouseDX_ = mouseDY_ = wheel_ = 0;
}

// Keys and buttons need no release event, as the next apply sees that they differ from what it
// wrote. The pointer does need one, so a release is queued at its last position.
void SdlInput::releaseAll() {
    keys_.fill(false);
    mouseButtons_.fill(false);
    for (auto& [id, p] : pads_) p.buttons.fill(false);
    if (pointerDown_) {
        pointerDown_ = false;
        pointerEdges_.push_back({pointer_, false});
        pointerChanged_ = true;
    }
}

}  // namespace heist
