// Stand-in used when the build has no glTF library: primitives still draw, models report why not.
#include "platform/render/ModelData.h"

namespace heist {

bool modelLoadingAvailable() {
    return false;
}

std::shared_ptr<const ModelData> loadModel(const std::string& path, std::string& error) {
    error = path + ": this build cannot read glTF models (built without tinygltf)";
    return nullptr;
}

}  // namespace heist
