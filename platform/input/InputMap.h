#pragma once
// InputMap: which keys, mouse buttons and gamepad controls drive each named axis and button.
// Players edit it as a YAML file (input.yaml in the data directory):
//
//   axes:
//     Horizontal: {negative: [A, Left], positive: [D, Right], gamepad: leftx}
//     Mouse X: {mouse: x, sensitivity: 0.1}
//     Look X: {gamepad: rightx, gamepadScale: 1}
//   buttons:
//     Jump: {keys: [Space], mouse: [], gamepad: [a]}
//
// Keys use SDL scancode names ("W", "Left Shift", "Space", "Return"; they name positions on
// the keyboard, so WASD stays in place on any layout). Mouse buttons: left, middle, right, x1,
// x2. Mouse axes: x, y (up is positive), wheel. Gamepad controls use SDL game-controller
// names: buttons a, b, x, y, back, start, leftshoulder, dpup, ...; axes leftx, lefty,
// rightx, righty, lefttrigger, righttrigger (a trigger listed as a button is down past half
// travel). Gamepad y axes are positive downwards; `invert: true` flips the gamepad axis. A
// negative mouse sensitivity inverts the mouse.
#include <optional>
#include <string>
#include <vector>

namespace heist {

struct AxisBinding {
    std::string name;
    std::vector<std::string> negative;  ///< keys giving -1
    std::vector<std::string> positive;  ///< keys giving +1
    std::string gamepad;                ///< gamepad axis, empty for none
    float gamepadScale = 1;
    float deadZone = 0.2f;  ///< gamepad values below this (absolute) read 0
    std::string mouse;      ///< x, y, wheel or empty
    float sensitivity = 1;  ///< multiplies mouse movement (pixels or wheel notches)
    bool invert = false;    ///< flips the gamepad axis (not keys or mouse)
};

struct ButtonBinding {
    std::string name;
    std::vector<std::string> keys;
    std::vector<std::string> mouse;
    std::vector<std::string> gamepad;
};

struct InputMap {
    std::vector<AxisBinding> axes;
    std::vector<ButtonBinding> buttons;

    /// The game's default controls.
    static InputMap defaults();
    /// Parses the YAML text of a mapping file. On a fault returns nothing and sets `error` to
    /// "<fileName>:<line>:<column>: <what>". Axes and buttons the file leaves out keep their
    /// defaults, so a file from an older version still has every control.
    static std::optional<InputMap> parse(const std::string& text, const std::string& fileName,
                                         std::string& error);
    /// The file form (round-trips through parse).
    std::string toYaml() const;

    /// Writes the file form to `path` (folders made as needed), replacing the old file only
    /// once the new one is complete. False with `error` set when it cannot be written.
    bool save(const std::string& path, std::string& error) const;
    /// Reads `path`; writes the defaults there when it does not exist. A bad file is logged as
    /// an error naming the file, line and fault, and the defaults are used (the file is left as
    /// it is, for the player to fix).
    static InputMap loadOrCreate(const std::string& path);

    const AxisBinding* axis(const std::string& name) const;
    const ButtonBinding* button(const std::string& name) const;
};

}  // namespace heist
