/*
 * Creates scene objects for the nodes of a glTF model, below the object that holds the component.
 * Decoding the model field builds them at load time and remembers the content directory; onEnable
 * builds again from that directory, which does nothing if the same model is already built. Files
 * are read through a process-wide cache that also keeps failures.
 */
#include "platform/render/ModelSkeleton.h"

#include <filesystem>
#include <map>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/ModelData.h"

namespace heist {

namespace {

/// Models by full path, read once per process; a file that fails keeps its message.
struct Loaded {
    std::shared_ptr<const ModelData> model;
    std::string error;
};

// The returned reference stays good as the cache grows, because a std::map does not move its
// entries. Relative paths are normalized, so two spellings of one file share an entry.
const Loaded& loadOnce(const std::string& contentDir, const std::string& path) {
    static std::map<std::string, Loaded, std::less<>> cache;
    std::string full = std::filesystem::path(path).is_absolute()
                           ? path
                           : (std::filesystem::path(contentDir) / path).lexically_normal().string();
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    Loaded l;
    l.model = loadModel(full, l.error);
    // Here the model stays set beside an error, which is why build tests both.
    if (l.model && l.model->nodes.empty()) l.error = path + ": holds no nodes";
    return cache.emplace(full, std::move(l)).first->second;
}

// onEnable has no load context to ask, so it uses the directory of the last model field decoded.
std::string g_lastContentDir = "content";

}  // namespace

bool ModelSkeleton::build(const std::string& contentDir, std::string& error) {
    if (model.empty() || built_ == model) return true;
    const Loaded& l = loadOnce(contentDir, model);
    if (!l.model || !l.error.empty()) {
        error = l.error;
        return false;
    }
    const ModelData& m = *l.model;
    // Parents come before their children only by chance in a file, so each node is placed
    // after its parent by walking the tree from its roots.
    std::vector<SceneObject*> made(m.nodes.size(), nullptr);
    std::vector<int> order;
    for (int i = 0; i < static_cast<int>(m.nodes.size()); ++i)
        if (m.nodes[static_cast<std::size_t>(i)].parent < 0) order.push_back(i);
    // `order` is read while it grows. With parents {1, -1, 0} it starts as [1], gains 0, then 2,
    // so parents always come first.
    for (std::size_t k = 0; k < order.size() && k < m.nodes.size(); ++k)
        for (int i = 0; i < static_cast<int>(m.nodes.size()); ++i)
            if (m.nodes[static_cast<std::size_t>(i)].parent == order[k]) order.push_back(i);
    for (int i : order) {
        const ModelNode& n = m.nodes[static_cast<std::size_t>(i)];
        // The entry in `made` stays null, so everything below a mesh node is left out as well.
        if (n.hasMesh) continue;
        SceneObject* parent = n.parent < 0 ? &object() : made[static_cast<std::size_t>(n.parent)];
        if (!parent) continue;  // below a mesh node: not a joint of ours
        // An object already there under that name is used as it stands; only a new one gets the
        // rest pose and layer.
        SceneObject* o = parent->find(n.name);
        if (!o) {
            o = engine().createObject(n.name, parent);
            o->setLocalPosition(n.position);
            o->setLocalRotation(n.rotation);
            o->setLocalScale(n.scale);
            o->setLayer(object().layer());
        }
        made[static_cast<std::size_t>(i)] = o;
    }
    // Set only on success, so a failed build is not taken for a finished one.
    built_ = model;
    return true;
}

void ModelSkeleton::onEnable() {
    std::string error;
    if (!build(g_lastContentDir, error))
        Log::error("ModelSkeleton on " + object().path() + ": " + error);
}

void ModelSkeleton::reflect(TypeBuilder<ModelSkeleton>& t) {
    t.fieldWith("model", "glTF model", [](ModelSkeleton& s, const DataNode& n, LoadContext& ctx) {
        if (!detail::decodeString(n, s.model, ctx)) return false;
        // Stored before building, so onEnable has it even if this build fails.
        g_lastContentDir = ctx.contentDir();
        std::string error;
        if (!s.build(ctx.contentDir(), error)) {
            ctx.error(n, error);
            return false;
        }
        return true;
    });
}

}  // namespace heist
