#pragma once
// Models loaded from glTF 2.0 files (".gltf" with its buffers, or ".glb"): every triangle
// primitive of the default scene becomes one part, with the node transforms baked in, and its
// material: base colour and picture, normal picture, emitted light, and whether it blends.
//
// Skins: a primitive on a node with a skin is not baked; its vertices stay in the skin's bind
// space with up to four joints and weights each, and the model keeps the file's node tree
// (names and rest transforms) and each skin's joints with their inverse bind matrices. Skinning.h
// poses such a part from the objects standing for its joints; ModelSkeleton makes those objects.
#include <array>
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

/// Up to four joints (indices into the part's skin's joint list) and their weights, which add
/// up to 1; unused slots have weight 0.
struct SkinWeights {
    std::array<std::uint16_t, 4> joints{0, 0, 0, 0};
    Vec4 weights{1, 0, 0, 0};
};

/// A node of the file, as joints need it.
struct ModelNode {
    std::string name;  ///< the file's name for it, else "Node<index>"
    int parent = -1;   ///< index in ModelData::nodes, -1 for a root
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    bool hasMesh = false;
};

struct ModelSkin {
    std::vector<int> joints;              ///< indices in ModelData::nodes
    std::vector<Mat4> inverseBind;        ///< one per joint: from the bind space to the joint's
    std::vector<std::string> jointPaths;  ///< one per joint: ModelData::nodePath of it
};

struct ModelPart {
    MeshData mesh;
    Color baseColor = Color::white();
    int image = -1;                    ///< index in ModelData::images, -1 for none
    int normalImage = -1;              ///< tangent-space normal picture, -1 for none
    Vec3 emissive{0, 0, 0};            ///< light given off, linear
    bool blend = false;                ///< the material is see-through (alpha mode BLEND)
    int skin = -1;                     ///< index in ModelData::skins, -1 for a rigid part
    std::vector<SkinWeights> weights;  ///< one per vertex when skinned
};

struct ModelData {
    std::vector<ModelPart> parts;
    std::vector<ImageData> images;
    /// Bounding sphere around the model's origin, model units. A skinned model's is its bind
    /// pose's with a margin of a quarter for the limbs' reach when posed.
    float radius = 0;
    std::vector<ModelNode> nodes;  ///< the whole node list of the file, in its order
    std::vector<ModelSkin> skins;

    bool skinned() const { return !skins.empty(); }
    /// Slash-separated names from the node's root down to it ("Hips/Torso/ArmL"), as the
    /// model's animations name their nodes.
    std::string nodePath(int node) const;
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
