// Stand-in used when the build has no glTF library: primitives still draw, models report why not.
#include "platform/render/ModelAnimation.h"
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

namespace heist {

bool loadModelAnimations(const std::string& path, std::vector<ModelAnimation>& out,
                         std::string& error) {
    out.clear();
    error = path + ": this build cannot read glTF models (built without tinygltf)";
    return false;
}

}  // namespace heist
