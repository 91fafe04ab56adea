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
    entries_.emplace(relativePath, model);
    return model.get();
}

}  // namespace heist
