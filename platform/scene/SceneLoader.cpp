#include "platform/scene/SceneLoader.h"

#include <filesystem>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/YamlReader.h"

namespace heist {

namespace {

constexpr int kMaxTemplateDepth = 16;

class Context final : public LoadContext {
public:
    Context(std::vector<std::string>& errors, std::string contentDir)
        : errors_(errors), contentDir_(std::move(contentDir)) {}

    void error(const DataNode& node, std::string message) override {
        errors_.push_back(file() + ":" + std::to_string(node.line) + ": " + message);
    }
    void resolveLater(const DataNode& node, std::string path,
                      std::function<void(SceneObject*)> apply) override {
        pending_.push_back({file(), &node, std::move(path), current, std::move(apply)});
    }
    const std::string& contentDir() const override { return contentDir_; }

    const std::string& file() const { return files_.back(); }
    void pushFile(std::string f) { files_.push_back(std::move(f)); }
    void popFile() { files_.pop_back(); }

    /// Resolves every pending path against the built roots, then the engine's objects.
    void resolveAll(const std::vector<SceneObject*>& roots, Engine& engine) {
        for (auto& p : pending_) {
            SceneObject* target = nullptr;
            if (p.path.starts_with('.')) {
                target = p.from ? p.from->find(p.path) : nullptr;
            } else {
                std::string_view path = p.path;
                if (path.starts_with('/')) path.remove_prefix(1);
                std::size_t slash = path.find('/');
                std::string_view first = path.substr(0, slash);
                std::string_view rest =
                    slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
                for (SceneObject* r : roots)
                    if (r->name() == first) {
                        target = rest.empty() ? r : r->find(rest);
                        if (target) break;
                    }
                if (!target) target = engine.findByPath(path);
            }
            if (!target)
                errors_.push_back(p.file + ":" + std::to_string(p.node->line) +
                                  ": no object at path '" + p.path + "'");
            p.apply(target);
        }
        pending_.clear();
    }

    SceneObject* current = nullptr;

private:
    struct Pending {
        std::string file;
        const DataNode* node;
        std::string path;
        SceneObject* from;
        std::function<void(SceneObject*)> apply;
    };
    std::vector<std::string>& errors_;
    std::string contentDir_;
    std::vector<std::string> files_;
    std::vector<Pending> pending_;
};

bool isObjectKey(std::string_view k) {
    static const char* keys[] = {"name",     "tag",      "layer", "active",
                                 "position", "rotation", "scale", "components",
                                 "children", "template", "set"};
    for (const char* key : keys)
        if (k == key) return true;
    return false;
}

}  // namespace

struct SceneBuilder {
    SceneLoader& loader;
    Engine& engine;
    Context& ctx;
    std::function<const DataNode*(const std::string&, std::string&, std::string&)> findTemplate;
    int depth = 0;

    void applyFields(ScriptComponent& comp, const TypeInfo& type, const DataNode& entry,
                     SceneObject& obj) {
        for (const auto& [key, value] : entry.entries) {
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
            ctx.current = &obj;
            f->decode(comp, value, ctx);
        }
    }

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

    void applySet(const DataNode& set, SceneObject& root) {
        if (!set.isMap()) {
            ctx.error(set, "set: expected a map of \"Path/Type.field\": value");
            return;
        }
        for (const auto& [key, value] : set.entries) {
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
            ctx.current = target;
            f->decode(*comp, value, ctx);
        }
    }

    void buildChildren(const DataNode& list, SceneObject& parent) {
        if (!list.isSequence()) {
            ctx.error(list, "children: expected a list of objects");
            return;
        }
        for (const DataNode& c : list.items) buildObject(c, parent);
    }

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
                ctx.error(*t, "templates nested too deep (a template that includes itself?)");
                return nullptr;
            }
            std::string file, error;
            const DataNode* root = findTemplate(t->scalar, file, error);
            if (!root) {
                ctx.error(*t, error);
                return nullptr;
            }
            ctx.pushFile(file);
            ++depth;
            obj = buildObject(*root, parent);
            --depth;
            ctx.popFile();
            if (!obj) return nullptr;
            applyTransformAndFlags(n, *obj);
            if (const DataNode* comps = n.get("components")) applyComponents(*comps, *obj, true);
            if (const DataNode* kids = n.get("children")) buildChildren(*kids, *obj);
            if (const DataNode* set = n.get("set")) applySet(*set, *obj);
            return obj;
        }
        if (n.get("set")) ctx.error(*n.get("set"), "set: only template instances take 'set'");
        std::string name = "Object";
        if (const DataNode* nm = n.get("name")) detail::decodeString(*nm, name, ctx);
        obj = engine.createObject(name, &parent);
        applyTransformAndFlags(n, *obj);
        if (const DataNode* comps = n.get("components")) applyComponents(*comps, *obj, false);
        if (const DataNode* kids = n.get("children")) buildChildren(*kids, *obj);
        return obj;
    }
};

SceneLoader::SceneLoader(std::string contentDir) : contentDir_(std::move(contentDir)) {}

const DataNode* SceneLoader::templateRoot(const std::string& name, std::string& fileOut,
                                          std::string& error) {
    std::string rel = name;
    if (!rel.ends_with(".yaml")) rel += ".yaml";
    if (!rel.starts_with("templates/")) rel = "templates/" + rel;
    fileOut = rel;
    auto it = templates_.find(rel);
    if (it == templates_.end()) {
        YamlResult r = readYamlFile((std::filesystem::path(contentDir_) / rel).string());
        if (!r.ok) {
            error = "template '" + name + "': " + r.error;
            return nullptr;
        }
        it = templates_.emplace(rel, std::make_shared<DataNode>(std::move(r.root))).first;
    }
    const DataNode* obj = it->second->isMap() ? it->second->get("object") : nullptr;
    if (!obj) {
        error = "template '" + name + "' (" + rel + ") has no 'object' entry";
        return nullptr;
    }
    return obj;
}

bool SceneLoader::buildTree(const DataNode& root, const std::string& fileName, Engine& engine,
                            SceneObject& holder) {
    errors_.clear();
    Context ctx(errors_, contentDir_);
    ctx.pushFile(fileName);
    std::vector<SceneObject*> roots;
    const DataNode* objects = root.isMap() ? root.get("objects") : nullptr;
    if (!objects || !objects->isSequence()) {
        ctx.error(root, "a scene file needs an 'objects' list");
        return false;
    }
    for (const auto& [k, v] : root.entries)
        if (k != "objects" && k != "name")
            ctx.error(v, "unknown top-level key '" + k + "' (objects, name)");
    SceneBuilder b{*this, engine, ctx,
                   [this](const std::string& n, std::string& f, std::string& e) {
                       return templateRoot(n, f, e);
                   }};
    for (const DataNode& o : objects->items)
        if (SceneObject* obj = b.buildObject(o, holder)) roots.push_back(obj);
    ctx.resolveAll(roots, engine);
    if (!errors_.empty()) {
        for (SceneObject* r : roots) engine.destroy(r);
        return false;
    }
    return true;
}

bool SceneLoader::buildText(const std::string& text, const std::string& name, Engine& engine,
                            SceneObject& holder) {
    YamlResult r = readYamlText(text, name);
    if (!r.ok) {
        errors_ = {r.error};
        return false;
    }
    return buildTree(r.root, name, engine, holder);
}

bool SceneLoader::build(const std::string& file, Engine& engine, SceneObject& holder) {
    std::filesystem::path p(file);
    std::string full = p.is_absolute() ? file : (std::filesystem::path(contentDir_) / p).string();
    YamlResult r = readYamlFile(full);
    if (!r.ok) {
        errors_ = {r.error};
        return false;
    }
    return buildTree(r.root, file, engine, holder);
}

std::vector<std::string> SceneLoader::check(const std::string& file) {
    // A scratch engine whose objects never become active: nothing runs, nothing is kept.
    LogCapture quiet;
    Engine scratch;
    SceneObject* holder = scratch.createObject("<check>");
    holder->setActive(false);
    if (file.starts_with("templates/")) {
        std::string text = "objects:\n  - template: \"" + file + "\"\n";
        YamlResult r = readYamlText(text, file);
        buildTree(r.root, file, scratch, *holder);
    } else {
        build(file, scratch, *holder);
    }
    return errors_;
}

}  // namespace heist
