#pragma once
// RenderQueue: the frame's meshes grouped into batches by material. A batch is one mesh (a
// primitive shape or one part of a model) with one picture and one blend mode; every object
// drawn with it is an instance with its own matrix and colour, so a batch costs one draw call.
// Opaque batches come first, blended ones (colour alpha below 1) after them.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelData.h"

namespace heist {

class Engine;

struct DrawInstance {
    Mat4 model;
    Color color;
    Vec2 uvScale;
};

struct DrawBatch {
    PrimitiveShape shape = PrimitiveShape::Box;
    const ModelData* model = nullptr;  ///< null for a primitive
    int part = -1;                     ///< part of `model`
    std::string texture;               ///< picture under content/, empty for none
    bool blended = false;
    std::vector<DrawInstance> instances;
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
               const Vec3& eye, float maxDistance);
    const std::vector<DrawBatch>& batches() const { return batches_; }
    /// Draw calls the batches need (one per batch).
    int drawCalls() const { return static_cast<int>(batches_.size()); }
    int instanceCount() const { return instances_; }
    /// Meshes left out by the view test in the last build.
    int culledCount() const { return culled_; }

private:
    template <class List>
    void collect(Engine& engine, ModelCache& models, const List& renderers, const Mat4* viewProj,
                 const Vec3* eye, float maxDistance);

    struct Item {
        const MeshRenderer* r;
        const ModelData* model;
        int part;
        bool blended;
    };
    std::vector<Item> items_;
    std::vector<DrawBatch> batches_;
    int instances_ = 0;
    int culled_ = 0;
};

}  // namespace heist
