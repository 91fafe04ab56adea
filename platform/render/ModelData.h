#pragma once
// Models loaded from glTF 2.0 files (".gltf" with its buffers, or ".glb"): every triangle
// primitive of the default scene becomes one part, with the node transforms baked in, and its
// material: base colour and picture, normal picture, emitted light, and whether it blends.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/MeshData.h"

namespace heist {

/// A decoded picture: 8-bit RGBA rows, top row first.
struct ImageData {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct ModelPart {
    MeshData mesh;
    Color baseColor = Color::white();
    int image = -1;          ///< index in ModelData::images, -1 for none
    int normalImage = -1;    ///< tangent-space normal picture, -1 for none
    Vec3 emissive{0, 0, 0};  ///< light given off, linear
    bool blend = false;      ///< the material is see-through (alpha mode BLEND)
};

struct ModelData {
    std::vector<ModelPart> parts;
    std::vector<ImageData> images;
    float radius = 0;  ///< bounding sphere around the model's origin, model units
};

/// Loads a model file. On failure returns null and sets `error` to a message naming the file
/// and the fault.
std::shared_ptr<const ModelData> loadModel(const std::string& path, std::string& error);

/// True when this build can read glTF files.
bool modelLoadingAvailable();

/// Models by path, loaded once. A file that fails is reported once and stays null.
class ModelCache {
public:
    explicit ModelCache(std::string contentDir) : contentDir_(std::move(contentDir)) {}
    /// `relativePath` is under the content directory (absolute paths are used as given).
    const ModelData* get(const std::string& relativePath);
    const std::string& contentDir() const { return contentDir_; }

private:
    std::string contentDir_;
    std::map<std::string, std::shared_ptr<const ModelData>, std::less<>> entries_;
};

}  // namespace heist
