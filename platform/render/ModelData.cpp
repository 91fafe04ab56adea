/*
 * Caches loaded models by the path asked for, and spells out a node's place in a model's tree.
 */
#include "platform/render/ModelData.h"

#include "platform/core/Log.h"

namespace heist {

const ModelData* ModelCache::get(const std::string& relativePath) {
    if (auto it = entries_.find(relativePath); it != entries_.end()) return it->second.get();
    std::string full = (!relativePath.empty() && relativePath[0] == '/')
                           ? relativePath
                           : contentDir_ + "/" + relativePath;
    std::string error;
    auto model = loadModel(full, error);
    if (!model) Log::error("model " + relativePath + " not drawn: " + error);
    // A failed load is stored as null too, so later requests end at the lookup above without
    // reading the file or logging again.
    entries_.emplace(relativePath, model);
    return model.get();
}

}  // namespace heist

namespace heist {

// Climbs to the root, putting each parent's name in front: ArmL, Torso/ArmL, Hips/Torso/ArmL. An
// index outside the list gives an empty string.
std::string ModelData::nodePath(int node) const {
    std::string p;
    // The depth limit guards against a cyclic parent list.
    for (int k = node, depth = 0; k >= 0 && k < static_cast<int>(nodes.size()) && depth < 64;
         k = nodes[static_cast<std::size_t>(k)].parent, ++depth)
        p = p.empty() ? nodes[static_cast<std::size_t>(k)].name
                      : nodes[static_cast<std::size_t>(k)].name + "/" + p;
    return p;
}

}  // namespace heist
