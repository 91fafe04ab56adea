#pragma once
// StaticBatches: meshes that stay still are merged, in world space, into a few large vertex
// buffers per area of the world (cells of `cellSize` on the ground plane), one per set of
// pictures. A renderer counts as still once its world transform and its looks (shape, model,
// colour, pictures, material values) have not changed for `promoteFrames` frames in a row; any
// change, or its stopping, takes it out again at once and rebuilds its cell. So a level of
// thousands of unmoving boxes costs a few dozen draw calls of pre-transformed vertices, and
// nothing is declared static by hand: a door that starts to swing simply drops back to the
// per-object (instanced) path.
//
// See-through meshes are never merged: they are drawn one by one, back to front. Nor are skinned
// model parts (they deform every frame), nor renderers on the layers in `keepApart` (first-person
// view models).
//
// Pure data like the rest of this folder: a renderer uploads each chunk again when its
// version changes.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelData.h"

namespace heist {

class Engine;

/// One vertex of a merged chunk: world position, normal and tangent, texture coordinates with
/// the renderer's texture scale or tiling applied, the renderer's colour (tinted by the model
/// part's, made linear) and its emitted light (linear rgb) with the specular strength in w.
struct StaticVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
    Color color;
    Vec4 tangent;
    Vec4 emissive;
};

/// The merged meshes of one cell that share their pictures and a few material switches.
struct StaticChunk {
    std::string texture;               ///< picture under content/, empty for none
    std::string normalMap;             ///< normal picture under content/, empty for none
    const ModelData* model = nullptr;  ///< with `image`/`normalImage`: a model's own pictures
    int image = -1;
    int normalImage = -1;
    bool blended = false;  ///< always false: see-through meshes are not merged
    bool emissiveNightOnly = false;
    std::vector<StaticVertex> vertices;
    std::vector<std::uint32_t> indices;
    Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};  ///< world space
    /// Unique among all chunks ever made; a chunk's contents never change under one id.
    std::uint64_t id = 0;
};

/// Everything of one cell that throws shadows, positions only, so that a shadow map draws a
/// cell in one call.
struct StaticCasterChunk {
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> indices;
    Vec3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};  ///< world space
    /// Unique among all caster chunks ever made; contents never change under one id.
    std::uint64_t id = 0;
};

class StaticBatches {
public:
    /// Frames a renderer must stay unchanged before it is merged (at least 1).
    int promoteFrames = 30;
    /// Edge of a cell on the ground plane, world units.
    float cellSize = 32;
    /// Renderers on these layers (bit per layer) are never merged.
    std::uint32_t keepApart = 0;

    /// Follows this frame's running renderers of `engine`: merges the ones that stayed still,
    /// takes out the ones that changed or stopped, rebuilds the cells that changed. After it,
    /// dynamic() holds the renderers still drawn one by one.
    void update(Engine& engine, ModelCache& models);

    const std::vector<StaticChunk>& chunks() const { return chunks_; }
    /// One per cell (entries with no indices are free or hold nothing that casts).
    const std::vector<StaticCasterChunk>& casterChunks() const { return casters_; }
    const std::vector<const MeshRenderer*>& dynamic() const { return dynamic_; }
    int staticCount() const { return staticCount_; }
    /// Cells rebuilt in the last update (for tests and statistics).
    int rebuiltCells() const { return rebuilt_; }

private:
    struct Look {
        PrimitiveShape shape;
        std::string model;
        std::string texture;
        std::string normalMap;
        Color color;
        Vec2 uvScale;
        float tileSize;
        Color emissive;
        bool emissiveNightOnly;
        float specular;
        bool castShadows;
        bool operator==(const Look&) const = default;
        static Look of(const MeshRenderer& r);
    };
    struct Member {
        const MeshRenderer* renderer = nullptr;
        std::uint64_t serial = 0;
        std::uint64_t transformKey = 0;
        Look look;
        std::uint64_t seenFrame = 0;
        int stillFrames = 0;
        std::int64_t cell = 0;
        bool merged = false;
        bool live = false;
    };
    struct Cell {
        std::vector<int> members;
        std::vector<int> chunks;  // indices into chunks_
        int caster = -1;          // index into casters_
        bool dirty = false;
    };

    void rebuild(Cell& cell, ModelCache& models);
    void removeFromCell(int memberIndex);
    int memberFor(const MeshRenderer& r);

    std::vector<Member> members_;
    std::vector<int> freeMembers_;
    std::unordered_map<std::int64_t, Cell> cells_;
    std::vector<StaticChunk> chunks_;
    std::vector<int> freeChunks_;
    std::vector<StaticCasterChunk> casters_;
    std::vector<int> freeCasters_;
    std::vector<const MeshRenderer*> dynamic_;
    std::uint64_t frame_ = 0;
    std::uint64_t nextChunkId_ = 1;
    int staticCount_ = 0;
    int rebuilt_ = 0;
    const Engine* engine_ = nullptr;
};

/// A fingerprint of an object's world transform: it changes when the object or an ancestor
/// changes its transform or the object is put under another parent.
std::uint64_t worldTransformKey(const SceneObject& o);

}  // namespace heist
