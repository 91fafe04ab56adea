/*
 * Parses a timed script of player actions and carries them out against the engine. parse tests
 * what it can without a running game, including the component type, operation and argument of a
 * call, and sorts the actions by time; runDue then executes those whose time has come and
 * remembers its place. execute relies on those tests when it unwraps values, so it expects actions
 * made by parse. An action that fails while running does not stop the script: it is logged, noted
 * as a fault of the run and counted.
 */
#include "platform/runner/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/UnhandledException.h"
#include "platform/ui/UiButton.h"

namespace heist {

namespace {

// The reverse search stops at the last character that is not white space, and base() points just
// past it. A string of nothing but white space is emptied by the first erase.
std::string trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

// Splits off the first blank-separated word.
std::string word(std::string& rest) {
    // An empty `rest` gives an empty word, which callers treat as a missing argument. When no
    // blank is left, substr takes the whole string and `rest` becomes empty.
    rest = trim(rest);
    std::size_t sp = rest.find_first_of(" \t");
    std::string w = rest.substr(0, sp);
    rest = sp == std::string::npos ? std::string() : trim(rest.substr(sp + 1));
    return w;
}

// Reads "<control name> <value>" off `rest`. Control names may hold blanks ("Mouse X", "Next
// Weapon"): when the word after the first is no value, the name runs up to the last word.
// Words left over stay in `rest` (for the trailing-word check).
template <class IsValue>
void controlName(std::string& rest, std::string& name, std::string& value, IsValue isValue) {
    // Works on a copy, so that `rest` is still whole if the name turns out to have several words.
    std::string probe = rest;
    name = word(probe);
    value = word(probe);
    // "Fire down now" stops here with "now" left over for the caller to refuse. In "Mouse X 0.5"
    // the second word is no value and more follows, so the split moves to the last blank: name
    // "Mouse X", value "0.5". With two words or fewer the second is handed over untested, and the
    // caller must test it.
    if (probe.empty() || isValue(value)) {
        rest = probe;
        return;
    }
    // At least three words are left at this point, so a blank is certain to be found.
    const std::size_t sp = rest.find_last_of(" \t");
    name = trim(rest.substr(0, sp));
    value = rest.substr(sp + 1);
    rest.clear();
}

// Object paths may contain blanks: a path runs up to the next word that looks like
// Component.op (for call), or to the end of the line (for click).

/// A finite number: nan and inf (which strtod reads) would stall or poison the clock.
bool parseNumber(const std::string& s, double& out) {
    // For an empty string strtod consumes nothing and `end` would equal the end of the text, so it
    // would pass as 0 without this test.
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

// One leading minus is allowed, so "-1" counts as a number while "-" alone and "12a" do not.
bool allDigits(std::string_view s) {
    if (s.starts_with('-')) s.remove_prefix(1);
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Time scales above this make no sense for a test or a bot and let game time run away.
constexpr double kMaxTimeScale = 100;

}  // namespace

// Stops at the first bad line and returns nothing, with `error` as "name:line: what". Blank lines
// and lines starting with '#' are skipped but still counted.
std::optional<Script> Script::parse(const std::string& text, const std::string& name,
                                    std::string& error) {
    Script script;
    script.name_ = name;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    // Error for actions with a fixed number of words when something is left over, so that a
    // mistyped line is refused instead of half obeyed.
    auto trailing = [&](const std::string& verb, const std::string& rest) {
        return fail("unexpected '" + rest + "' after the " + verb + " action");
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        ScriptAction a;
        a.line = lineNo;
        std::string rest = line;
        std::string t = word(rest);
        if (!parseNumber(t, a.time) || a.time < 0)
            return fail("expected a time in seconds, got '" + t + "'");
        a.text = rest;  // the action without its time (replays keep it)
        std::string verb = word(rest);
        if (verb == "click") {
            a.kind = ScriptAction::Kind::Click;
            if (rest.empty()) return fail("click needs an object path");
            a.target = rest;
        } else if (verb == "call") {
            a.kind = ScriptAction::Kind::Call;
            // Find the Component.op word: the first word containing a '.' after the path.
            std::vector<std::string> words;
            // Split on a copy, since word() eats the text it is given.
            std::string r = rest;
            while (!r.empty()) words.push_back(word(r));
            // The word count stands for "not found". The search starts at 1 because the first word
            // must belong to the path, and skips words with a '/', since object names may contain
            // dots. "Big Door/Lock.2 Door.Open" gives the path "Big Door/Lock.2" and the operation
            // "Door.Open".
            std::size_t opIndex = words.size();
            for (std::size_t i = 1; i < words.size(); ++i)
                if (words[i].find('.') != std::string::npos &&
                    words[i].find('/') == std::string::npos) {
                    opIndex = i;
                    break;
                }
            if (words.size() < 2 || opIndex == words.size())
                return fail("call needs: <object path or *> <Component>.<operation> [argument]");
            std::string path;
            // Joined with one blank each, so a run of blanks inside the path, and likewise in the
            // argument below, comes out as a single one.
            for (std::size_t i = 0; i < opIndex; ++i) path += (i ? " " : "") + words[i];
            a.target = path;
            std::size_t dot = words[opIndex].find('.');
            a.component = words[opIndex].substr(0, dot);
            a.op = words[opIndex].substr(dot + 1);
            std::string arg;
            for (std::size_t i = opIndex + 1; i < words.size(); ++i)
                arg += (i > opIndex + 1 ? " " : "") + words[i];
            a.value = arg;
            a.hasValue = opIndex + 1 < words.size();
            // Looked up now so that a misspelled type or operation is refused before the run
            // starts. The component types must therefore be registered before a script is parsed.
            const TypeInfo* type = TypeRegistry::global().find(a.component);
            if (!type) return fail("unknown component type '" + a.component + "'");
            const OpInfo* op = type->op(a.op);
            if (!op) return fail(a.component + " has no operation '" + a.op + "'");
            if (op->arg == ArgType::None && a.hasValue)
                return fail(a.component + "." + a.op + " takes no argument");
            if (op->arg != ArgType::None && !a.hasValue)
                return fail(a.component + "." + a.op + " takes a " +
                            std::string(argTypeName(op->arg)) + " argument");
            // Tries the conversion and drops the result; execute repeats it on the same text and
            // takes success for granted. An Object argument is a path and can be resolved only
            // while the game runs, so it is left for execute.
            if (op->arg != ArgType::None && op->arg != ArgType::Object &&
                !Value::parse(op->arg, a.value))
                return fail(a.component + "." + a.op + " takes a " +
                            std::string(argTypeName(op->arg)) + " argument, got '" + a.value + "'");
        } else if (verb == "set") {
            a.kind = ScriptAction::Kind::Set;
            // Key and type are one word each. Everything after them is the value, so a string
            // value keeps its inner blanks.
            a.target = word(rest);
            a.type = word(rest);
            a.value = rest;
            if (a.target.empty() || a.type.empty())
                return fail("set needs: <key> int|float|string <value>");
            ArgType at = a.type == "int"      ? ArgType::Int
                         : a.type == "float"  ? ArgType::Float
                         : a.type == "string" ? ArgType::String
                                              : ArgType::None;
            if (at == ArgType::None)
                return fail("set: type must be int, float or string, got '" + a.type + "'");
            if (!Value::parse(at, a.value))
                return fail("set: '" + a.value + "' is not a valid " + a.type);
        } else if (verb == "timescale") {
            a.kind = ScriptAction::Kind::TimeScale;
            a.value = word(rest);
            double v = 0;
            if (!parseNumber(a.value, v) || v < 0 || v > kMaxTimeScale)
                return fail("timescale needs a number from 0 to 100, got '" + a.value + "'");
            if (!rest.empty()) return trailing(verb, rest);
        } else if (verb == "axis") {
            a.kind = ScriptAction::Kind::Axis;
            double v = 0;
            controlName(rest, a.target, a.value,
                        [&](const std::string& w) { return parseNumber(w, v); });
            // The value is tested again because controlName hands over the second word unchecked
            // when nothing follows it.
            if (a.target.empty() || !parseNumber(a.value, v))
                return fail("axis needs: <name> <value>");
            if (!rest.empty()) return trailing(verb, rest);
        } else if (verb == "button") {
            a.kind = ScriptAction::Kind::Button;
            controlName(rest, a.target, a.value,
                        [](const std::string& w) { return w == "down" || w == "up"; });
            if (a.target.empty() || (a.value != "down" && a.value != "up"))
                return fail("button needs: <name> down|up");
            if (!rest.empty()) return trailing(verb, rest);
        } else if (verb == "tap") {
            a.kind = ScriptAction::Kind::Tap;
            a.target = word(rest);
            a.value = word(rest);
            double x = 0, y = 0;
            // The coordinates are only tested here and stay as text; execute converts them.
            if (!parseNumber(a.target, x) || !parseNumber(a.value, y) || !rest.empty())
                return fail("tap needs: <x> <y> in screen pixels");
        } else if (verb == "load") {
            a.kind = ScriptAction::Kind::Load;
            a.target = rest;
            if (a.target.empty()) return fail("load needs a scene index or name");
            // Names may hold blanks; a number is one word and must fit (never wrapped).
            std::string first = word(rest);
            // Only the first word decides: "2 x" is a scene number with something left over and is
            // refused, while "Level 2" and "3rd Floor" are names, which a.target already holds in
            // full.
            if (allDigits(first)) {
                int index = 0;
                // from_chars reports overflow, so 99999999999 is refused here. If it got through,
                // execute would fail to convert it and look for a scene of that name instead.
                const auto [p, ec] =
                    std::from_chars(first.data(), first.data() + first.size(), index);
                if (ec != std::errc() || p != first.data() + first.size())
                    return fail("load: scene number " + first + " is out of range");
                if (!rest.empty()) return trailing(verb, rest);
            }
        } else if (verb == "print") {
            a.kind = ScriptAction::Kind::Print;
            if (rest.empty()) return fail("print needs: <object path> [<Component>.<field>]");
            // The last word names a field when it reads Component.field (no '/'); the path
            // before it may hold blanks.
            std::size_t sp = rest.find_last_of(" \t");
            // "Guard Patrol.state" gives the object "Guard", the component "Patrol" and the field
            // "state". A single word is always taken as a path, even with a dot in it, and so is a
            // last word that starts with its first dot or ends right after it.
            std::string last = sp == std::string::npos ? rest : rest.substr(sp + 1);
            std::size_t dot = last.find('.');
            if (sp != std::string::npos && dot != std::string::npos && dot > 0 &&
                dot + 1 < last.size() && last.find('/') == std::string::npos) {
                a.target = trim(rest.substr(0, sp));
                a.component = last.substr(0, dot);
                a.op = last.substr(dot + 1);
            } else {
                a.target = rest;
            }
        } else if (verb == "quit") {
            a.kind = ScriptAction::Kind::Quit;
            if (!rest.empty()) return trailing(verb, rest);
        } else {
            return fail("unknown action '" + verb +
                        "' (click, call, set, timescale, axis, button, tap, load, print, quit)");
        }
        script.actions_.push_back(std::move(a));
    }
    // The sort is stable, so actions with equal times run in the order they have in the script.
    // runDue needs the times ascending, because it stops at the first action that is not yet due.
    std::stable_sort(script.actions_.begin(), script.actions_.end(),
                     [](const ScriptAction& x, const ScriptAction& y) { return x.time < y.time; });
    return script;
}

// The path doubles as the script's name, so it appears in parse errors and in the messages of
// actions that fail later.
std::optional<Script> Script::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the script";
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), path, error);
}

// Runs the actions that have come due since the last call and returns how many there were, failed
// ones included. Actions are never repeated, so runTime is expected to grow from call to call.
int Script::runDue(Engine& engine, double runTime) {
    int n = 0;
    // A tap from the previous call is let go first, at the place where the pointer is now. With
    // one call per frame, as in runHeadless, the engine gets one step with the pointer down.
    if (tapHeld_) {
        engine.input().setPointer(engine.input().pointer(), false);
        tapHeld_ = false;
    }
    // The allowance makes up for rounding in frame times: at 60 fps an action at 0.1 runs before
    // frame 6 even if 6 * dt falls a hair short. Actions that are overdue all run in this one
    // call.
    while (next_ < actions_.size() && actions_[next_].time <= runTime + 1e-9) {
        // Noted before it is carried out, so an action that then fails is noted as well.
        engine.noteScriptAction(actions_[next_].text);
        if (!execute(engine, actions_[next_], name_)) ++failures_;
        if (actions_[next_].kind == ScriptAction::Kind::Tap) tapHeld_ = true;
        ++next_;
        ++n;
    }
    return n;
}

// Carries out one action at once. False when it could not be done, with the reason logged and
// noted under the script's name and line.
bool Script::execute(Engine& engine, const ScriptAction& a, const std::string& name) {
    std::string where = "script " + name + ":" + std::to_string(a.line) + ": ";
    // A failed action is logged and noted as a fault of the run, which then ends with exit 1.
    auto fail = [&](const std::string& what) {
        Log::error(where + what);
        engine.noteFault(where + what);
        return false;
    };
    switch (a.kind) {
        case ScriptAction::Kind::Click: {
            SceneObject* o = engine.findByPath(a.target);
            // A missing object and an object without a button end in the same message.
            UiButton* b = o ? o->getComponent<UiButton>() : nullptr;
            if (!b) {
                return fail("no button at '" + a.target + "'");
            }
            std::string why;
            if (!b->click(&why)) return fail("click on '" + a.target + "' refused: " + why);
            return true;
        }
        case ScriptAction::Kind::Call: {
            ScriptComponent* c = nullptr;
            // With "*" no path is needed and the engine supplies a component of that type;
            // otherwise the component must sit on the named object itself.
            if (a.target == "*") {
                c = engine.findComponent(a.component);
            } else if (SceneObject* o = engine.findByPath(a.target)) {
                c = o->getComponent(a.component);
            }
            if (!c) {
                return fail("no " + a.component + " at '" + a.target + "'");
            }
            // Used without a null test, relying on parse having found the operation.
            const OpInfo* op = c->type().op(a.op);
            Value arg;
            if (op->arg == ArgType::Object) {
                // Resolved at the moment of the call, so the path may name an object that came
                // into being during the run.
                SceneObject* o = engine.findByPath(a.value);
                if (!o) {
                    return fail("no object at '" + a.value + "'");
                }
                arg = Value(Ref<SceneObject>(o));
            } else if (op->arg != ArgType::None) {
                // Unwrapped without a test, because parse accepted this text for the same argument
                // type.
                arg = *Value::parse(op->arg, a.value);
            }
            // Logged before the call, so that anything the operation logs comes after it.
            Log::trace("call " + a.component + "." + a.op +
                       (a.hasValue ? "(" + a.value + ")" : "()"));
            try {
                op->call(*c, arg);
            } catch (...) {
                // An exception from the operation is turned into a failed action here instead of
                // leaving through runDue and the main loop.
                std::string what = describeCurrentException();
                reportUnhandledException(where + a.component + "." + a.op);
                engine.noteFault(where + a.component + "." + a.op + ": " + what);
                return false;
            }
            return true;
        }
        case ScriptAction::Kind::Set: {
            auto& s = engine.settings();
            // parse lets only int, float and string through, so the last branch can only be a
            // string, stored as written.
            if (a.type == "int")
                s.setInt(a.target, Value::parse(ArgType::Int, a.value)->asInt());
            else if (a.type == "float")
                s.setFloat(a.target, Value::parse(ArgType::Float, a.value)->asFloat());
            else
                s.setString(a.target, a.value);
            Log::trace("set " + a.target + " = " + a.value);
            return true;
        }
        case ScriptAction::Kind::TimeScale:
            engine.setTimeScale(std::strtof(a.value.c_str(), nullptr));
            return true;
        case ScriptAction::Kind::Axis:
            // parse has no input to ask, so a misspelled axis or button name first shows here, as
            // a fault.
            if (!engine.input().knowsAxis(a.target)) return fail("no axis '" + a.target + "'");
            engine.input().setAxis(a.target, std::strtof(a.value.c_str(), nullptr));
            return true;
        case ScriptAction::Kind::Button:
            if (!engine.input().knowsButton(a.target)) return fail("no button '" + a.target + "'");
            engine.input().setButton(a.target, a.value == "down");
            return true;
        case ScriptAction::Kind::Tap: {
            Vec2 p(std::strtof(a.target.c_str(), nullptr), std::strtof(a.value.c_str(), nullptr));
            // Only presses. The release comes from runDue at its next call, so a caller that uses
            // execute directly has to release the pointer itself.
            engine.input().setPointer(p, true);
            Log::trace("tap at (" + a.target + ", " + a.value + ")");
            return true;
        }
        case ScriptAction::Kind::Load: {
            int index = 0;
            const char* last = a.target.data() + a.target.size();
            const auto [p, ec] = std::from_chars(a.target.data(), last, index);
            // The number must fill the whole text: "2" loads by index, while for "2nd Floor" the
            // conversion stops after the 2 and the scene is looked up by name.
            const bool numeric = ec == std::errc() && p == last;
            bool ok = numeric ? engine.loadScene(index) : engine.loadScene(a.target);
            if (!ok) return fail("no scene '" + a.target + "'");
            return true;
        }
        case ScriptAction::Kind::Quit:
            // Asks for exit code 0, which finishRun still changes to 1 if the run has noted
            // faults.
            engine.requestQuit(0);
            return true;
        case ScriptAction::Kind::Print: {
            SceneObject* o = engine.findByPath(a.target);
            if (!o) return fail("print: no object at '" + a.target + "'");
            if (a.component.empty()) {
                // Rounded to the hundredths printed, so a value a hair below zero prints as 0.
                auto tidy = [](float v) {
                    // Adding 0.0 turns negative zero into plain zero: -0.001 times 100 rounds to
                    // -0, which would otherwise print as "-0.00".
                    return std::round(static_cast<double>(v) * 100) / 100 + 0.0;
                };
                const Vec3 p = o->position();
                const Vec3 r = eulerDegreesFromQuat(o->rotation());
                char buf[160];
                std::snprintf(buf, sizeof buf, " at (%.2f, %.2f, %.2f) rotation (%.2f, %.2f, %.2f)",
                              tidy(p.x), tidy(p.y), tidy(p.z), tidy(r.x), tidy(r.y), tidy(r.z));
                Log::trace(a.target + buf);
                return true;
            }
            // For print, parse only splits the text, so the component, the field and whether it
            // can be read are all tested here.
            ScriptComponent* c = o->getComponent(a.component);
            if (!c) return fail("print: no " + a.component + " on '" + a.target + "'");
            const FieldInfo* f = c->type().field(a.op);
            if (!f) return fail("print: " + a.component + " has no field '" + a.op + "'");
            if (!f->read)
                return fail("print: " + a.component + "." + a.op + " (" + f->typeName +
                            ") cannot be read as text");
            Log::trace(a.target + " " + a.component + "." + a.op + " = " + f->read(*c));
            return true;
        }
    }
    return true;
}

}  // namespace heist
