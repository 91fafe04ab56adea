/*
 * Maps an object path in a built scene back to the file and line that wrote it. The public lookups
 * go through resolve, which walks the path one name at a time and turns each match into a chain of
 * entries, from the placing entry down through the template roots it instances. Taking the front
 * of that chain gives the outermost entry, the back the innermost definition. Parsed trees stay in
 * files_, which owns every node handed out, so a returned node is valid only while this object
 * lives and its file is not replaced.
 */
#include "app/ContentSources.h"

#include <filesystem>

#include "platform/scene/YamlReader.h"

namespace heist {

namespace {

/// Templates instancing templates deeper than this are not followed (the loader refuses
/// cycles; this keeps a lookup in a broken tree finite too).
constexpr int kMaxTemplateDepth = 16;

// Empty parts are dropped, so "a//b/" gives "a" and "b". The views point into the caller's text,
// which must outlive them.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> out;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) out.push_back(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

const DataNode* scalarAt(const DataNode* map, std::string_view key) {
    if (!map || !map->isMap()) return nullptr;
    const DataNode* n = map->get(key);
    return n && n->isScalar() ? n : nullptr;
}

}  // namespace

std::string ContentSources::Where::text() const {
    return line > 0 ? file + ":" + std::to_string(line) : file;
}

ContentSources::ContentSources(std::string contentDir) : contentDir_(std::move(contentDir)) {}

// Replacing a file frees its earlier tree, so nodes already returned from it dangle. Text that
// does not parse is stored as null, which read returns without trying the disk.
void ContentSources::addText(const std::string& file, const std::string& text) {
    YamlResult r = readYamlText(text, file);
    files_[file] = r.ok ? std::make_unique<DataNode>(std::move(r.root)) : nullptr;
}

const DataNode* ContentSources::read(const std::string& file) {
    auto it = files_.find(file);
    if (it == files_.end()) {
        YamlResult r = readYamlFile((std::filesystem::path(contentDir_) / file).string(), file);
        std::unique_ptr<DataNode> root;
        if (r.ok) root = std::make_unique<DataNode>(std::move(r.root));
        // A failed read is stored too, as null, so a missing file is tried only once.
        it = files_.emplace(file, std::move(root)).first;
    }
    return it->second.get();
}

const DataNode* ContentSources::templateRoot(const std::string& name, std::string& fileOut) {
    // Absolute names and names containing ".." are refused, which keeps lookups inside the content
    // directory.
    if (name.empty() || name.front() == '/' || name.find("..") != std::string::npos) return nullptr;
    fileOut = (name.starts_with("templates/") && name.ends_with(".yaml"))
                  ? name
                  : "templates/" + name + ".yaml";
    const DataNode* doc = read(fileOut);
    const DataNode* root = doc && doc->isMap() ? doc->get("object") : nullptr;
    return root && root->isMap() ? root : nullptr;
}

// The result always holds at least the entry itself, so front() and back() are valid on it.
std::vector<ContentSources::Entry> ContentSources::chainOf(const Entry& e) {
    std::vector<Entry> chain{e};
    for (int depth = 0; depth < kMaxTemplateDepth; ++depth) {
        const DataNode* t = scalarAt(chain.back().node, "template");
        if (!t) break;
        Entry next;
        next.node = templateRoot(t->scalar, next.file);
        if (!next.node) break;
        chain.push_back(next);
    }
    return chain;
}

// An object with no name anywhere gives an empty string, which matches no path part because
// splitPath drops empty ones.
std::string ContentSources::nameOf(const Entry& e) {
    // An instance takes its own name when it gives one, else its template root's.
    for (const Entry& link : chainOf(e))
        if (const DataNode* n = scalarAt(link.node, "name")) return n->scalar;
    return {};
}

ContentSources::Found ContentSources::resolve(const std::string& sceneFile, std::string_view path) {
    Found f;
    const DataNode* doc = read(sceneFile);
    const DataNode* roots = doc && doc->isMap() ? doc->get("objects") : nullptr;
    std::vector<Entry> lists;  // the child lists to look the next name up in, in built order
    if (roots) lists.push_back({sceneFile, roots});
    const std::vector<std::string_view> names = splitPath(path);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Entry hit;
        for (const Entry& list : lists) {
            if (!list.node->isSequence()) continue;
            for (const DataNode& item : list.node->items)
                if (item.isMap() && nameOf({list.file, &item}) == names[i]) {
                    hit = {list.file, &item};
                    break;
                }
            if (hit.node) break;
        }
        // Stopping here leaves the chain of the last name that matched, with depth below the
        // number of names; callers compare the two to tell a full match from a nearest ancestor.
        if (!hit.node) return f;
        f.chain = chainOf(hit);
        f.depth = i + 1;
        for (const Entry& e : f.chain) f.ancestors.emplace_back(e, i);
        // A template's own children come before the ones its instance adds.
        lists.clear();
        // Walks the chain from innermost to outermost. The first match wins, so of two children
        // with the same name the template's is found before the instance's.
        for (auto it = f.chain.rbegin(); it != f.chain.rend(); ++it)
            if (const DataNode* children = it->node->get("children"))
                lists.push_back({it->file, children});
    }
    return f;
}

ContentSources::Where ContentSources::object(const std::string& sceneFile, std::string_view path) {
    Found f = resolve(sceneFile, path);
    if (f.chain.empty()) return Where{sceneFile, nullptr, 0};
    const Entry& e = f.chain.front();
    return Where{e.file, e.node, e.node->line};
}

ContentSources::Where ContentSources::definition(const std::string& sceneFile,
                                                 std::string_view path) {
    Found f = resolve(sceneFile, path);
    // On a partial match this gives the nearest ancestor's own entry, not the root of that
    // ancestor's template.
    if (f.chain.empty() || f.depth != splitPath(path).size()) return object(sceneFile, path);
    const Entry& e = f.chain.back();
    return Where{e.file, e.node, e.node->line};
}

ContentSources::Where ContentSources::field(const std::string& sceneFile, std::string_view path,
                                            std::string_view type, std::string_view field) {
    Found f = resolve(sceneFile, path);
    const std::vector<std::string_view> names = splitPath(path);
    const std::string typeField = std::string(type) + "." + std::string(field);
    if (f.depth == names.size()) {
        // Overrides by enclosing instances: `set: {"Child/Type.field": value}`.
        for (const auto& [entry, depth] : f.ancestors) {
            // For "Missions/Night Shift/Level" the key looked up is "Night Shift/Level/Type.field"
            // in the entries of Missions (depth 0), "Level/Type.field" in those of Night Shift,
            // and plain "Type.field" in those of Level. Ancestors were added from the scene root
            // down, so the outermost override is found first.
            const DataNode* set = entry.node->get("set");
            if (!set || !set->isMap()) continue;
            std::string rel;
            for (std::size_t i = depth + 1; i < names.size(); ++i)
                rel += std::string(names[i]) + "/";
            if (const DataNode* v = set->get(rel + typeField)) return Where{entry.file, v, v->line};
        }
        Where component;
        for (const Entry& e : f.chain) {
            const DataNode* comps = e.node->get("components");
            if (!comps || !comps->isSequence()) continue;
            for (const DataNode& c : comps->items) {
                const DataNode* t = scalarAt(&c, "type");
                if (!t || t->scalar != type) continue;
                if (const DataNode* v = c.get(field)) return Where{e.file, v, v->line};
                // Remembers only the outermost entry that lists the component, and keeps looking,
                // since a template further in may still write the field.
                if (!component) component = Where{e.file, &c, c.line};
            }
        }
        if (component) return component;
    }
    return object(sceneFile, path);
}

std::string ContentSources::templateOf(const std::string& sceneFile, std::string_view path) {
    Found f = resolve(sceneFile, path);
    // Entry 1 is the template instanced directly; the back of the chain could be a deeper one.
    if (f.depth != splitPath(path).size() || f.chain.size() < 2) return {};
    return f.chain[1].file;
}

}  // namespace heist
