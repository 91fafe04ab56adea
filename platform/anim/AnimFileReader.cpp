/*
 * Turns a parsed DataNode tree, or the animations of a model, into a shared, read-only AnimFile. A
 * tree is read as clips, imports, parameters, then layers, whatever their order in the document,
 * because states resolve clip names and conditions resolve parameter names while they are being
 * read. Faults are collected as text with file and line so that one run can report several, and a
 * single fault makes the whole read return null. The model path reports nothing: it skips the
 * channels it cannot use and returns a file that holds clips only.
 */
#include "platform/anim/AnimFileReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <set>

#include "platform/core/Registry.h"
#include "platform/render/ModelAnimation.h"

namespace heist {

namespace {

// Limits that keep a hostile file from costing more than a designer's would.
constexpr float kMaxSeconds = 3600;  // clip lengths, key times, exit times, fades
constexpr float kMaxSpeed = 1000;

// Passed to the field decoders as their LoadContext, so that their errors land in the same list as
// the Reader's own. Because errors are also counted, the Reader can ignore a decoder's return
// value, as it does for loop and relative, and still notice the failure at the end.
class FaultContext final : public LoadContext {
public:
    FaultContext(std::string file, std::vector<std::string>& faults)
        : file_(std::move(file)), faults_(faults) {}
    void error(const DataNode& node, std::string message) override {
        faults_.push_back(file_ + ":" + std::to_string(node.line) + ": " + message);
        ++count;
    }
    // An object reference is a fault as soon as it is asked for; the callback is dropped and never
    // called.
    void resolveLater(const DataNode& node, std::string,
                      std::function<void(SceneObject*)>) override {
        error(node, "object references are not used in animation files");
    }
    const std::string& contentDir() const override { return none_; }
    // Faults of this read alone. The list belongs to the caller and may already hold entries, so
    // success is judged by this count and not by the list being empty.
    int count = 0;

private:
    std::string file_;
    // The caller's list, held by reference; it must outlive this context.
    std::vector<std::string>& faults_;
    std::string none_;
};

// Strips spaces and tabs from both ends; a blank text gives an empty string. For " Speed " a is 1
// and b is 5, so 5 - 1 + 1 = 5 characters are kept. The result is a copy, which readCondition
// relies on when it assigns the trimmed part of a string back to that same string.
std::string trim(std::string_view s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    std::size_t b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// Reads one file: the members hold the AnimFile being built and the fault count, so each file
// needs its own Reader. The importer is kept by reference and has to outlive it.
class Reader {
public:
    Reader(const std::string& name, const AnimImporter& import, std::vector<std::string>& faults)
        : ctx_(name, faults), import_(import) {
        file_ = std::make_shared<AnimFile>();
        file_->path = name;
    }

    std::shared_ptr<const AnimFile> read(const DataNode& root) {
        if (!root.isMap()) {
            ctx_.error(root, "an animation file is a map with clips, import, parameters, layers");
            return nullptr;
        }
        checkKeys(root, {"import", "clips", "parameters", "layers"}, "an animation file");
        if (const DataNode* n = root.get("clips")) readClips(*n);
        // The file's own clips enter the lookup list before the imports are read, which lets
        // readImports detect an imported clip whose name is taken. The raw pointers stay valid
        // while ownClips grows, since each clip is a separate allocation.
        for (const auto& own : file_->ownClips) file_->clips.push_back(own.get());
        if (const DataNode* n = root.get("import")) readImports(*n);
        if (const DataNode* n = root.get("parameters")) readParameters(*n);
        if (const DataNode* n = root.get("layers")) readLayers(*n);
        // Tests for the presence of the keys, not for their content, so a malformed clips list is
        // not reported a second time here. A file with nothing but parameters ends up in this
        // fault.
        if (!root.get("clips") && !root.get("import") && !root.get("layers"))
            ctx_.error(root, "the file defines no clips and no layers");
        // Checked only after every section has been read, so the caller gets the faults of all
        // sections at once. The partly filled file is discarded.
        if (ctx_.count) return nullptr;
        return file_;
    }

private:
    // ---- Small decoders ----

    void checkKeys(const DataNode& map, std::initializer_list<std::string_view> keys,
                   const std::string& what) {
        // An unknown key is a fault and not ignored: a misspelt optional key such as "lop" would
        // otherwise leave the default in force without a word. The message lists the accepted
        // keys.
        for (const auto& [k, v] : map.entries) {
            if (std::find(keys.begin(), keys.end(), k) != keys.end()) continue;
            std::string list;
            for (auto key : keys) list += (list.empty() ? "" : ", ") + std::string(key);
            ctx_.error(v, "unknown key '" + k + "' in " + what + " (" + list + ")");
        }
    }

    // Reports a missing, undecodable or empty name itself, so callers only have to give up on
    // false. A missing name has no node of its own, so that fault is placed on the owner.
    bool name(const DataNode* n, std::string& out, const DataNode& owner, const char* what) {
        if (!n) {
            ctx_.error(owner, std::string(what) + " needs a name");
            return false;
        }
        if (!detail::decodeString(*n, out, ctx_)) return false;
        if (out.empty()) {
            ctx_.error(*n, std::string(what) + " needs a non-empty name");
            return false;
        }
        return true;
    }

    /// A finite number in [lo, hi].
    bool number(const DataNode& n, float& out, float lo, float hi, const char* what) {
        // Decoded into a local so that out keeps the caller's default when the number is rejected:
        // after "weight: 3" a layer still has weight 1.
        float v = 0;
        if (!detail::decodeFloat(n, v, ctx_)) return false;
        // The range tests alone would let NaN through, because both comparisons are false for it.
        if (!std::isfinite(v) || v < lo || v > hi) {
            ctx_.error(n, std::string(what) + " must be a number from " + fmt(lo) + " to " +
                              fmt(hi) + ", got '" + n.scalar + "'");
            return false;
        }
        out = v;
        return true;
    }

    // Writes the shortest text that reads back as the same float, so 0.1f appears as 0.1 in a
    // message. The buffer is longer than any float in that form, which is why the error code is
    // not looked at.
    static std::string fmt(float v) {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    }

    // ---- Clips ----

    void readClips(const DataNode& list) {
        if (!list.isSequence()) {
            ctx_.error(list, "clips: expected a list of clips");
            return;
        }
        for (const DataNode& c : list.items) readClip(c);
    }

    // Adds the clip even if its tracks or length had faults, so that states naming it do not raise
    // a further "no clip" fault. Only a node that is no map or has no usable name is left out.
    void readClip(const DataNode& n) {
        if (!n.isMap()) {
            ctx_.error(n, "a clip is a map with name, length, loop, tracks");
            return;
        }
        checkKeys(n, {"name", "length", "loop", "relative", "tracks"}, "a clip");
        auto clip = std::make_unique<AnimClip>();
        if (!name(n.get("name"), clip->name, n, "a clip")) return;
        for (const auto& own : file_->ownClips)
            if (own->name == clip->name)
                ctx_.error(*n.get("name"), "clip '" + clip->name + "' is defined twice");
        if (const DataNode* v = n.get("loop")) detail::decodeBool(*v, clip->loop, ctx_);
        // Read before the tracks because it is handed to each of them as their default.
        bool relative = false;
        if (const DataNode* v = n.get("relative")) detail::decodeBool(*v, relative, ctx_);
        float lastKey = 0;
        const DataNode* tracks = n.get("tracks");
        if (!tracks || !tracks->isSequence() || tracks->items.empty()) {
            ctx_.error(tracks ? *tracks : n, "clip '" + clip->name + "' needs a list of tracks");
        } else {
            for (const DataNode& t : tracks->items) readTrack(t, *clip, relative, lastKey);
        }
        // By now lastKey is the latest key time over all tracks of the clip. With tracks ending at
        // 0.5 and 0.8 the length is 0.8; "length: 1.0" raises it to 1.0, while "length: 0.6" is a
        // fault.
        clip->length = lastKey;
        if (const DataNode* v = n.get("length")) {
            float len = 0;
            if (number(*v, len, 0, kMaxSeconds, "length")) {
                // The small tolerance accepts a length that falls short of the last key only by
                // rounding. The max below then takes the key's time, so that no key lies beyond
                // the end of the clip.
                if (len + 1e-6f < lastKey)
                    ctx_.error(*v, "length " + fmt(len) + " is shorter than the last key (" +
                                       fmt(lastKey) + " s)");
                clip->length = std::max(len, lastKey);
            }
        }
        file_->ownClips.push_back(std::move(clip));
    }

    // Appends one transform track or one field track to the clip. lastKey is shared by all tracks
    // of the clip and only grows, in readKeys.
    void readTrack(const DataNode& n, AnimClip& clip, bool clipRelative, float& lastKey) {
        if (!n.isMap()) {
            ctx_.error(n, "a track is a map with path and position, rotation, scale or keys");
            return;
        }
        // One of these three keys is enough to make it a field track. The key check then follows
        // the kind, so a track that mixes keys with position, or a field track with relative, is
        // reported as having an unknown key.
        const bool isField = n.get("component") || n.get("field") || n.get("keys");
        if (isField)
            checkKeys(n, {"path", "component", "field", "keys", "interpolation"}, "a field track");
        else
            checkKeys(n, {"path", "relative", "interpolation", "position", "rotation", "scale"},
                      "a track");
        std::string path;
        const DataNode* p = n.get("path");
        if (!p) {
            ctx_.error(n, "a track needs a path (\".\" for the animated object itself)");
            return;
        }
        if (!detail::decodeString(*p, path, ctx_)) return;
        // The animated object itself is stored as an empty path; "." is only the written form.
        if (path == ".") path.clear();
        bool step = false;
        if (const DataNode* v = n.get("interpolation")) {
            if (v->isScalar() && (v->scalar == "linear" || v->scalar == "step"))
                step = v->scalar == "step";
            else
                ctx_.error(*v, "interpolation must be linear or step");
        }
        if (isField) {
            AnimFieldTrack f;
            f.path = path;
            f.step = step;
            const DataNode* comp = n.get("component");
            const DataNode* field = n.get("field");
            const DataNode* keys = n.get("keys");
            if (!comp || !field || !keys) {
                ctx_.error(n, "a field track needs component, field and keys");
                return;
            }
            if (!detail::decodeString(*comp, f.component, ctx_) ||
                !detail::decodeString(*field, f.field, ctx_))
                return;
            // Component and field are checked against the global registry while the file is read,
            // so the component types must be registered before any file that animates them is
            // loaded.
            const TypeInfo* type = TypeRegistry::global().find(f.component);
            const FieldInfo* info = type ? type->field(f.field) : nullptr;
            if (!type) {
                ctx_.error(*comp, "unknown component type '" + f.component + "'");
            } else if (!info) {
                ctx_.error(*field, f.component + " has no field '" + f.field + "'");
            } else if (info->typeName != "float" && info->typeName != "vec3") {
                ctx_.error(*field, f.component + "." + f.field + " is a " + info->typeName +
                                       "; only float and vec3 fields are animated");
            } else {
                f.width = info->typeName == "float" ? 1 : 3;
            }
            // Runs even after an unknown component or field, with the width f started with, so
            // that faults in the keys show up in the same run. The file is rejected either way.
            readKeys(*keys, f.keys, f.width, "keys", lastKey);
            clip.fields.push_back(std::move(f));
            return;
        }
        AnimTrack t;
        t.path = path;
        t.step = step;
        t.relative = clipRelative;
        // The track's own flag replaces the clip's in both directions: false here switches off a
        // clip-wide true.
        if (const DataNode* v = n.get("relative")) detail::decodeBool(*v, t.relative, ctx_);
        const DataNode* pos = n.get("position");
        const DataNode* rot = n.get("rotation");
        const DataNode* scl = n.get("scale");
        if (!pos && !rot && !scl) {
            ctx_.error(n, "track '" + path + "' needs position, rotation or scale keys");
            return;
        }
        if (pos) readKeys(*pos, t.position, 3, "position", lastKey);
        if (scl) readKeys(*scl, t.scale, 3, "scale", lastKey);
        // Rotation rows hold Euler degrees, so they go through the same reader as positions and
        // are then converted key by key into quaternions. The times are copied unchanged, which
        // keeps times and values the same length.
        if (rot) {
            AnimKeys<Vec3> euler;
            readKeys(*rot, euler, 3, "rotation", lastKey);
            t.rotation.times = euler.times;
            for (const Vec3& e : euler.values) t.rotation.values.push_back(quatFromEulerDegrees(e));
            // Called once all rotation keys are in place; keys added later would not be covered by
            // it.
            t.rotation.prepare();
        }
        clip.tracks.push_back(std::move(t));
    }

    /// Rows of [time, value...]; `width` values per row.
    void readKeys(const DataNode& n, AnimKeys<Vec3>& out, int width, const char* what,
                  float& lastKey) {
        if (!n.isSequence() || n.items.empty()) {
            ctx_.error(n, std::string(what) + ": expected a list of [time, " +
                              (width == 1 ? "value" : "x, y, z") + "] rows");
            return;
        }
        float prev = 0;
        for (const DataNode& row : n.items) {
            // The row length follows from width: a float field takes two items, as in [0.1, -4],
            // and a vector four, as in [0.1, -4, 0, 0].
            if (!row.isSequence() || static_cast<int>(row.items.size()) != width + 1) {
                ctx_.error(row, std::string(what) + ": each key is [time, " +
                                    (width == 1 ? "value" : "x, y, z") + "]");
                return;
            }
            float v[4] = {0, 0, 0, 0};
            bool ok = number(row.items[0], v[0], 0, kMaxSeconds, "a key time");
            // number stands to the left of the && so that it runs for each value even after an
            // earlier one failed; every bad number of the row is reported, not just the first.
            for (int i = 1; i <= width; ++i)
                ok = number(row.items[static_cast<std::size_t>(i)], v[i], -1e6f, 1e6f,
                            "a key value") &&
                     ok;
            if (!ok) return;
            // Equal times are accepted, only a step back is a fault: 0.5 after 0.5 passes, 0.4
            // after 0.5 does not.
            if (!out.times.empty() && v[0] < prev) {
                ctx_.error(row, std::string(what) + ": key times must not go back (" + fmt(v[0]) +
                                    " after " + fmt(prev) + ")");
                return;
            }
            prev = v[0];
            out.times.push_back(v[0]);
            // A single value is kept in x with y and z at zero, so float and vector tracks share
            // one key type.
            out.values.push_back(width == 1 ? Vec3(v[1], 0, 0) : Vec3(v[1], v[2], v[3]));
        }
        // Times never decrease within a list, so prev is its largest. The early returns above skip
        // this, but each of them follows a reported fault.
        lastKey = std::max(lastKey, prev);
    }

    // ---- Imports ----

    void readImports(const DataNode& n) {
        // A lone path and a list of paths are brought into one form, so the loop below treats both
        // alike.
        std::vector<const DataNode*> items;
        if (n.isScalar())
            items.push_back(&n);
        else if (n.isSequence())
            for (const DataNode& i : n.items) items.push_back(&i);
        else
            ctx_.error(n, "import: expected a file path or a list of them");
        for (const DataNode* item : items) {
            std::string path;
            if (!detail::decodeString(*item, path, ctx_)) continue;
            std::string error;
            // Without an importer each import fails with the general message; with one, the text
            // it leaves in error is preferred. A failed import does not stop the remaining ones
            // from being tried.
            std::shared_ptr<const AnimFile> f = import_ ? import_(path, error) : nullptr;
            if (!f) {
                ctx_.error(*item, "import '" + path +
                                      "': " + (error.empty() ? "cannot be loaded" : error));
                continue;
            }
            // f->clips also contains what that file imported itself, so clips pass through chains:
            // if A imports B and B imports C, A can name the clips of C. The name test covers the
            // file's own clips and all earlier imports, so two imports that bring the same name
            // clash.
            for (const AnimClip* c : f->clips) {
                if (file_->clip(c->name))
                    ctx_.error(*item,
                               "import '" + path + "': clip '" + c->name + "' is already defined");
                else
                    file_->clips.push_back(c);
            }
            // The pointers just copied refer to clips owned by f or by files f keeps alive.
            // Without this reference they would dangle once f was released elsewhere.
            file_->imports.push_back(std::move(f));
        }
    }

    // ---- Parameters ----

    void readParameters(const DataNode& n) {
        if (!n.isSequence()) {
            ctx_.error(n, "parameters: expected a list of {name, type, default}");
            return;
        }
        for (const DataNode& p : n.items) {
            if (!p.isMap()) {
                ctx_.error(p, "a parameter is {name: Name, type: int|float|bool|trigger}");
                continue;
            }
            checkKeys(p, {"name", "type", "default"}, "a parameter");
            AnimParam param;
            if (!name(p.get("name"), param.name, p, "a parameter")) continue;
            if (file_->parameterIndex(param.name) >= 0)
                ctx_.error(*p.get("name"), "parameter '" + param.name + "' is defined twice");
            const DataNode* type = p.get("type");
            static const std::pair<std::string_view, AnimParamType> kTypes[] = {
                {"int", AnimParamType::Int},
                {"float", AnimParamType::Float},
                {"bool", AnimParamType::Bool},
                {"trigger", AnimParamType::Trigger}};
            // A separate flag is needed because param.type already starts as Int and so cannot
            // show that no type was matched.
            bool typed = false;
            if (type && type->isScalar())
                for (const auto& [nm, t] : kTypes)
                    if (type->scalar == nm) {
                        param.type = t;
                        typed = true;
                    }
            if (!typed) {
                ctx_.error(type ? *type : p, "parameter '" + param.name +
                                                 "' needs a type: int, float, bool or trigger");
                // The parameter is not added, so conditions that name it are reported as well.
                continue;
            }
            if (const DataNode* d = p.get("default")) {
                // The declared type decides how the default is decoded, but the result is held as
                // a number: "default: true" on a bool is stored as 1. A default that fails to
                // decode leaves 0 and a fault.
                switch (param.type) {
                    case AnimParamType::Int: {
                        int i = 0;
                        if (detail::decodeInt(*d, i, ctx_)) param.value = i;
                        break;
                    }
                    case AnimParamType::Float: {
                        float f = 0;
                        if (number(*d, f, -1e9f, 1e9f, "a default")) param.value = f;
                        break;
                    }
                    case AnimParamType::Bool: {
                        bool b = false;
                        if (detail::decodeBool(*d, b, ctx_)) param.value = b ? 1 : 0;
                        break;
                    }
                    case AnimParamType::Trigger:
                        ctx_.error(*d, "a trigger has no default (it starts unset)");
                        break;
                }
            }
            file_->parameters.push_back(std::move(param));
        }
    }

    // ---- Layers ----

    void readLayers(const DataNode& n) {
        if (!n.isSequence() || n.items.empty()) {
            ctx_.error(n, "layers: expected a list of layers");
            return;
        }
        for (const DataNode& l : n.items) readLayer(l);
    }

    void readLayer(const DataNode& n) {
        if (!n.isMap()) {
            ctx_.error(n, "a layer is a map with name, weight, start, states, transitions");
            return;
        }
        checkKeys(n, {"name", "weight", "start", "states", "transitions"}, "a layer");
        AnimLayer layer;
        // Set before the name key is decoded, so it stands when there is none and is available to
        // the messages below. The first layer becomes "Layer 0".
        layer.name = "Layer " + std::to_string(file_->layers.size());
        if (const DataNode* v = n.get("name")) detail::decodeString(*v, layer.name, ctx_);
        if (const DataNode* v = n.get("weight")) number(*v, layer.weight, 0, 1, "weight");
        const DataNode* states = n.get("states");
        if (!states || !states->isSequence() || states->items.empty()) {
            ctx_.error(states ? *states : n, "layer '" + layer.name + "' needs a list of states");
            // Added despite the fault, so that the default names of the layers after it still
            // count it.
            file_->layers.push_back(std::move(layer));
            return;
        }
        for (const DataNode& s : states->items) readState(s, layer);
        // The table needs one slot per state because readTransition indexes it by state. It is
        // therefore sized after the last state was read and before the first transition, and
        // states must not be added later.
        layer.transitions.resize(layer.states.size());
        if (const DataNode* v = n.get("start")) {
            std::string start;
            if (detail::decodeString(*v, start, ctx_)) {
                layer.start = layer.stateIndex(start);
                // An unknown name gave -1. The fault is recorded and start goes back to 0, which
                // is a valid index since code that uses layer.start expects one.
                if (layer.start < 0) {
                    ctx_.error(*v, "start: no state '" + start + "' in layer '" + layer.name + "'");
                    layer.start = 0;
                }
            }
        }
        if (const DataNode* t = n.get("transitions")) {
            if (!t->isSequence())
                ctx_.error(*t, "transitions: expected a list of transitions");
            else
                for (const DataNode& tr : t->items) readTransition(tr, layer);
        }
        file_->layers.push_back(std::move(layer));
    }

    // Appends a state to the layer; its position there is the index that start and the transitions
    // refer to. A state without a usable, unique name is left out, so transitions that name it may
    // add faults of their own.
    void readState(const DataNode& n, AnimLayer& layer) {
        if (!n.isMap()) {
            ctx_.error(n, "a state is a map with name, clip, speed, loop");
            return;
        }
        checkKeys(n, {"name", "clip", "speed", "loop"}, "a state");
        AnimState s;
        if (!name(n.get("name"), s.name, n, "a state")) return;
        if (s.name == "any") {
            ctx_.error(*n.get("name"), "'any' names every state in transitions; pick another name");
            return;
        }
        if (layer.stateIndex(s.name) >= 0) {
            ctx_.error(*n.get("name"), "state '" + s.name + "' is defined twice");
            return;
        }
        // A missing or empty clip name is allowed and leaves the pointer null, which AnimState
        // treats as an empty state. A name that matches no clip is a fault.
        if (const DataNode* c = n.get("clip")) {
            std::string clipName;
            if (detail::decodeString(*c, clipName, ctx_) && !clipName.empty()) {
                s.clip = file_->clip(clipName);
                if (!s.clip)
                    ctx_.error(*c, "no clip '" + clipName + "' in this file or its imports");
            }
        }
        // The clip's flag is only the default and has to be set before the state's own key is
        // decoded over it: a looping clip with "loop: false" here gives a state that does not
        // loop. An empty state starts as not looping.
        s.loop = s.clip && s.clip->loop;
        if (const DataNode* v = n.get("loop")) detail::decodeBool(*v, s.loop, ctx_);
        if (const DataNode* v = n.get("speed")) number(*v, s.speed, 0, kMaxSpeed, "speed");
        layer.states.push_back(std::move(s));
    }

    // Fills one transition without a source and collects the source states separately; copies are
    // stored at the end, one for each source.
    void readTransition(const DataNode& n, AnimLayer& layer) {
        if (!n.isMap()) {
            ctx_.error(n, "a transition is a map with from, to, when, exitTime, duration");
            return;
        }
        checkKeys(n, {"from", "to", "when", "exitTime", "duration", "offset", "toSelf"},
                  "a transition");
        AnimTransition t;
        t.line = n.line;
        // Remembered so that the checks further down can tell faults of this transition from those
        // found earlier in the file.
        const int before = ctx_.count;
        std::string to;
        const DataNode* toNode = n.get("to");
        if (!toNode) {
            ctx_.error(n, "a transition needs a target state: to: Name");
        } else if (detail::decodeString(*toNode, to, ctx_)) {
            t.to = layer.stateIndex(to);
            if (t.to < 0)
                ctx_.error(*toNode, "to: no state '" + to + "' in layer '" + layer.name + "'");
        }
        std::vector<int> from;
        const DataNode* fromNode = n.get("from");
        if (!fromNode) {
            ctx_.error(n, "a transition needs a source: from: State, [States] or any");
        } else {
            std::vector<const DataNode*> names;
            if (fromNode->isSequence())
                for (const DataNode& i : fromNode->items) names.push_back(&i);
            else
                names.push_back(fromNode);
            if (names.empty()) ctx_.error(*fromNode, "from: the list is empty");
            for (const DataNode* nm : names) {
                std::string s;
                if (!detail::decodeString(*nm, s, ctx_)) continue;
                // "any" is stored as -1, the same value stateIndex gives for a name it does not
                // find, so the next test has to look at the text as well as the index.
                int idx = s == "any" ? -1 : layer.stateIndex(s);
                if (s != "any" && idx < 0)
                    ctx_.error(*nm, "from: no state '" + s + "' in layer '" + layer.name + "'");
                else
                    from.push_back(idx);
            }
        }
        // A single condition may stand without a list around it.
        if (const DataNode* w = n.get("when")) {
            if (w->isSequence())
                for (const DataNode& c : w->items) readCondition(c, t);
            else
                readCondition(*w, t);
        }
        if (const DataNode* v = n.get("exitTime"))
            number(*v, t.exitTime, 0, kMaxSeconds, "exitTime");
        if (const DataNode* v = n.get("duration"))
            number(*v, t.duration, 0, kMaxSeconds, "duration");
        if (const DataNode* v = n.get("offset")) number(*v, t.offset, 0, kMaxSeconds, "offset");
        if (const DataNode* v = n.get("toSelf")) detail::decodeBool(*v, t.toSelf, ctx_);
        // Tested only if this transition has no fault yet. A rejected condition also leaves the
        // list empty, and this message would then blame the wrong thing.
        if (t.conditions.empty() && t.exitTime < 0 && ctx_.count == before)
            ctx_.error(n,
                       "a transition needs conditions (when) or an exit time, or it would "
                       "fire every frame");
        // A transition with any fault is dropped whole, so the ones stored below have a valid
        // target and fully parsed conditions.
        if (ctx_.count != before) return;
        // With Idle at 0 and Walk at 1, "from: [Idle, Walk]" puts one copy into transitions[0] and
        // one into transitions[1], while "any" goes to the layer's separate list. Appending keeps
        // the file order within each list, which is the order they are to be tried in.
        for (int f : from) {
            AnimTransition copy = t;
            copy.from = f;
            if (f < 0)
                layer.anyTransitions.push_back(std::move(copy));
            else
                layer.transitions[static_cast<std::size_t>(f)].push_back(std::move(copy));
        }
    }

    // Splits the text at a comparison, or takes it as a bare name, and then checks that this form
    // suits the parameter's type. The condition is appended only when everything fits; each early
    // return has reported a fault.
    void readCondition(const DataNode& n, AnimTransition& t) {
        if (!n.isScalar() || n.scalar.empty()) {
            ctx_.error(n,
                       "a condition reads like \"AnimState == 1\", \"Speed > 0.5\", \"Crouch\", "
                       "\"not Crouch\" or \"Attack\"");
            return;
        }
        const std::string& text = n.scalar;
        AnimCondition c;
        std::string paramName, value;
        static const std::pair<std::string_view, AnimCondition::Op> kOps[] = {
            {"==", AnimCondition::Op::Equals},
            {"!=", AnimCondition::Op::NotEquals},
            {">", AnimCondition::Op::Greater},
            {"<", AnimCondition::Op::Less}};
        bool compared = false;
        // The first operator of the table that occurs in the text wins. In "AnimState != 3" there
        // is no "==", and "!=" is found at position 10, which gives the name "AnimState" and the
        // value "3". "Speed >= 2" splits at ">" and leaves "= 2", which the number parsing below
        // rejects.
        for (const auto& [sym, op] : kOps) {
            std::size_t at = text.find(sym);
            if (at == std::string::npos) continue;
            paramName = trim(std::string_view(text).substr(0, at));
            value = trim(std::string_view(text).substr(at + sym.size()));
            c.op = op;
            compared = true;
            break;
        }
        if (!compared) {
            paramName = trim(text);
            c.op = AnimCondition::Op::IsTrue;
            // "!Name" needs quotes in YAML (a bare ! starts a tag); "not Name" does not.
            if (paramName.starts_with('!') || paramName.starts_with("not ")) {
                // Skips one character for "!" or four for "not " and trims again, so "! Crouch"
                // and "not  Crouch" both give "Crouch".
                paramName = trim(std::string_view(paramName).substr(paramName[0] == '!' ? 1 : 4));
                c.op = AnimCondition::Op::IsFalse;
            }
        }
        c.param = file_->parameterIndex(paramName);
        if (c.param < 0) {
            ctx_.error(n, "unknown parameter '" + paramName + "' in condition '" + text + "'");
            return;
        }
        const AnimParamType type = file_->parameters[static_cast<std::size_t>(c.param)].type;
        const std::string typeName(animParamTypeName(type));
        if (compared) {
            bool ok = false;
            if (type == AnimParamType::Int) {
                int i = 0;
                auto r = std::from_chars(value.data(), value.data() + value.size(), i);
                // from_chars stops at the first character it cannot use and still reports success,
                // so the end has to be checked too: for an int, "3.5" yields 3 and stops at the
                // dot, which makes it a fault.
                ok = !value.empty() && r.ec == std::errc() && r.ptr == value.data() + value.size();
                c.threshold = i;
            } else if (type == AnimParamType::Float) {
                float f = 0;
                auto r = std::from_chars(value.data(), value.data() + value.size(), f);
                ok = !value.empty() && r.ec == std::errc() &&
                     r.ptr == value.data() + value.size() && std::isfinite(f);
                c.threshold = f;
                // Asked only once the number has parsed; a malformed number is reported further
                // down instead, so one condition gives one fault.
                if (ok &&
                    (c.op == AnimCondition::Op::Equals || c.op == AnimCondition::Op::NotEquals)) {
                    ctx_.error(n, "float parameter '" + paramName + "' compares with > or < only");
                    return;
                }
            } else {
                ctx_.error(n, typeName + " parameter '" + paramName + "' is tested by name" +
                                  (type == AnimParamType::Bool ? " (Name or !Name)" : ""));
                return;
            }
            if (!ok) {
                ctx_.error(n, "condition '" + text + "': expected " +
                                  (type == AnimParamType::Int ? "a whole number" : "a number") +
                                  " after the comparison");
                return;
            }
        } else if (type == AnimParamType::Int || type == AnimParamType::Float) {
            ctx_.error(
                n, typeName + " parameter '" + paramName + "' needs a comparison (==, !=, >, <)");
            return;
        } else if (type == AnimParamType::Trigger && c.op == AnimCondition::Op::IsFalse) {
            ctx_.error(n, "trigger '" + paramName + "' is tested by name only");
            return;
        }
        t.conditions.push_back(c);
    }

    FaultContext ctx_;
    const AnimImporter& import_;
    std::shared_ptr<AnimFile> file_;
};

}  // namespace

// Entry point for parsed files. Faults are appended to the caller's list, and entries already in
// it do not affect the result. The importer is called during this call only, once for each import
// path that decodes.
std::shared_ptr<const AnimFile> readAnimFile(const DataNode& root, const std::string& name,
                                             const AnimImporter& import,
                                             std::vector<std::string>& faults) {
    Reader r(name, import, faults);
    return r.read(root);
}

// Builds one clip per distinctly named animation. It never returns null; a model without
// animations gives a file with no clips.
std::shared_ptr<const AnimFile> animFileFromModel(const std::vector<ModelAnimation>& animations,
                                                  const std::string& name) {
    auto file = std::make_shared<AnimFile>();
    file->path = name;
    std::set<std::string> names;
    for (const ModelAnimation& a : animations) {
        if (!names.insert(a.name).second)
            continue;  // a second animation of one name is unreachable
        auto clip = std::make_unique<AnimClip>();
        clip->name = a.name;
        for (const ModelAnimationChannel& ch : a.channels) {
            bool finite = true;
            for (const Vec4& v : ch.values)
                finite = finite && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) &&
                         std::isfinite(v.w);
            // Copying below pairs times[k] with values[k], so a channel with unequal counts is
            // skipped, as is one with a NaN or infinite value. This happens before the track
            // lookup, so a skipped channel leaves no empty track behind.
            if (!finite || ch.times.size() != ch.values.size()) continue;
            // One track per node; channels of one node merge into it.
            auto it = std::find_if(clip->tracks.begin(), clip->tracks.end(),
                                   [&](const AnimTrack& t) { return t.path == ch.nodePath; });
            if (it == clip->tracks.end()) {
                clip->tracks.push_back({});
                // push_back can move the vector's storage and invalidates the end iterator found
                // above, so it is taken anew.
                it = clip->tracks.end() - 1;
                it->path = ch.nodePath;
            }
            // Null stands for the rotation target, whose keys are quaternions and not Vec3; the
            // test below then looks at the rotation keys instead.
            AnimKeys<Vec3>* vec =
                ch.target == ModelAnimationChannel::Target::Translation
                    ? &it->position
                    : (ch.target == ModelAnimationChannel::Target::Scale ? &it->scale : nullptr);
            // A second channel on the same property of a node would interleave its keys.
            if (vec ? !vec->empty() : !it->rotation.empty()) continue;
            it->step = ch.step;
            for (std::size_t k = 0; k < ch.times.size(); ++k) {
                const Vec4& v = ch.values[k];
                switch (ch.target) {
                    case ModelAnimationChannel::Target::Translation:
                        it->position.times.push_back(ch.times[k]);
                        it->position.values.emplace_back(v.x, v.y, v.z);
                        break;
                    case ModelAnimationChannel::Target::Rotation: {
                        Quat q(v.w, v.x, v.y, v.z);  // glTF stores x, y, z, w
                        float len = glm::length(q);
                        it->rotation.times.push_back(ch.times[k]);
                        // Rotations are stored at unit length: x, y, z, w of 0, 0, 0, 2 has length
                        // 2 and becomes 0, 0, 0, 1. A length near zero cannot be divided by, and
                        // finite components can still overflow to an infinite length; both give
                        // the identity.
                        it->rotation.values.push_back(
                            len > 1e-6f && std::isfinite(len) ? q / len : identityQuat());
                        break;
                    }
                    case ModelAnimationChannel::Target::Scale:
                        it->scale.times.push_back(ch.times[k]);
                        it->scale.values.emplace_back(v.x, v.y, v.z);
                        break;
                }
                // Takes the latest key time over all accepted channels, so channels may come in
                // any order and end at different times.
                clip->length = std::max(clip->length, ch.times[k]);
            }
        }
        // Left until all channels are merged, when the rotation keys of each track are complete.
        for (AnimTrack& t : clip->tracks) t.rotation.prepare();
        // The raw pointer has to be taken before the move on the next line, which leaves clip
        // null.
        file->clips.push_back(clip.get());
        file->ownClips.push_back(std::move(clip));
    }
    return file;
}

}  // namespace heist
