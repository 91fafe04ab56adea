#pragma once
// SdlInput: turns SDL keyboard, mouse and game-controller events into the engine's named axes,
// named buttons and pointer, through an InputMap.
//
// Feed every SDL event to handleEvent, then call apply once per frame before the engine steps:
// buttons are held while any bound control is held; key axes read -1, 0 or 1, a gamepad axis
// wins when it is pushed further; mouse axes add the frame's movement x sensitivity. Only
// values that changed since the last apply are written (a script may drive the same names).
//
// With a ControlMap attached it runs that map (and picks up every change to it at the next
// apply), and while the map asks for a capture the next matching press - a key, a mouse button
// or a clear mouse movement, a gamepad button or a stick pushed well over - goes to the map
// instead of the game. Releases still arrive, so nothing stays held.
#include <SDL.h>

#include <array>
#include <map>
#include <vector>

#include "platform/core/Input.h"
#include "platform/input/InputMap.h"

namespace heist {

class ControlMap;

class SdlInput {
public:
    explicit SdlInput(InputMap map = InputMap::defaults());
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void setMap(InputMap map);
    const InputMap& map() const { return map_; }
    /// Runs `controls`' map from now on and serves its captures; null detaches. Not owned: it
    /// must outlive this object or be detached first.
    void setControlMap(ControlMap* controls);

    /// Mouse travel (window pixels) and gamepad axis travel (0..1) that count as an axis moved
    /// while capturing.
    float captureMouseTravel = 60;
    float capturePadTravel = 0.6f;

    /// Window-to-screen pixel factors (drawable size / window size) and the screen height, so
    /// the pointer lands in screen pixels with the origin at the bottom-left.
    void setWindowScale(float sx, float sy, int screenHeight);

    /// Takes one SDL event. Returns true when the event was input (consumed).
    bool handleEvent(const SDL_Event& e);
    /// Writes this frame's axes, buttons and pointer into `input` and starts a new frame of
    /// mouse movement.
    void apply(Input& input);
    /// Lets go of everything held (the window lost focus: keys released elsewhere never arrive).
    void releaseAll();

    int controllerCount() const { return static_cast<int>(pads_.size()); }

private:
    struct Pad {
        SDL_GameController* handle = nullptr;  // owned; null for a pad known only by its events
        std::array<float, SDL_CONTROLLER_AXIS_MAX> axes{};  // -1..1
        std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
        std::array<bool, SDL_CONTROLLER_BUTTON_MAX> tapped{};  // went down since the last apply
    };
    struct CompiledAxis {
        std::string name;
        std::vector<SDL_Scancode> neg, pos;
        SDL_GameControllerAxis pad = SDL_CONTROLLER_AXIS_INVALID;
        float padScale = 1, deadZone = 0.2f, sensitivity = 1;
        int mouse = -1;  // 0 x, 1 y, 2 wheel
        bool invert = false;
    };
    struct CompiledButton {
        std::string name;
        std::vector<SDL_Scancode> keys;
        std::vector<int> mouse;  // SDL_BUTTON_* numbers
        std::vector<SDL_GameControllerButton> padButtons;
        std::vector<SDL_GameControllerAxis> padTriggers;
    };
    Pad& pad(SDL_JoystickID id);
    /// Offers `e` to a running capture; true when the capture took it (the game must not).
    bool captureEvent(const SDL_Event& e);
    float padAxis(SDL_GameControllerAxis a) const;
    bool padButton(SDL_GameControllerButton b) const;

    InputMap map_;
    std::vector<CompiledAxis> axes_;
    std::vector<CompiledButton> buttons_;
    std::array<bool, SDL_NUM_SCANCODES> keys_{};
    std::array<bool, 8> mouseButtons_{};
    // Went down since the last apply: a key or button pressed and released within one frame
    // still reads as down for that frame (and up on the next).
    std::array<bool, SDL_NUM_SCANCODES> keysTapped_{};
    std::array<bool, 8> mouseTapped_{};
    float mouseDX_ = 0, mouseDY_ = 0, wheel_ = 0;
    std::map<SDL_JoystickID, Pad> pads_;
    float sx_ = 1, sy_ = 1;
    int screenHeight_ = 720;
    Vec2 pointer_{0, 0};
    bool pointerDown_ = false;
    bool pointerChanged_ = false;
    std::vector<Input::PointerEvent> pointerEdges_;  // presses and releases since the last apply
    // What the last apply wrote, per compiled axis and button.
    std::vector<float> lastAxis_;
    std::vector<char> lastButton_;
    bool applied_ = false;
    ControlMap* controls_ = nullptr;
    unsigned long long controlsRevision_ = 0;
    float captureDX_ = 0, captureDY_ = 0;  // mouse travel since the capture began
    bool capturing_ = false;
};

}  // namespace heist
