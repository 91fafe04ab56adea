/*
 * Turns the YAML controls text into axis and button bindings, writes them back out, and keeps them
 * in a file. parse() walks the document and hands each entry to a Reader, which checks names
 * against SDL and throws ParseError at the first fault; parse() turns that, or an exception from
 * yaml-cpp, into an error string and returns no map. What was read then passes through two further
 * steps in a fixed order: stick bindings move off the mouse axes, and controls not mentioned are
 * added from defaults(). loadOrCreate() puts file reading and logging around this, so its caller
 * gets a usable map whatever the file holds.
 */
#include "platform/input/InputMap.h"

#include <SDL.h>
#include <yaml-cpp/yaml.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace heist {

namespace {

// Thrown by Reader::fail() and caught in parse(). The message already carries the file position,
// so parse() passes it on unchanged.
struct ParseError {
    std::string message;
};

std::string where(const std::string& file, const YAML::Mark& m) {
    if (m.line < 0) return file;
    return file + ":" + std::to_string(m.line + 1) + ":" + std::to_string(m.column + 1);
}

bool knownMouseButton(const std::string& s) {
    return s == "left" || s == "middle" || s == "right" || s == "x1" || s == "x2";
}

bool knownGamepadAxis(const std::string& s) {
    return SDL_GameControllerGetAxisFromString(s.c_str()) != SDL_CONTROLLER_AXIS_INVALID;
}

// To SDL the triggers are axes, so its button lookup does not know them; they are accepted here by
// name so that a button can be bound to one.
bool knownGamepadButton(const std::string& s) {
    if (SDL_GameControllerGetButtonFromString(s.c_str()) != SDL_CONTROLLER_BUTTON_INVALID)
        return true;
    return s == "lefttrigger" || s == "righttrigger";
}

// Builds bindings from YAML nodes. Each check ends in fail(), so a binding that is returned has
// passed them all and callers need not test for a half-filled one.
class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    // Being noreturn lets number() and flag() end in a catch block without returning a value.
    [[noreturn]] void fail(const YAML::Node& n, const std::string& what) const {
        throw ParseError{where(file_, n.Mark()) + ": " + what};
    }

    // Reads a list of names, each checked by `valid`. A missing or null node gives an empty list,
    // but a null inside a list is a fault. `ctx` names the axis or button, and `hint` tells the
    // player which names would do.
    std::vector<std::string> names(const YAML::Node& n, const std::string& ctx,
                                   bool (*valid)(const std::string&), const char* kind,
                                   const char* hint) const {
        std::vector<std::string> out;
        if (!n || n.IsNull()) return out;
        YAML::Node list = n;
        // A lone name is wrapped into a list of one, so `keys: Space` reads the same as `keys:
        // [Space]`.
        if (n.IsScalar()) {
            list = YAML::Node(YAML::NodeType::Sequence);
            list.push_back(n);
        }
        if (!list.IsSequence()) fail(n, ctx + ": expected a list of " + kind + " names");
        for (const auto& item : list) {
            // For a lone name, faults are reported at the node from the file rather than at the
            // list built around it.
            const YAML::Node& at = n.IsScalar() ? n : item;
            if (!item.IsScalar()) fail(at, ctx + ": expected a " + std::string(kind) + " name");
            // The text of the scalar is taken whatever it looks like, so an unquoted 1 in a list
            // is the key name "1" and not a number.
            std::string s = item.as<std::string>();
            if (!valid(s))
                fail(at, ctx + ": unknown " + std::string(kind) + " '" + s + "' (" + hint + ")");
            out.push_back(s);
        }
        return out;
    }

    // Replaces the conversion error of yaml-cpp with one that names the setting. The ParseError
    // thrown inside the catch goes straight on to parse().
    float number(const YAML::Node& n, const std::string& ctx) const {
        try {
            return n.as<float>();
        } catch (const YAML::Exception&) {
            fail(n, ctx + ": expected a number");
        }
    }
    // yaml-cpp also reads yes/no and on/off as booleans, so those pass too.
    bool flag(const YAML::Node& n, const std::string& ctx) const {
        try {
            return n.as<bool>();
        } catch (const YAML::Exception&) {
            fail(n, ctx + ": expected true or false");
        }
    }

    // Starts from the member defaults of AxisBinding and overwrites what the file names. A setting
    // left out therefore gets the struct's value, not the one defaults() has for that axis: `Mouse
    // X: {mouse: x}` has sensitivity 1, while the default Mouse X has 0.1.
    AxisBinding axis(const std::string& name, const YAML::Node& n) const {
        std::string ctx = "axis '" + name + "'";
        if (!n.IsMap()) fail(n, ctx + ": expected a map such as {negative: [A], positive: [D]}");
        AxisBinding a;
        a.name = name;
        for (const auto& kv : n) {
            std::string key = kv.first.as<std::string>();
            const YAML::Node& v = kv.second;
            if (key == "negative")
                a.negative =
                    names(v, ctx, isKey, "key", "use SDL key names such as W, Left Shift, Space");
            else if (key == "positive")
                a.positive =
                    names(v, ctx, isKey, "key", "use SDL key names such as W, Left Shift, Space");
            else if (key == "gamepad") {
                // A bare `gamepad:` is null, not a scalar, and is refused. To bind no axis the
                // file gives an empty string in quotes, which is also what toYaml() writes.
                if (!v.IsScalar()) fail(v, ctx + ": gamepad takes one axis name");
                a.gamepad = v.as<std::string>();
                if (!a.gamepad.empty() && !knownGamepadAxis(a.gamepad))
                    fail(v, ctx + ": unknown gamepad axis '" + a.gamepad +
                                "' (leftx, lefty, rightx, righty, lefttrigger, righttrigger)");
            } else if (key == "gamepadScale")
                a.gamepadScale = number(v, ctx + " gamepadScale");
            else if (key == "deadZone")
                a.deadZone = number(v, ctx + " deadZone");
            else if (key == "mouse") {
                if (!v.IsScalar()) fail(v, ctx + ": mouse takes x, y or wheel");
                a.mouse = v.as<std::string>();
                if (a.mouse != "x" && a.mouse != "y" && a.mouse != "wheel" && !a.mouse.empty())
                    fail(v, ctx + ": unknown mouse axis '" + a.mouse + "' (x, y or wheel)");
            } else if (key == "sensitivity")
                a.sensitivity = number(v, ctx + " sensitivity");
            else if (key == "invert")
                a.invert = flag(v, ctx + " invert");
            else
                fail(kv.first, ctx + ": unknown setting '" + key +
                                   "' (negative, positive, gamepad, gamepadScale, deadZone, mouse, "
                                   "sensitivity, invert)");
        }
        // Checked after the loop, so the fault points at the axis's whole map rather than at the
        // value. 0 is allowed, 1 is not.
        if (a.deadZone < 0 || a.deadZone >= 1)
            fail(n, ctx + ": deadZone must be at least 0 and below 1");
        return a;
    }

    // A device the file leaves out ends up with no binding: `Jump: {keys: [J]}` has no gamepad
    // button, because parse() fills in whole buttons only and never single lists.
    ButtonBinding button(const std::string& name, const YAML::Node& n) const {
        std::string ctx = "button '" + name + "'";
        if (!n.IsMap()) fail(n, ctx + ": expected a map such as {keys: [Space], gamepad: [a]}");
        ButtonBinding b;
        b.name = name;
        for (const auto& kv : n) {
            std::string key = kv.first.as<std::string>();
            const YAML::Node& v = kv.second;
            if (key == "keys")
                b.keys =
                    names(v, ctx, isKey, "key", "use SDL key names such as W, Left Shift, Space");
            else if (key == "mouse")
                b.mouse =
                    names(v, ctx, knownMouseButton, "mouse button", "left, middle, right, x1, x2");
            else if (key == "gamepad")
                b.gamepad = names(v, ctx, knownGamepadButton, "gamepad button",
                                  "a, b, x, y, leftshoulder, righttrigger, dpup, start, ...");
            else
                fail(kv.first, ctx + ": unknown setting '" + key + "' (keys, mouse, gamepad)");
        }
        return b;
    }

    // Static so that it can be passed to names() as a plain function pointer, like the mouse and
    // gamepad checks. SDL ignores case here, and names() keeps the name as the player spelt it.
    static bool isKey(const std::string& s) {
        return SDL_GetScancodeFromName(s.c_str()) != SDL_SCANCODE_UNKNOWN;
    }

private:
    // A reference, so the string given to the constructor must outlive the Reader; in parse() it
    // is the caller's fileName.
    const std::string& file_;
};

// Key names include characters YAML treats specially ("[", ",", "'"), so everything is quoted;
// control characters are escaped, or the file would not read back.
std::string quoted(const std::string& s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string q = "\"";
    for (char c : s) {
        // Where char is signed, the bytes of a UTF-8 character are negative. Without the cast they
        // would count as control characters and give a wrong index into kHex; with it they are
        // copied as they are.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            // Two hex digits, high half first: a tab (0x09) becomes \x09, and 0x1b becomes \x1b.
            q += "\\x";
            q += kHex[u >> 4];
            q += kHex[u & 0xf];
            continue;
        }
        // Inside double quotes these two need a backslash in front; the backslash key is written
        // as "\\".
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// Writes one `key: [...]` entry for use inside a {...} map; the caller puts the commas between
// entries. An empty list is written as [], which names() reads back as empty.
void writeList(std::ostream& o, const char* key, const std::vector<std::string>& v) {
    o << key << ": [";
    for (std::size_t i = 0; i < v.size(); ++i) o << (i ? ", " : "") << quoted(v[i]);
    o << "]";
}

}  // namespace

// Also the source from which parse() fills in controls a file lacks, so a control added here
// reaches players who already have a file.
InputMap InputMap::defaults() {
    InputMap m;
    // The values follow the member order of AxisBinding: name, negative, positive, gamepad,
    // gamepadScale, deadZone, mouse, sensitivity, invert. Reordering the members would shift them.
    // The stick y axes are inverted because SDL counts down as positive.
    m.axes = {
        {"Horizontal", {"A", "Left"}, {"D", "Right"}, "leftx", 1, 0.2f, "", 1, false},
        {"Vertical", {"S", "Down"}, {"W", "Up"}, "lefty", 1, 0.2f, "", 1, true},
        // The mouse and the right stick look through axes of their own, so each device keeps
        // its own speed and invert setting.
        {"Mouse X", {}, {}, "", 1, 0.2f, "x", 0.1f, false},
        {"Mouse Y", {}, {}, "", 1, 0.2f, "y", 0.1f, false},
        {"Look X", {}, {}, "rightx", 1, 0.2f, "", 1, false},
        {"Look Y", {}, {}, "righty", 1, 0.2f, "", 1, true},
        {"Mouse Scroll Wheel", {}, {}, "", 1, 0.2f, "wheel", 0.1f, false},
        {"Lean", {"Q"}, {"X"}, "", 1, 0.2f, "", 1, false},
    };
    // The order is name, keys, mouse, gamepad. Jump and Submit share a, and Melee and Down share
    // dpdown; the rebinding rules allow this because one of each pair is a play control and the
    // other a menu control.
    m.buttons = {
        {"Fire1", {"Left Ctrl"}, {"left"}, {"righttrigger"}},
        {"Fire2", {"Left Alt"}, {"right"}, {"lefttrigger"}},
        {"Fire3", {}, {"middle"}, {}},
        {"Jump", {"Space"}, {}, {"a"}},
        {"Use", {"E"}, {}, {"x"}},
        {"Run", {"Left Shift"}, {}, {"leftstick"}},
        {"Crouch", {"C"}, {}, {"rightstick"}},
        // Not b: b is Cancel, which pauses a mission - a reload would pause the game.
        {"Reload", {"R"}, {}, {"y"}},
        {"Camera", {"V"}, {}, {"rightshoulder"}},
        {"Grenade", {"G"}, {}, {"leftshoulder"}},
        {"Prone", {"Z"}, {}, {}},
        {"Next Weapon", {"Tab"}, {}, {"dpright"}},
        {"Previous Weapon", {"B"}, {}, {"dpleft"}},
        {"Melee", {"F"}, {}, {"dpdown"}},
        {"Submit", {"Return", "Keypad Enter"}, {}, {"a"}},
        {"Cancel", {"Escape"}, {}, {"b"}},
        {"Pause", {"P"}, {}, {"start"}},
        {"Debug View", {"F3"}, {}, {}},
        // Menu focus (arrow keys and d-pad); sticks and WASD move it through the axes.
        {"Up", {"Up"}, {}, {"dpup"}},
        {"Down", {"Down"}, {}, {"dpdown"}},
        {"Left", {"Left"}, {}, {"dpleft"}},
        {"Right", {"Right"}, {}, {"dpright"}},
    };
    return m;
}

// `out` holds only what the file lists until the very end. The checks for repeated names and for
// an existing look axis depend on that, so the defaults must not be put in earlier.
std::optional<InputMap> InputMap::parse(const std::string& text, const std::string& fileName,
                                        std::string& error) {
    InputMap out;
    try {
        YAML::Node root = YAML::Load(text);
        Reader r(fileName);
        // Empty text, or text with comments only, loads as null. It counts as an empty map and so
        // gives the full default controls.
        if (root.IsNull()) root = YAML::Node(YAML::NodeType::Map);
        if (!root.IsMap()) r.fail(root, "expected a map with 'axes' and 'buttons'");
        for (const auto& kv : root) {
            std::string key = kv.first.as<std::string>();
            const YAML::Node& v = kv.second;
            if (key == "axes") {
                // A section heading with nothing under it is allowed and adds nothing.
                if (v.IsNull()) continue;
                if (!v.IsMap()) r.fail(v, "axes: expected a map of axis names to settings");
                for (const auto& a : v) {
                    std::string name = a.first.as<std::string>();
                    // Lookups return the first match, so without this check a second entry of the
                    // same name would be ignored without a word.
                    if (out.axis(name)) r.fail(a.first, "axis '" + name + "' is listed twice");
                    out.axes.push_back(r.axis(name, a.second));
                }
            } else if (key == "buttons") {
                if (v.IsNull()) continue;
                if (!v.IsMap()) r.fail(v, "buttons: expected a map of button names to settings");
                for (const auto& b : v) {
                    std::string name = b.first.as<std::string>();
                    if (out.button(name)) r.fail(b.first, "button '" + name + "' is listed twice");
                    out.buttons.push_back(r.button(name, b.second));
                }
            } else {
                // A misspelt section name is a fault; skipping it would give the player defaults
                // with no hint why.
                r.fail(kv.first, "unknown section '" + key + "' (axes, buttons)");
            }
        }
    } catch (const ParseError& e) {
        error = e.message;
        return std::nullopt;
    } catch (const YAML::Exception& e) {
        // e.msg is the bare description, so the position is added here in the same form that
        // Reader uses.
        error = where(fileName, e.mark) + ": " + e.msg;
        return std::nullopt;
    }
    // Files written before the stick had look axes of its own bound it on the mouse's: it
    // moves over, or it would count twice (or not obey the stick's settings).
    for (const auto& [mouseName, stickName] :
         {std::pair<const char*, const char*>{"Mouse X", "Look X"}, {"Mouse Y", "Look Y"}}) {
        // Points into out.axes, which the push_back at the end of this loop may reallocate.
        // Everything done through it has to come before that call.
        AxisBinding* mouse = nullptr;
        for (auto& a : out.axes)
            if (a.name == mouseName) mouse = &a;
        // Nothing moves when the file lists the look axis itself. This must run before the
        // defaults are added, since they would supply Look X and Look Y and the move would never
        // happen.
        if (!mouse || mouse->gamepad.empty() || out.axis(stickName)) continue;
        // For example, `Mouse X: {mouse: x, gamepad: rightx, gamepadScale: 2}` keeps the mouse,
        // and a new Look X takes rightx with scale 2.
        AxisBinding stick;
        stick.name = stickName;
        stick.gamepad = mouse->gamepad;
        stick.gamepadScale = mouse->gamepadScale;
        stick.deadZone = mouse->deadZone;
        stick.invert = mouse->invert;
        mouse->gamepad.clear();
        // invert applies to the gamepad axis alone, so it leaves together with it.
        mouse->invert = false;
        out.axes.push_back(std::move(stick));
    }
    // Filled in by name and as whole entries. `Lean: {}` in the file stays unbound, whereas a file
    // without Lean gets it back on Q and X.
    InputMap d = defaults();
    for (auto& a : d.axes)
        if (!out.axis(a.name)) out.axes.push_back(a);
    for (auto& b : d.buttons)
        if (!out.button(b.name)) out.buttons.push_back(b);
    return out;
}

// Writes every setting, even those at their default, so that reading the file back does not depend
// on the member defaults. Floats use the stream's six significant digits: 0.2f is written as 0.2.
std::string InputMap::toYaml() const {
    std::ostringstream o;
    o << "# Controls. Edit and restart the game; a file with a mistake is reported in the log and\n"
         "# the default controls are used until it is fixed. Delete this file to restore the "
         "defaults.\n"
         "# Keys: SDL key names (W, Left Shift, Space, Return, Escape, Left Ctrl, F1, Keypad 0 "
         "...).\n"
         "# Mouse buttons: left, middle, right, x1, x2. Mouse axes: x, y (up is positive), wheel.\n"
         "# Gamepad buttons: a, b, x, y, back, guide, start, leftstick, rightstick, leftshoulder,\n"
         "#   rightshoulder, dpup, dpdown, dpleft, dpright, lefttrigger, righttrigger.\n"
         "# invert: flips the gamepad axis. A negative mouse sensitivity inverts the mouse.\n"
         "# Gamepad axes: leftx, lefty, rightx, righty (y is positive downwards), lefttrigger, "
         "righttrigger.\n"
         "axes:\n";
    for (const auto& a : axes) {
        o << "  " << quoted(a.name) << ": {";
        writeList(o, "negative", a.negative);
        o << ", ";
        writeList(o, "positive", a.positive);
        o << ", gamepad: " << quoted(a.gamepad) << ", gamepadScale: " << a.gamepadScale
          << ", deadZone: " << a.deadZone << ", mouse: " << quoted(a.mouse)
          << ", sensitivity: " << a.sensitivity << ", invert: " << (a.invert ? "true" : "false")
          << "}\n";
    }
    o << "buttons:\n";
    for (const auto& b : buttons) {
        o << "  " << quoted(b.name) << ": {";
        writeList(o, "keys", b.keys);
        o << ", ";
        writeList(o, "mouse", b.mouse);
        o << ", ";
        writeList(o, "gamepad", b.gamepad);
        o << "}\n";
    }
    return o.str();
}

// Works with error codes rather than exceptions for the file system calls, and reports the outcome
// through the result and `error`.
bool InputMap::save(const std::string& path, std::string& error) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    // The result is not looked at here: if the folder could not be made, opening the file below
    // fails and is reported there.
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // Written beside the file and renamed over it: a crash mid-write leaves the old file whole.
    const fs::path tmp = p.string() + ".tmp";
    {
        // The inner block closes the stream before the rename, so the finished file is no longer
        // held open when it is moved.
        std::ofstream out(tmp, std::ios::trunc);
        out << toYaml();
        // Pushes buffered text out, so that a full disk shows in the stream state tested next.
        // That test also catches a file that could not be opened.
        out.flush();
        if (!out) {
            error = "input mapping " + path + " could not be written";
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, p, ec);
    if (ec) {
        // The reason is copied out of ec first, because the remove() below overwrites it.
        error = "input mapping " + path + " could not be written: " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

InputMap InputMap::loadOrCreate(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        InputMap d = defaults();
        std::string error;
        // Failing to write is only a warning: the defaults are returned either way.
        if (!d.save(path, error)) Log::warning(error + "; using the default controls");
        return d;
    }
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    // Tests whether the file could be opened. An empty file passes: copying nothing marks ss as
    // failed, not `in`, and parse() then turns the empty text into the defaults.
    if (!in) {
        Log::error("input mapping " + path + " cannot be read; using the default controls");
        return defaults();
    }
    std::string error;
    auto m = parse(ss.str(), path, error);
    if (!m) {
        Log::error("input mapping " + error + "; using the default controls");
        return defaults();
    }
    return *m;
}

// Exact, case-sensitive match. The pointer leads into `axes` and is valid only until that vector
// changes; null when there is no such axis.
const AxisBinding* InputMap::axis(const std::string& name) const {
    for (const auto& a : axes)
        if (a.name == name) return &a;
    return nullptr;
}

// Null when there is no such button; the pointer lasts until `buttons` changes.
const ButtonBinding* InputMap::button(const std::string& name) const {
    for (const auto& b : buttons)
        if (b.name == name) return &b;
    return nullptr;
}

}  // namespace heist
