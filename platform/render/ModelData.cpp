#include "platform/render/ModelData.h"

#include "platform/core/Log.h"

namespace heist {

const ModelData* ModelCache::get(const std::string& relativePath) {
    for (const auto& [p, m] : entries_)
        if (p == relativePath) return m.get();
    std::string full = (!relativePath.empty() && relativePath[0] == '/')
                           ? relativePath
                           : contentDir_ + "/" + relativePath;
    std::string error;
    auto model = loadModel(full, error);
    if (!model) Log::error("model " + relativePath + " not drawn: " + error);
    entries_.emplace_back(relativePath, model);
    return model.get();
}

}  // namespace heist
