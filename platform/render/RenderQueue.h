#pragma once
// RenderQueue: the frame's meshes grouped into batches by material. A batch is one mesh (a
// primitive shape or one part of a model) with one set of pictures and one way of laying
// them on; every object drawn with it is an instance with its own matrix, colours and
// material values, so a batch costs one draw call.
//
// Opaque batches come first. See-through meshes (colour alpha below 1, or a model part whose
// material blends) follow, ordered back to front by the distance of their middle from the eye
// so that each blends over what lies behind it; neighbours in that order that share a material
// share a batch. A skinned model part is a batch of its own per renderer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelData.h"

namespace heist {

class Engine;

struct DrawInstance {
    Mat4 model;
    Color color;     ///< as painted (sRGB), tinted by the model part's base colour
    Vec2 uvScale;    ///< texture scale; with tileSize > 0, 1 / tileSize on both axes
    Color emissive;  ///< linear; see emissiveNightOnly
    bool emissiveNightOnly = false;
    float specular = 0;
    float radius = 0;  ///< world-space bounding sphere round the model matrix's origin
    bool castShadows = true;
};

struct DrawBatch {
    PrimitiveShape shape = PrimitiveShape::Box;
    const ModelData* model = nullptr;  ///< null for a primitive
    int part = -1;                     ///< part of `model`
    std::string texture;               ///< picture under content/, empty for none
    std::string normalMap;             ///< normal picture under content/, empty for none
    bool boxMapped = false;            ///< pictures laid on by face (MeshRenderer::tileSize)
    bool blended = false;
    /// For a skinned model part: the one renderer drawing it (a deformed mesh is its own,
    /// so it is a batch of one). Valid for the frame the queue was built in.
    const MeshRenderer* skinnedBy = nullptr;
    std::vector<DrawInstance> instances;
};

/// What a queue takes: renderers on these layers (bit per layer).
struct RenderFilter {
    std::uint32_t layers = kAllLayers;
};

class RenderQueue {
public:
    /// Collects the running MeshRenderers of `engine`; models are looked up in `models`
    /// (a renderer whose model fails to load draws nothing). With `viewProj`, meshes whose
    /// bounding sphere lies wholly outside that view are left out.
    void build(Engine& engine, ModelCache& models, const Mat4* viewProj = nullptr);
    /// Same for the given renderers only (the ones not merged into static batches). Meshes
    /// wholly beyond `maxDistance` of `eye` are left out too (fully fogged: they would draw
    /// in the background colour), and opaque instances are ordered near to far so the
    /// depth test spares the pixels behind them.
    void build(Engine& engine, ModelCache& models,
               const std::vector<const MeshRenderer*>& renderers, const Mat4* viewProj,
               const Vec3& eye, float maxDistance, RenderFilter filter = {});
    const std::vector<DrawBatch>& batches() const { return batches_; }
    /// Draw calls the batches need (one per batch).
    int drawCalls() const { return static_cast<int>(batches_.size()); }
    int instanceCount() const { return instances_; }
    /// Meshes left out by the view test in the last build.
    int culledCount() const { return culled_; }

private:
    template <class List>
    void collect(Engine& engine, ModelCache& models, const List& renderers, const Mat4* viewProj,
                 const Vec3* eye, float maxDistance, RenderFilter filter);

    struct Item {
        const MeshRenderer* r;
        const ModelData* model;
        int part;
        bool blended;
        bool skinned;
        float distance;  // from the eye to the mesh's middle (see-through ones only)
        Mat4 world;
        float radius;
    };
    std::vector<Item> items_;
    std::vector<DrawBatch> batches_;
    int instances_ = 0;
    int culled_ = 0;
};

}  // namespace heist
