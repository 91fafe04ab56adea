#pragma once
// Timed scripts for headless runs, bots and bug reports: one action a line,
//
//   <t> click <object path>                         a UiButton's click
//   <t> call <object path | *> <Component>.<op> [arg]   an operation by name (* = first running)
//   <t> set <key> int|float|string <value>          a SettingsStore write
//   <t> timescale <x>
//   <t> axis <name> <value>      /  <t> button <name> down|up      input (names may hold
//                                blanks: "Mouse X")
//   <t> tap <x> <y>              a pointer press there, released on the next frame (screen
//                                pixels, origin bottom-left): reaches whatever button is there
//   <t> load <scene index or name>                  a synchronous scene load
//   <t> print <object path> [<Component>.<field>]    logs the object's world position and
//                                rotation, or one field read through the registry
//   <t> quit
//
// <t> is seconds of run time (frames x 1/fps since the start), which goes on while the game
// is paused. Blank lines and lines starting with # are skipped. String arguments and values
// run to the end of the line.
#include <optional>
#include <string>
#include <vector>

namespace heist {

class Engine;

struct ScriptAction {
    enum class Kind { Click, Call, Set, TimeScale, Axis, Button, Tap, Load, Quit, Print };
    double time = 0;
    Kind kind = Kind::Click;
    int line = 0;
    std::string target;  ///< object path, "*", key, axis or button name, scene
    std::string component;
    std::string op;
    std::string type;   ///< set: int|float|string
    std::string value;  ///< argument / value text
    bool hasValue = false;
    std::string text;  ///< the line as written, without its time
};

class Script {
public:
    /// Parses a script; on a bad line returns nothing and fills `error` with "file:line: what".
    static std::optional<Script> parse(const std::string& text, const std::string& name,
                                       std::string& error);
    static std::optional<Script> load(const std::string& path, std::string& error);

    /// Runs every action due by `runTime` that has not run yet. Returns the actions run.
    int runDue(Engine& engine, double runTime);
    bool finished() const { return next_ >= actions_.size(); }
    const std::vector<ScriptAction>& actions() const { return actions_; }

    /// Runs one action now. A failure (no such object, unknown axis or button, failed load, an
    /// exception) is logged as an error naming the script line, noted as a fault of the run
    /// (Engine::noteFault) and answered false.
    static bool execute(Engine& engine, const ScriptAction& a, const std::string& scriptName);
    /// Actions of this script that failed so far.
    int failures() const { return failures_; }

private:
    std::vector<ScriptAction> actions_;
    std::size_t next_ = 0;
    int failures_ = 0;
    bool tapHeld_ = false;  // a tap pressed on the previous frame, released on this one
    std::string name_;
};

}  // namespace heist
