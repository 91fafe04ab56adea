/*
 * Turns parsed YAML into engine objects under a holder, all or nothing: a build that ends with a
 * fault destroys the roots it made and returns false. It first counts what the file would create,
 * then builds the objects depth first, and resolves object paths last, because a path may name an
 * object that comes later in the file. Faults are gathered in faults_ instead of stopping at the
 * first, and become text in errors_ at the end. Parsed templates stay cached in the loader between
 * builds, while Context holds the state of a single build.
 */
#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/YamlReader.h"

namespace heist {

namespace {

// Tested before a template is entered, so an instance met at depth 16 is refused. It bounds the
// recursion of buildObject().
constexpr int kMaxTemplateDepth = 16;

// An empty list gives an empty string, which report() takes to mean that no template is involved.
std::string join(const std::vector<std::string>& parts, const char* sep) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : sep) + p;
    return out;
}

// The state of one build: the file being decoded, the templates entered to get there, and the
// references still to resolve. It keeps references to the fault list and the holder, so it must
// not outlive the buildObjects() call that creates it.
class Context final : public LoadContext {
public:
    Context(std::vector<LoadFault>& faults, std::string contentDir, const SceneObject& holder)
        : faults_(faults), contentDir_(std::move(contentDir)), holder_(holder) {}

    void error(const DataNode& node, std::string message) override {
        report(file() + ":" + std::to_string(node.line) + ": " + message);
    }
    /// A fault whose message already names its place.
    void report(std::string message) {
        // The instancing chain is kept apart from the message, so that one mistake in a template
        // used at twenty places merges into one fault with twenty sites.
        LoadFault f{std::move(message), {}};
        std::string chain = sites();
        if (!chain.empty()) f.instancedAt.push_back(std::move(chain));
        SceneLoader::mergeFault(faults_, f);
    }
    // Stores the file, chain, object and field as they are now, since all of them will have moved
    // on when resolveAll() runs. `apply` must accept null, which it gets when the path leads
    // nowhere.
    void resolveLater(const DataNode& node, std::string path,
                      std::function<void(SceneObject*)> apply) override {
        pending_.push_back(
            {file(), sites(), node.line, std::move(path), current, field_, std::move(apply)});
    }
    const std::string& contentDir() const override { return contentDir_; }
    std::string pathOf(const SceneObject& o) const override {
        // From the roots of the file: the holders objects are built under are not theirs.
        std::string path;
        // The walk ends at the holder or at an object without a parent, and leaves that one out. A
        // Door in a Room under the holder gives "Door", then "Room/Door".
        for (const SceneObject* p = &o; p && p != &holder_ && p->parent(); p = p->parent())
            path = path.empty() ? p->name() : p->name() + "/" + path;
        return path;
    }

    // By the time references are resolved the stack is back to the outermost file, so the file
    // saved with the reference takes precedence.
    const std::string& file() const { return resolving_ ? resolving_->file : files_.back(); }
    void pushFile(std::string f) { files_.push_back(std::move(f)); }
    /// Enters template file `f`, instanced at `line` of the current file.
    void pushTemplate(std::string f, int line) {
        // The site is taken before the push, while file() still names the file that holds the
        // instancing line.
        sites_.push_back(file() + ":" + std::to_string(line));
        files_.push_back(std::move(f));
    }
    void popTemplate() {
        files_.pop_back();
        sites_.pop_back();
    }

    /// The decode of one field of one component begins. References still pending from an
    /// earlier value of the same field (a template's value under an instance's override, say)
    /// are dropped: that value is gone, and with it the storage they would write into.
    void beginField(const ScriptComponent& c, const std::string& field) {
        // Each decode gets its own number and live_ keeps the latest for that component and field.
        // If a template's value is decoded as 5 and the instance's override as 9, a reference
        // pending with 5 no longer matches and is skipped. Numbers start at 1, which leaves 0 to
        // mean outside a field.
        field_ = {&c, field, ++generation_};
        live_[{&c, field}] = generation_;
    }
    void endField() { field_ = {}; }

    /// Resolves every pending path against the built roots, then the engine's objects.
    void resolveAll(const std::vector<SceneObject*>& roots, Engine& engine) {
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            Pending& p = pending_[i];
            if (p.field.generation != 0 &&
                live_[{p.field.component, p.field.name}] != p.field.generation)
                continue;
            SceneObject* target = nullptr;
            // A path with a leading dot starts from the object that was current when the value was
            // decoded. Any other path starts from the roots.
            if (p.path.starts_with('.')) {
                target = p.from ? p.from->find(p.path) : nullptr;
            } else {
                // "/Room/Door" and "Room/Door" mean the same: first is "Room" and rest is "Door".
                // A plain "Room" leaves rest empty and names the root itself.
                std::string_view path = p.path;
                if (path.starts_with('/')) path.remove_prefix(1);
                std::size_t slash = path.find('/');
                std::string_view first = path.substr(0, slash);
                std::string_view rest =
                    slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
                // Roots may share a name, so one that lacks the rest of the path does not end the
                // search. This file's roots are tried before the engine, so they win over objects
                // of the same path that exist already.
                for (SceneObject* r : roots)
                    if (r->name() == first) {
                        target = rest.empty() ? r : r->find(rest);
                        if (target) break;
                    }
                if (!target) target = engine.findByPath(path);
            }
            // Set around both the report and the callback, so that faults raised in either name
            // the place where the reference was written.
            resolving_ = &p;
            // A template checked on its own cannot know the scene it will be instanced in: its
            // paths from the scene's roots are checked in every scene that instances it.
            const bool sceneFree = standaloneTemplate && !p.path.starts_with('.');
            if (!target && !sceneFree)
                report(p.file + ":" + std::to_string(p.line) + ": no object at path '" + p.path +
                       "'");
            p.apply(target);
            resolving_ = nullptr;
        }
        pending_.clear();
    }

    SceneObject* current = nullptr;
    /// Checking a template by itself: paths from the scene's roots are left to the scenes.
    bool standaloneTemplate = false;

private:
    struct FieldKey {
        const ScriptComponent* component = nullptr;
        std::string name;
        std::uint64_t generation = 0;  ///< 0: not inside a field's decode
    };
    struct Pending {
        std::string file;
        std::string sites;
        int line = 0;
        std::string path;
        SceneObject* from;
        FieldKey field;
        std::function<void(SceneObject*)> apply;
    };
    // Outermost site first, as in "scenes/a.yaml:4 through templates/b.yaml:7".
    std::string sites() const { return resolving_ ? resolving_->sites : join(sites_, " through "); }

    std::vector<LoadFault>& faults_;
    std::string contentDir_;
    const SceneObject& holder_;
    // Holds one entry more than sites_: the outermost file has no instancing site, and
    // pushTemplate() and popTemplate() change both together.
    std::vector<std::string> files_;
    std::vector<std::string> sites_;
    std::vector<Pending> pending_;
    const Pending* resolving_ = nullptr;
    FieldKey field_;
    std::uint64_t generation_ = 0;
    std::map<std::pair<const ScriptComponent*, std::string>, std::uint64_t> live_;
};

// Covers the keys that applyTransformAndFlags() leaves to buildObject() as well as its own, so
// that only a truly unknown key is reported. A new object key has to be added here too.
bool isObjectKey(std::string_view k) {
    static const char* keys[] = {"name",     "tag",      "layer", "active",
                                 "position", "rotation", "scale", "components",
                                 "children", "template", "set"};
    for (const char* key : keys)
        if (k == key) return true;
    return false;
}

// Compares b with the room that is left instead of adding first, so the sum cannot wrap. With a
// cap of 101, 60 and 40 give 100, while 60 and 50 give 101.
std::size_t addCapped(std::size_t a, std::size_t b, std::size_t cap) {
    return a >= cap || b >= cap - a ? cap : a + b;
}

// Brings the spellings of a name to one form: "door", "door.yaml" and "templates/door" all become
// "templates/door.yaml". The cache and the cycle test compare this form.
std::string templateFile(const std::string& name) {
    std::string rel = name;
    if (!rel.ends_with(".yaml")) rel += ".yaml";
    if (!rel.starts_with("templates/")) rel = "templates/" + rel;
    return rel;
}

/// A name that would reach outside templates/ (a modder's file is no licence to read others).
bool leavesTemplates(std::string_view name) {
    // Backslashes are refused outright because Windows takes them as path separators.
    if (name.starts_with('/') || name.find('\\') != std::string_view::npos) return true;
    // Whole path parts are compared, so "a..b" passes and "a/../b" does not. The last part has no
    // slash after it and ends at the end of the name.
    for (std::size_t at = 0; at <= name.size();) {
        std::size_t slash = name.find('/', at);
        if (slash == std::string_view::npos) slash = name.size();
        if (name.substr(at, slash - at) == "..") return true;
        at = slash + 1;
    }
    return false;
}

}  // namespace

/// Counts the objects a list of objects would create, templates expanded, without building
/// anything: a template's count is kept once known, so this is linear in the files however
/// far they fan out. Refuses (one fault) at a template's first repetition or past the budget.
struct ObjectCounter {
    SceneLoader& loader;
    Context& ctx;
    std::size_t cap;  ///< counts stop here (the budget plus one)
    // The template files being expanded right now, outermost first. Meeting one of them again
    // means a cycle.
    std::vector<std::string> chain;
    std::map<std::string, std::size_t> known;
    bool refused = false;

    // A node that cannot be built counts as 0 without a fault here, since buildObject() reports it
    // later. Once `refused` is set the numbers mean nothing and callers have to stop.
    std::size_t count(const DataNode& n) {
        if (refused || !n.isMap()) return 0;
        std::size_t c = 1;
        if (const DataNode* t = n.get("template"); t && t->isScalar()) {
            // An instance creates no object beside the template's own, so its count is the
            // template's plus its extra children: a template of 3 objects instanced with 2 plain
            // children gives 5.
            c = 0;
            std::string file;
            const SceneLoader::Template& tp = loader.findTemplate(t->scalar, file);
            const DataNode* obj = tp.root ? tp.root->get("object") : nullptr;
            if (obj) {
                auto again = std::find(chain.begin(), chain.end(), file);
                if (again != chain.end()) {
                    // Starts at the first occurrence, so a chain of a, b, c that meets b again is
                    // reported as "b > c > b".
                    std::vector<std::string> cycle(again, chain.end());
                    cycle.push_back(file);
                    ctx.error(*t, "template '" + t->scalar + "' instances itself (" +
                                      join(cycle, " > ") + "); nothing was built");
                    refused = true;
                    return 0;
                }
                if (auto k = known.find(file); k != known.end()) {
                    c = k->second;
                } else {
                    chain.push_back(file);
                    ctx.pushTemplate(file, t->line);
                    c = count(*obj);
                    ctx.popTemplate();
                    chain.pop_back();
                    // A refused count is incomplete and must not be remembered.
                    if (refused) return 0;
                    known[file] = c;
                }
            }
        }
        if (const DataNode* kids = n.get("children"); kids && kids->isSequence())
            for (const DataNode& k : kids->items) c = addCapped(c, count(k), cap);
        return c;
    }
};

// Creates a parent before its children and follows the file's order. A faulty entry is recorded
// and skipped so that the rest still gets checked, and buildObjects() discards the result
// afterwards.
struct SceneBuilder {
    SceneLoader& loader;
    Engine& engine;
    Context& ctx;
    int depth = 0;

    // Every registered field is decoded through here, because resolveLater() relies on the current
    // object and the field's number being set. `obj` is where dotted paths in the value start.
    void loadField(const FieldInfo& f, ScriptComponent& comp, const DataNode& value,
                   SceneObject& obj) {
        ctx.current = &obj;
        ctx.beginField(comp, f.name);
        f.load(comp, value, ctx);
        ctx.endField();
    }

    void applyFields(ScriptComponent& comp, const TypeInfo& type, const DataNode& entry,
                     SceneObject& obj) {
        for (const auto& [key, value] : entry.entries) {
            // 'type' and 'enabled' are taken before the registry is asked, so a registered field
            // with either name could not be set from a file.
            if (key == "type") continue;
            if (key == "enabled") {
                bool on = true;
                if (detail::decodeBool(value, on, ctx)) comp.setEnabled(on);
                continue;
            }
            const FieldInfo* f = type.field(key);
            if (!f) {
                ctx.error(value, type.name + " has no field '" + key + "'");
                continue;
            }
            loadField(*f, comp, value, obj);
        }
    }

    // With overrideExisting, an entry changes the component the template already gave the object
    // and keeps the fields it does not mention; a type not there yet is added. Without it each
    // entry asks for a new component, so a type listed twice is added twice.
    void applyComponents(const DataNode& list, SceneObject& obj, bool overrideExisting) {
        if (!list.isSequence()) {
            ctx.error(list, "components: expected a list of {type: Name, field: value, ...}");
            return;
        }
        for (const DataNode& entry : list.items) {
            const DataNode* typeNode = entry.isMap() ? entry.get("type") : nullptr;
            if (!typeNode || !typeNode->isScalar()) {
                ctx.error(entry, "a component needs a type: {type: Name, ...}");
                continue;
            }
            const TypeInfo* type = TypeRegistry::global().find(typeNode->scalar);
            if (!type) {
                ctx.error(*typeNode, "unknown component type '" + typeNode->scalar + "'");
                continue;
            }
            ScriptComponent* comp = overrideExisting ? obj.getComponent(type->name) : nullptr;
            if (!comp) comp = obj.addComponent(*type);
            if (!comp) {
                ctx.error(*typeNode, "component type '" + type->name +
                                         "' cannot be created from a scene file");
                continue;
            }
            applyFields(*comp, *type, entry, obj);
        }
    }

    // Touches only what the node mentions, so an instance keeps its template's values for the
    // rest. A value that fails to decode leaves the object as it was.
    void applyTransformAndFlags(const DataNode& n, SceneObject& obj) {
        for (const auto& [key, v] : n.entries) {
            if (key == "name") {
                std::string s;
                if (detail::decodeString(v, s, ctx)) obj.setName(s);
            } else if (key == "tag") {
                std::string s;
                if (detail::decodeString(v, s, ctx)) obj.setTag(s);
            } else if (key == "layer") {
                int layer = 0;
                if (detail::decodeInt(v, layer, ctx)) {
                    if (layer < 0 || layer >= kLayerCount)
                        ctx.error(v, "layer must be 0 to " + std::to_string(kLayerCount - 1) +
                                         ", got " + std::to_string(layer));
                    else
                        obj.setLayer(layer);
                }
            } else if (key == "active") {
                bool on = true;
                if (detail::decodeBool(v, on, ctx)) obj.setActive(on);
            } else if (key == "position") {
                // Three floats are written starting at x, so Vec3 has to keep x, y and z adjacent
                // and in that order.
                Vec3 p{0, 0, 0};
                if (detail::decodeFloats(v, &p.x, 3, ctx)) obj.setLocalPosition(p);
            } else if (key == "rotation") {
                Vec3 e{0, 0, 0};
                if (detail::decodeFloats(v, &e.x, 3, ctx))
                    obj.setLocalRotation(quatFromEulerDegrees(e));
            } else if (key == "scale") {
                Vec3 s{1, 1, 1};
                if (detail::decodeFloats(v, &s.x, 3, ctx)) obj.setLocalScale(s);
            } else if (!isObjectKey(key)) {
                ctx.error(v, "unknown key '" + key + "' in object '" + obj.name() + "'");
            }
        }
    }

    // Changes fields of components that exist already and adds nothing: a missing object,
    // component or field is a fault for that entry, and the others still apply.
    void applySet(const DataNode& set, SceneObject& root) {
        if (!set.isMap()) {
            ctx.error(set, "set: expected a map of \"Path/Type.field\": value");
            return;
        }
        for (const auto& [key, value] : set.entries) {
            // The last slash ends the path and the first dot after it ends the type.
            // "Arm/Hand/Light.range" gives path "Arm/Hand", type "Light" and field "range";
            // without a slash the instance's own root is meant.
            std::size_t slash = key.rfind('/');
            std::string path = slash == std::string::npos ? std::string() : key.substr(0, slash);
            std::string rest = slash == std::string::npos ? key : key.substr(slash + 1);
            std::size_t dot = rest.find('.');
            if (dot == std::string::npos) {
                ctx.error(value, "set: '" + key + "' must read Path/Type.field or Type.field");
                continue;
            }
            std::string typeName = rest.substr(0, dot), fieldName = rest.substr(dot + 1);
            SceneObject* target = path.empty() ? &root : root.find(path);
            if (!target) {
                ctx.error(value, "set: no object '" + path + "' in '" + root.name() + "'");
                continue;
            }
            ScriptComponent* comp = target->getComponent(typeName);
            if (!comp) {
                ctx.error(value,
                          "set: object '" + target->name() + "' has no " + typeName + " component");
                continue;
            }
            const FieldInfo* f = comp->type().field(fieldName);
            if (!f) {
                ctx.error(value, typeName + " has no field '" + fieldName + "'");
                continue;
            }
            loadField(*f, *comp, value, *target);
        }
    }

    void buildChildren(const DataNode& list, SceneObject& parent) {
        if (!list.isSequence()) {
            ctx.error(list, "children: expected a list of objects");
            return;
        }
        for (const DataNode& c : list.items) buildObject(c, parent);
    }

    // Returns null only when nothing was created, with the reason recorded as a fault. For an
    // instance, the template's object is built straight under `parent` and the instance's own
    // entries are then laid over it, later steps winning over earlier ones.
    SceneObject* buildObject(const DataNode& n, SceneObject& parent) {
        if (!n.isMap()) {
            ctx.error(n, "expected an object (a map with name, components, children, ...)");
            return nullptr;
        }
        SceneObject* obj = nullptr;
        if (const DataNode* t = n.get("template")) {
            if (!t->isScalar()) {
                ctx.error(*t, "template: expected a template name");
                return nullptr;
            }
            if (depth >= kMaxTemplateDepth) {
                ctx.error(*t, "templates nested more than " + std::to_string(kMaxTemplateDepth) +
                                  " deep");
                return nullptr;
            }
            // Asked before the lookup, which would treat such a name like a missing file and lead
            // to a misleading message.
            if (leavesTemplates(t->scalar)) {
                ctx.error(*t, "template '" + t->scalar + "': names stay inside templates/");
                return nullptr;
            }
            std::string file;
            const SceneLoader::Template& tp = loader.findTemplate(t->scalar, file);
            // Neither root nor error means there was no file to read. A file that was read but is
            // unusable has its error reported below.
            if (!tp.root && tp.error.empty()) {
                ctx.error(*t, "no template '" + t->scalar + "' (no file " + file + ")");
                return nullptr;
            }
            ctx.pushTemplate(file, t->line);
            // Reported inside the template's scope, so that each fault carries the place that
            // instanced it. A cached template repeats its faults for every instance, and they
            // merge.
            for (const auto& f : tp.faults) ctx.report(f);
            const DataNode* root = tp.root ? tp.root->get("object") : nullptr;
            if (!root) {
                ctx.report(tp.error.empty() ? file + ":1: a template file needs an 'object' entry"
                                            : tp.error);
                ctx.popTemplate();
                return nullptr;
            }
            ++depth;
            // The template's object may itself be an instance of another template, which is why
            // the depth is raised around this call.
            obj = buildObject(*root, parent);
            --depth;
            // What follows was written in the instancing file, so its faults must name that file
            // again.
            ctx.popTemplate();
            if (!obj) return nullptr;
            applyTransformAndFlags(n, *obj);
            if (const DataNode* comps = n.get("components")) applyComponents(*comps, *obj, true);
            if (const DataNode* kids = n.get("children")) buildChildren(*kids, *obj);
            // Comes last so that it can reach the components and children the instance has just
            // added.
            if (const DataNode* set = n.get("set")) applySet(*set, *obj);
            return obj;
        }
        if (n.get("set")) ctx.error(*n.get("set"), "set: only template instances take 'set'");
        std::string name = "Object";
        // createObject() needs the name up front, and applyTransformAndFlags() decodes it once
        // more. Equal faults from the two merge into one.
        if (const DataNode* nm = n.get("name")) detail::decodeString(*nm, name, ctx);
        obj = engine.createObject(name, &parent);
        applyTransformAndFlags(n, *obj);
        if (const DataNode* comps = n.get("components")) applyComponents(*comps, *obj, false);
        if (const DataNode* kids = n.get("children")) buildChildren(*kids, *obj);
        return obj;
    }
};

// Names up to three places in full and shortens longer lists: five sites read as the first, the
// second "and 3 more places".
std::string LoadFault::text() const {
    if (instancedAt.empty()) return message;
    std::string sites = instancedAt[0];
    const std::size_t n = instancedAt.size();
    if (n == 2) sites += " and " + instancedAt[1];
    if (n == 3) sites += ", " + instancedAt[1] + " and " + instancedAt[2];
    if (n > 3) sites += ", " + instancedAt[1] + " and " + std::to_string(n - 2) + " more places";
    return message + " (instanced at " + sites + ")";
}

// Two faults are the same when their messages are equal, and the message includes file and line.
// Sites are added once each, in the order they were met.
void SceneLoader::mergeFault(std::vector<LoadFault>& list, const LoadFault& fault) {
    for (LoadFault& f : list)
        if (f.message == fault.message) {
            for (const auto& site : fault.instancedAt)
                if (std::find(f.instancedAt.begin(), f.instancedAt.end(), site) ==
                    f.instancedAt.end())
                    f.instancedAt.push_back(site);
            return;
        }
    list.push_back(fault);
}

SceneLoader::SceneLoader(std::string contentDir) : contentDir_(std::move(contentDir)) {}

// There are three outcomes: an error without a root when the text could not be read, an error with
// a root when 'object' is missing, and otherwise a root with no error but perhaps some faults.
// Callers have to look at both the error and the faults.
SceneLoader::Template SceneLoader::templateFrom(YamlResult r, const std::string& rel) {
    Template t;
    if (!r.ok) {
        t.error = r.error;
        return t;
    }
    t.root = std::make_shared<DataNode>(std::move(r.root));
    t.faults = std::move(r.faults);
    if (!t.root->isMap() || !t.root->get("object"))
        t.error = rel + ":" + std::to_string(std::max(t.root->line, 1)) +
                  ": a template file needs an 'object' entry";
    return t;
}

// Replaces whatever is cached under that name, so later builds use this text instead of the file
// on disk.
void SceneLoader::addTemplateText(const std::string& file, const std::string& text) {
    const std::string rel = templateFile(file);
    templates_[rel] = templateFrom(readYamlText(text, rel), rel);
}

// Misses are cached as well: once a file was not found, this loader does not look for it again,
// even if it appears later. `fileOut` is filled in either case, for use in messages.
const SceneLoader::Template& SceneLoader::findTemplate(const std::string& name,
                                                       std::string& fileOut) {
    const std::string rel = templateFile(name);
    fileOut = rel;
    auto it = templates_.find(rel);
    if (it != templates_.end()) return it->second;
    Template t;  // none: missing, or a name outside templates/ (never read)
    const std::filesystem::path full = std::filesystem::path(contentDir_) / rel;
    std::error_code ec;
    // The error_code form turns a failed file query into "not a file" instead of an exception.
    if (!leavesTemplates(name) && std::filesystem::is_regular_file(full, ec))
        t = templateFrom(readYamlFile(full.string(), rel), rel);
    return templates_.emplace(rel, std::move(t)).first->second;
}

void SceneLoader::finishErrors() {
    errors_.clear();
    for (const auto& f : faults_) errors_.push_back(f.text());
}

// Shared by scene builds and template checks. The caller must have cleared faults_, because a
// fault left from an earlier load would fail this one too. Read faults do not stop the build, so
// mistakes in the objects are reported along with them.
bool SceneLoader::buildObjects(const std::vector<const DataNode*>& objects,
                               const std::vector<std::string>& readFaults,
                               const std::string& fileName, bool isTemplate, Engine& engine,
                               SceneObject& holder) {
    Context ctx(faults_, contentDir_, holder);
    ctx.standaloneTemplate = isTemplate;
    ctx.pushFile(fileName);
    for (const auto& f : readFaults) ctx.report(f);

    // Count first: a file that would expand past the budget, or a template that instances
    // itself, is refused before a single object exists.
    ObjectCounter counter{*this, ctx, maxObjects_ + 1, {}, {}};
    // The template under check is already open, so an instance of it anywhere inside is caught at
    // the first repetition.
    if (isTemplate) counter.chain.push_back(fileName);
    std::size_t total = 0;
    for (const DataNode* o : objects) {
        total = addCapped(total, counter.count(*o), counter.cap);
        if (counter.refused) return false;
        // Counts stop at one above the budget, so a capped total still compares as too large: with
        // a budget of 100 they stop at 101.
        if (total > maxObjects_) {
            ctx.error(*o, "this file would create more than " + std::to_string(maxObjects_) +
                              " objects (the loader's budget); nothing was built");
            return false;
        }
    }

    std::vector<SceneObject*> roots;
    SceneBuilder b{*this, engine, ctx};
    // Matches the depth this object would have when instanced from a scene, so the nesting limit
    // falls at the same place.
    if (isTemplate) b.depth = 1;
    for (const DataNode* o : objects)
        if (SceneObject* obj = b.buildObject(*o, holder)) roots.push_back(obj);
    // Has to run before the fault test, since a path that leads nowhere is a fault as well.
    ctx.resolveAll(roots, engine);
    if (!faults_.empty()) {
        // Only the roots are kept in the list; the other objects were created beneath them.
        for (SceneObject* r : roots) engine.destroy(r);
        return false;
    }
    return true;
}

// An empty 'objects' list is accepted and builds nothing. Without the list there is nothing to go
// on with, so that fault ends the load at once.
bool SceneLoader::buildTree(const DataNode& root, const std::vector<std::string>& readFaults,
                            const std::string& fileName, Engine& engine, SceneObject& holder) {
    const DataNode* objects = root.isMap() ? root.get("objects") : nullptr;
    if (!objects || !objects->isSequence()) {
        faults_.push_back({fileName + ":" + std::to_string(std::max(root.line, 1)) +
                               ": a scene file needs an 'objects' list",
                           {}});
        return false;
    }
    std::vector<std::string> faults = readFaults;
    // An unknown key fails the load in the end, but the objects are still built first so that
    // their faults show up in the same run.
    for (const auto& [k, v] : root.entries)
        if (k != "objects" && k != "name")
            faults.push_back(fileName + ":" + std::to_string(v.line) + ": unknown top-level key '" +
                             k + "' (objects, name)");
    std::vector<const DataNode*> list;
    for (const DataNode& o : objects->items) list.push_back(&o);
    return buildObjects(list, faults, fileName, false, engine, holder);
}

// `name` stands for the file in messages and nothing is read from it. Templates the text mentions
// still come from the cache or the content directory.
bool SceneLoader::buildText(const std::string& text, const std::string& name, Engine& engine,
                            SceneObject& holder) {
    faults_.clear();
    YamlResult r = readYamlText(text, name);
    bool ok = false;
    if (!r.ok)
        faults_.push_back({r.error, {}});
    else
        ok = buildTree(r.root, r.faults, name, engine, holder);
    finishErrors();
    return ok;
}

bool SceneLoader::build(const std::string& file, Engine& engine, SceneObject& holder) {
    faults_.clear();
    std::filesystem::path p(file);
    // Relative files are taken from the content directory and absolute ones as given. Messages use
    // the name as the caller wrote it.
    std::string full = p.is_absolute() ? file : (std::filesystem::path(contentDir_) / p).string();
    YamlResult r = readYamlFile(full, file);
    bool ok = false;
    if (!r.ok)
        faults_.push_back({r.error, {}});
    else
        ok = buildTree(r.root, r.faults, file, engine, holder);
    finishErrors();
    return ok;
}

std::vector<LoadFault> SceneLoader::checkFaults(const std::string& file) {
    // A scratch engine whose objects never become active: nothing runs, nothing is kept.
    LogCapture quiet;
    // Declared after the log capture and so destroyed before it, which keeps the engine's teardown
    // quiet too.
    Engine scratch;
    SceneObject* holder = scratch.createObject("check");
    // Has to happen before anything is built under the holder, or the objects would start out
    // active.
    holder->setActive(false);
    // The prefix alone decides: a template named without it would be read as a scene file.
    if (file.starts_with("templates/")) {
        faults_.clear();
        std::string rel;
        const Template& t = findTemplate(file, rel);
        if (!t.root && t.error.empty())
            faults_.push_back({rel + ": cannot open the file", {}});
        else if (!t.error.empty())
            faults_.push_back({t.error, {}});
        else
            buildObjects({t.root->get("object")}, t.faults, rel, true, scratch, *holder);
        finishErrors();
    } else {
        build(file, scratch, *holder);
    }
    // Returns a copy, because the next load clears the list.
    return faults_;
}

// Both ways through checkFaults() refresh errors_, so the texts match the faults just found.
std::vector<std::string> SceneLoader::check(const std::string& file) {
    checkFaults(file);
    return errors_;
}

}  // namespace heist
